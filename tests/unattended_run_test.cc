// A run with no terminal at all, as from cron or a board's nightly event: nothing
// goes to a screen, and standard output stays empty unless the report is sent there
// or a fatal error is reported.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/board.h"
#include "support/run_board.h"

extern char** environ;

namespace {

constexpr char kColours[] = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nY\r\n";
constexpr char kCallerLog[] =
    "CALLER # 41\r\n"
    "  SAM SMITH from NOWHERE at 02:15 on 05-02-94 14400 Node 2\r\n"
    "     Error Correction (V.42)\r\n"
    "     Graphics: ANSI\r\n";

struct DetachedResult {
  int status = -1;
  std::string standard_output;
  std::string standard_error;
};

/// Runs the board's program in a session of its own with no controlling terminal,
/// standard input from /dev/null, and standard output and error in files.
DetachedResult RunDetached(const Board& board) {
  const std::string out_path = board.root + "/stdout";
  const std::string err_path = board.root + "/stderr";
  const pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return {};
  }
  if (pid == 0) {
    setsid();  // a new session has no controlling terminal
    const int input = open("/dev/null", O_RDONLY);
    const int output = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int error = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (input < 0 || output < 0 || error < 0 || chdir(board.work_dir.c_str()) != 0) _exit(120);
    dup2(input, 0);
    dup2(output, 1);
    dup2(error, 2);
    // The test itself may have a terminal; the program must not be able to reach it.
    if (open("/dev/tty", O_RDWR) >= 0) _exit(121);
    char* argv[] = {const_cast<char*>(board.binary.c_str()), nullptr};
    execve(argv[0], argv, environ);
    _exit(122);
  }
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  DetachedResult result;
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  result.standard_output = ReadWholeFile(out_path);
  result.standard_error = ReadWholeFile(err_path);
  return result;
}

TEST(UnattendedRunTest, NormalRunWritesOnlyTheReportFile) {
  Board board;
  board.WriteProgramFile("CALLBAR.CFG", "Night Board\r\n0\r\nCALLBAR.RPT\r\n");
  board.WriteProgramFile("CALLBAR.COL", kColours);
  board.WriteWorkFile("CALLERS.LOG", kCallerLog);
  DetachedResult run = RunDetached(board);
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error, "");
  EXPECT_EQ(board.WorkFileNames(), (std::vector<std::string>{"CALLBAR.RPT", "CALLERS.LOG"}));
  const std::string report = board.ReadWorkFile("CALLBAR.RPT");
  EXPECT_EQ(report.rfind("\x02\r\n", 0), 0u);
  EXPECT_NE(report.find("Night Board"), std::string::npos);
}

TEST(UnattendedRunTest, EmptyReportPathSendsTheReportToStandardOutput) {
  Board board;
  board.WriteProgramFile("CALLBAR.CFG", "Night Board\r\n0\r\n\r\n");
  board.WriteProgramFile("CALLBAR.COL", kColours);
  board.WriteWorkFile("CALLERS.LOG", kCallerLog);
  DetachedResult run = RunDetached(board);
  ASSERT_EQ(run.status, 0);
  // The report and nothing else: no progress line, no screen clearing.
  EXPECT_EQ(run.standard_output.rfind("\x02\r\n", 0), 0u);
  EXPECT_EQ(run.standard_output.find('\x1B'), std::string::npos);
  EXPECT_EQ(run.standard_output.find("Processing"), std::string::npos);
  EXPECT_NE(run.standard_output.find("Night Board"), std::string::npos);
}

TEST(UnattendedRunTest, FatalErrorIsTheOnlyLineOnStandardOutput) {
  Board board;
  board.WriteProgramFile("CALLBAR.CFG", "Night Board\r\n0\r\nNOSUCHDIR/CALLBAR.RPT\r\n");
  board.WriteProgramFile("CALLBAR.COL", kColours);
  board.WriteWorkFile("CALLERS.LOG", kCallerLog);
  DetachedResult run = RunDetached(board);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.standard_output.rfind("callbar: fatal error 3 ", 0), 0u) << run.standard_output;
  EXPECT_EQ(run.standard_output.find("\r\n"), run.standard_output.size() - 2);
}

TEST(UnattendedRunTest, ExpectedProblemsGoOnlyToTheErrorLog) {
  Board board;  // no settings file
  board.WriteWorkFile("CALLERS.LOG", kCallerLog);
  DetachedResult run = RunDetached(board);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error, "");
  EXPECT_TRUE(board.WorkFileExists("callbar.err"));
}

}  // namespace
