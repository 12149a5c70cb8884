// A run with no terminal at all, as from cron or a board's nightly event: nothing
// goes to a screen, and standard output stays empty unless the report is sent there
// or a fatal error is reported. A run without problems writes nothing at all, so
// cron mails nothing; each problem is one line of standard error that says what was
// tried and why it failed, beside the error log's line.
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "run/error_log.h"
#include "support/board.h"
#include "support/board_files.h"
#include "support/expected_stamp.h"
#include "support/run_board.h"

extern char** environ;

namespace {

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

struct DetachedOptions {
  std::vector<std::string> arguments = {};
  int uid = -1;  // run as this user and group (e.g. kNobody)
};

/// Runs the board's program in a session of its own with no controlling terminal,
/// standard input from /dev/null, and standard output and error in files.
DetachedResult RunDetached(const Board& board, const DetachedOptions& options = {}) {
  std::vector<std::string> arguments = {board.binary};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  if (options.uid >= 0) OpenBoardToEverybody(board, true);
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
    if (input < 0 || output < 0 || error < 0) _exit(120);
    dup2(input, 0);
    dup2(output, 1);
    dup2(error, 2);
    if (options.uid >= 0) {
      const gid_t gid = static_cast<gid_t>(options.uid);
      if (setgroups(1, &gid) != 0 || setgid(gid) != 0 ||
          setuid(static_cast<uid_t>(options.uid)) != 0) {
        _exit(120);
      }
    }
    if (chdir(board.work_dir.c_str()) != 0) _exit(120);
    // The test itself may have a terminal; the program must not be able to reach it.
    if (open("/dev/tty", O_RDWR) >= 0) _exit(121);
    execve(argv[0], argv.data(), environ);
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

// Where the report goes, and a fatal error's line. Standard output stays empty
// unless it is the report's path or a fatal error is reported; standard error
// repeats a fatal error's line and is empty otherwise.
struct OutputCase {
  const char* name;
  const char* report_path;  // the settings file's third line
  int status;
  bool report_in_file;  // the report is written to `report_path`
  const char* output;   // what standard output starts with; "" when it stays empty
};

void PrintTo(const OutputCase& test, std::ostream* out) { *out << test.name; }

class UnattendedOutputTest : public testing::TestWithParam<OutputCase> {};

TEST_P(UnattendedOutputTest, StandardOutputHoldsOnlyWhatIsSentThere) {
  const OutputCase& test = GetParam();
  Board board;
  board.WriteProgramFile("CALLBAR.CFG", SettingsText("Night Board", "0", test.report_path));
  board.WriteProgramFile("CALLBAR.COL", kPlainColours);
  board.WriteWorkFile("CALLERS.LOG", kCallerLog);
  DetachedResult run = RunDetached(board);
  ASSERT_EQ(run.status, test.status);
  const std::string& output = run.standard_output;
  if (*test.output == '\0') {
    EXPECT_EQ(output, "");
  } else {
    EXPECT_EQ(output.rfind(test.output, 0), 0u) << output;
  }

  if (test.status != 0) {
    // One line: the fatal error's, on standard error too.
    EXPECT_EQ(output.find("\r\n"), output.size() - 2);
    EXPECT_EQ(run.standard_error, output.substr(0, output.size() - 2) + "\n");
    EXPECT_FALSE(board.WorkFileExists("CALLBAR.RPT"));
    return;
  }
  EXPECT_EQ(run.standard_error, "");
  std::string report = output;
  if (test.report_in_file) {
    EXPECT_EQ(board.WorkFileNames(), (std::vector<std::string>{test.report_path, "CALLERS.LOG"}));
    report = board.ReadWorkFile(test.report_path);
  }
  // The report and nothing else: no progress line, no screen clearing.
  EXPECT_EQ(report.rfind("\x02\r\n", 0), 0u);
  EXPECT_EQ(report.find('\x1B'), std::string::npos);
  EXPECT_EQ(report.find("Processing"), std::string::npos);
  EXPECT_NE(report.find("Night Board"), std::string::npos);
}

const OutputCase kOutputCases[] = {
    {"NormalRunWritesOnlyTheReportFileAndNothingForCron", "CALLBAR.RPT", 0, true, ""},
    {"EmptyReportPathSendsTheReportToStandardOutput", "", 0, false, "\x02\r\n"},
    {"FatalErrorIsTheOnlyLineOnStandardOutput", "NOSUCHDIR/CALLBAR.RPT", 3, false,
     "callbar: fatal error 3 "},
};

INSTANTIATE_TEST_SUITE_P(UnattendedRunTest, UnattendedOutputTest, testing::ValuesIn(kOutputCases),
                         [](const testing::TestParamInfo<OutputCase>& info) {
                           return std::string(info.param.name);
                         });

// The sysop's usual mistakes, each in a board that is right otherwise.
struct MistakeCase {
  const char* name;
  const char* node;        // the node line of CALLBAR.CFG beside the program; null for none
  bool colours;            // CALLBAR.COL beside the program
  const char* caller_log;  // what CALLERS.LOG in the work directory is
  std::vector<std::string> arguments;
  int uid;
  int status;
  std::string_view message;
  const char* tried;   // the path tried: "program/..." or "work/..."; null for none
  const char* reason;  // what follows it on standard error
};

TEST(UnattendedRunTest, EachMistakeIsOneLineForCronWithThePathAndTheReason) {
  const MistakeCase cases[] = {
      {"no caller log",
       "0",
       true,
       "none",
       {},
       -1,
       0,
       kCallerLogMissing,
       "work/CALLERS.LOG",
       ": No such file or directory"},
      {"caller log unreadable",
       "0",
       true,
       "unreadable",
       {},
       kNobody,
       0,
       kCallerLogMissing,
       "work/CALLERS.LOG",
       ": Permission denied"},
      {"caller log a directory",
       "0",
       true,
       "directory",
       {},
       -1,
       0,
       kCallerLogMissing,
       "work/CALLERS.LOG",
       ": Is a directory"},
      {"no settings file",
       nullptr,
       true,
       "file",
       {},
       -1,
       1,
       kConfigMissing,
       "program/CALLBAR.CFG",
       ": No such file or directory"},
      {"settings path mistyped",
       "0",
       true,
       "file",
       {"BORAD.CFG"},
       -1,
       1,
       kConfigMissing,
       "work/BORAD.CFG",
       ": No such file or directory"},
      {"no colour file",
       "0",
       false,
       "file",
       {},
       -1,
       0,
       kColoursMissing,
       "program/CALLBAR.COL",
       ": No such file or directory"},
      {"node line not a number",
       "Node 2",
       true,
       "file",
       {},
       -1,
       0,
       kNodeInvalid,
       nullptr,
       "node line 'Node 2' is not a node number"},
  };
  for (const MistakeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    if (c.node != nullptr)
      board.WriteProgramFile("CALLBAR.CFG", SettingsText("Night Board", c.node));
    if (c.colours) board.WriteProgramFile("CALLBAR.COL", kPlainColours);
    const std::string_view log_kind = c.caller_log;
    if (log_kind == "file" || log_kind == "unreadable") {
      board.WriteWorkFile("CALLERS.LOG", kCallerLog);
    }
    if (log_kind == "unreadable") chmod(board.WorkPath("CALLERS.LOG").c_str(), 0);
    if (log_kind == "directory") mkdir(board.WorkPath("CALLERS.LOG").c_str(), 0755);

    DetachedResult run = RunDetached(board, {.arguments = c.arguments, .uid = c.uid});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.standard_output, "");
    // The error log's line is the board's own, as it always was.
    EXPECT_EQ(board.ReadWorkFile("callbar.err"), ErrorLine(c.message));
    std::string tried = c.tried == nullptr ? "" : board.root + "/" + c.tried;
    EXPECT_EQ(run.standard_error, "callbar: " + std::string(c.message) + ExpectedStamp() + " (" +
                                      tried + c.reason + ")\n");
  }
}

}  // namespace
