// The run as a whole: its three ends, the error log it leaves, and Ctrl-Break.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/board.h"
#include "support/expected_stamp.h"
#include "support/run_board.h"

namespace {

constexpr char kSettings[] = "Test Board\r\n0\r\nCALLBAR.RPT\r\n";
constexpr char kColours[] = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nY\r\n";
constexpr char kCallerLog[] =
    "CALLER # 17\r\n"
    "  JOHN DOE from SOMEWHERE at 14:22 on 03-07-94 2400 Node 1\r\n"
    "  ANSI graphics\r\n";

constexpr char kConfigMissing[] = "CALLBAR Config File not Found on: ";
constexpr char kCallerLogMissing[] = "Callers.Log Not Found on ";

/// A board with settings and colours in the program directory, and nothing else.
void SetUpProgramFiles(const Board& board) {
  board.WriteProgramFile("CALLBAR.CFG", kSettings);
  board.WriteProgramFile("CALLBAR.COL", kColours);
}

TEST(RunTest, NoSettingsFileEndsWithOneLineAndStatusOne) {
  Board board;
  board.WriteProgramFile("CALLBAR.COL", kColours);
  board.WriteWorkFile("CALLERS.LOG", kCallerLog);
  RunResult run = RunBoard(board, {});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.screen, "");
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(board.ReadWorkFile("callbar.err"), ErrorLine(kConfigMissing));
  EXPECT_EQ(board.WorkFileNames(), (std::vector<std::string>{"CALLERS.LOG", "callbar.err"}));
}

TEST(RunTest, SettingsFileNamedByArgumentThatIsMissing) {
  Board board;
  SetUpProgramFiles(board);  // not a fallback for the named file
  RunOptions options;
  options.arguments = {"NOSUCH.CFG"};
  RunResult run = RunBoard(board, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.screen, "");
  EXPECT_EQ(board.ReadWorkFile("callbar.err"), ErrorLine(kConfigMissing));
}

TEST(RunTest, NoCallerLogInTheCurrentDirectory) {
  Board board;
  SetUpProgramFiles(board);
  board.WriteProgramFile("CALLERS.LOG", kCallerLog);  // the program's directory does not count
  board.WriteWorkFile("CALLBAR.RPT", "old report\r\n");
  RunResult run = RunBoard(board, {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.screen, "");
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(board.ReadWorkFile("callbar.err"), ErrorLine(kCallerLogMissing));
  EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), "old report\r\n");
}

TEST(RunTest, ACallerLogThatIsADirectoryCountsAsMissing) {
  Board board;
  SetUpProgramFiles(board);
  ASSERT_EQ(mkdir(board.WorkPath("CALLERS.LOG").c_str(), 0755), 0);
  RunResult run = RunBoard(board, {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.screen, "");
  EXPECT_EQ(board.ReadWorkFile("callbar.err"), ErrorLine(kCallerLogMissing));
}

TEST(RunTest, ExpectedProblemsAreLoggedInTheOrderOfThePhases) {
  Board board;
  board.WriteProgramFile("CALLBAR.CFG", "Test Board\r\nONE\r\nCALLBAR.RPT\r\n");
  RunResult run = RunBoard(board, {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.screen, "");
  EXPECT_EQ(board.ReadWorkFile("callbar.err"),
            ErrorLine("Node Number Invalid, Defaulting To All Nodes On: ") +
                ErrorLine("CALLBAR Color Config File not Found on: ") +
                ErrorLine(kCallerLogMissing));
  EXPECT_FALSE(board.WorkFileExists("CALLBAR.RPT"));
}

TEST(RunTest, NormalRunShowsTheReportAndWritesTheReportFile) {
  Board board;
  SetUpProgramFiles(board);
  board.WriteWorkFile("callers.log", kCallerLog);  // DOS names ignore letter case
  RunResult run = RunBoard(board, {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_NE(run.screen.find("Processing Call # 17 on 03-07-1994"), std::string::npos);
  EXPECT_NE(run.screen.find("Test Board"), std::string::npos);
  EXPECT_FALSE(board.WorkFileExists("callbar.err"));
  ASSERT_TRUE(board.WorkFileExists("CALLBAR.RPT"));
  std::string report = board.ReadWorkFile("CALLBAR.RPT");
  EXPECT_EQ(report.substr(0, 1), "\x02");
  EXPECT_NE(report.find("Test Board"), std::string::npos);
}

// What an existing error log looks like before the run, and after it when the run
// adds one line.
struct OldLogCase {
  const char* name;
  std::string before;
  std::string kept;
};

TEST(RunTest, AnExistingErrorLogGainsOneLine) {
  const OldLogCase cases[] = {
      {"callbar.err", "old line\r\n", "old line\r\n"},
      {"callbar.err", "old line\r\n\x1A", "old line\r\n"},
      {"callbar.err", "old line\r\n\x1A\x1A\x1A", "old line\r\n"},
      {"callbar.err", std::string("old line\r\n\x1A", 11) + "junk after the mark", "old line\r\n"},
      {"callbar.err", "no line end", "no line end"},
      {"CALLBAR.ERR", "upper case\r\n\x1A", "upper case\r\n"},
  };
  for (const OldLogCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.before));
    Board board;
    board.WriteWorkFile(c.name, c.before);
    RunResult run = RunBoard(board, {});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(board.ReadWorkFile(c.name), c.kept + ErrorLine(kConfigMissing));
    EXPECT_EQ(board.WorkFileNames(), std::vector<std::string>{c.name});
  }
}

TEST(RunTest, AReadOnlyErrorLogIsNeverEmptied) {
  Board board;
  SetUpProgramFiles(board);
  const std::string old_log = std::string("earlier problem\r\n") + ErrorLine(kCallerLogMissing);
  board.WriteWorkFile("callbar.err", old_log);
  ASSERT_EQ(chmod(board.WorkPath("callbar.err").c_str(), 0444), 0);
  RunOptions options;
  options.uid = kNobody;
  RunResult run = RunBoard(board, options);
  EXPECT_EQ(run.status, 5);  // access denied
  EXPECT_EQ(run.screen, "");
  EXPECT_EQ(board.ReadWorkFile("callbar.err"), old_log);
  // One line on standard output names the code.
  EXPECT_NE(run.standard_output.find('5'), std::string::npos) << run.standard_output;
  ASSERT_FALSE(run.standard_output.empty());
  EXPECT_EQ(run.standard_output.find('\n'), run.standard_output.size() - 1);
}

TEST(RunTest, AnErrorLogThatCannotBeCreatedIsFatal) {
  Board board;
  SetUpProgramFiles(board);
  RunOptions options;
  options.uid = kNobody;
  options.writable_work_dir = false;
  RunResult run = RunBoard(board, options);
  EXPECT_EQ(run.status, 5);  // access denied instead of the missing caller log's 0
  EXPECT_EQ(run.screen, "");
  EXPECT_FALSE(run.standard_output.empty());
  EXPECT_FALSE(board.WorkFileExists("callbar.err"));
}

/// Opens the FIFO at `path` for writing once the program has opened it for reading.
int OpenFifoWhenRead(const std::string& path, RunningProgram& program) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline && !program.Ended()) {
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno != ENXIO) return -1;  // ENXIO: nobody reads it yet
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return -1;
}

TEST(RunTest, CtrlBreakEndsTheRunWhileItWaitsForItsSettings) {
  Board board;
  SetUpProgramFiles(board);
  board.WriteWorkFile("CALLERS.LOG", kCallerLog);
  // The settings file is a FIFO: while the program waits for its text, the console
  // is set up and the break can be sent before anything is shown. The break ends
  // the run at once, so the program may be gone before the settings are written.
  const std::string fifo = board.WorkPath("BREAK.CFG");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  RunOptions options;
  options.arguments = {"BREAK.CFG"};
  options.while_running = [&](RunningProgram& program) {
    int fd = OpenFifoWhenRead(fifo, program);
    ASSERT_GE(fd, 0) << "the program never opened its settings file";
    EXPECT_EQ(program.Screen(), "");
    program.SendBreak();
    std::string settings = kSettings;
    const ssize_t written = write(fd, settings.data(), settings.size());
    EXPECT_TRUE(written == static_cast<ssize_t>(settings.size()) || (written < 0 && errno == EPIPE))
        << "write: " << written << ", errno " << errno;
    close(fd);
  };
  RunResult run = RunBoard(board, options);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.screen.substr(run.screen.size() < 4 ? 0 : run.screen.size() - 4), "^C\r\n")
      << testing::PrintToString(run.screen);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_FALSE(board.WorkFileExists("CALLBAR.RPT"));
  EXPECT_FALSE(board.WorkFileExists("callbar.err"));
}

}  // namespace
