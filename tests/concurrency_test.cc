// Several nodes of one board running callbar at the same moment, in one directory:
// the error log they share keeps every line whole and loses none, and the report
// they all replace is always one whole report.
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "run/error_log.h"
#include "support/board.h"
#include "support/board_files.h"
#include "support/expected_stamp.h"
#include "support/run_board.h"

namespace {

// An invalid node number and no colour file: every run adds two lines.
const std::string kSettings = SettingsText("Busy Board", "X2");
constexpr char kCallerLog[] =
    "CALLER # 41\r\n"
    "  JOHN DOE from SOMEWHERE at 14:22 on 03-07-94 2400 Node 1\r\n"
    "  Error Correction\r\n"
    "  ANSI graphics\r\n"
    "CALLER # 42\r\n"
    "  MARY ROE from ELSEWHERE at 20:05 on 03-09-94 14400 Node 2\r\n"
    "\r\n";

constexpr int kRuns = 20;

/// Starts `count` runs of the board's program in its work directory at one moment
/// (each waits at the starting line until all exist) and gives their exit statuses.
/// The runs have no terminal; standard output goes nowhere.
std::vector<int> RunTogether(const Board& board, int count) {
  int start[2];
  if (pipe(start) != 0) {
    ADD_FAILURE() << "no pipe";
    return {};
  }
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      close(start[1]);
      char ignored;
      while (read(start[0], &ignored, 1) < 0 && errno == EINTR) {
      }
      setsid();  // no controlling terminal: the screen output is dropped
      if (chdir(board.work_dir.c_str()) != 0) _exit(126);
      execl(board.binary.c_str(), board.binary.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    children.push_back(child);
  }
  close(start[0]);
  close(start[1]);  // the starting signal: every child's read ends now
  std::vector<int> statuses;
  for (const pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  return statuses;
}

/// The report one run of this board writes on its own.
std::string SingleRunReport() {
  Board board;
  board.WriteProgramFile("CALLBAR.CFG", kSettings);
  board.WriteWorkFile("CALLERS.LOG", kCallerLog);
  EXPECT_EQ(RunTogether(board, 1), std::vector<int>{0});
  return board.ReadWorkFile("CALLBAR.RPT");
}

struct SharedLogCase {
  const char* name;
  const char* log_name;  // the name the error log has before the runs; "" for none
  std::string old_log;   // its content
  std::string kept;      // what of it must stand in front of the new lines
};

void PrintTo(const SharedLogCase& test, std::ostream* out) { *out << test.name; }

class SharedErrorLogTest : public testing::TestWithParam<SharedLogCase> {};

TEST_P(SharedErrorLogTest, TwentyRunsAtOnceKeepEveryLineWhole) {
  const SharedLogCase& test = GetParam();
  const std::string single_report = SingleRunReport();
  Board board;
  board.WriteProgramFile("CALLBAR.CFG", kSettings);
  board.WriteWorkFile("CALLERS.LOG", kCallerLog);
  board.WriteWorkFile("CALLBAR.RPT", "the old report\r\n");
  if (*test.log_name != '\0') board.WriteWorkFile(test.log_name, test.old_log);
  const std::string log_name = *test.log_name != '\0' ? test.log_name : "callbar.err";

  EXPECT_EQ(RunTogether(board, kRuns), std::vector<int>(kRuns, 0));

  const std::string log = board.ReadWorkFile(log_name);
  ASSERT_TRUE(log.starts_with(test.kept)) << log;
  const std::string node_line = ErrorLine(kNodeInvalid);
  const std::string colour_line = ErrorLine(kColoursMissing);
  int node_lines = 0;
  int colour_lines = 0;
  std::size_t at = test.kept.size();
  while (at < log.size()) {
    const std::size_t end = log.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "a line without its end: " << log.substr(at);
    const std::string line = log.substr(at, end + 2 - at);
    if (line == node_line) {
      ++node_lines;
    } else if (line == colour_line) {
      ++colour_lines;
    } else {
      ADD_FAILURE() << "a broken line: " << line;
    }
    at = end + 2;
  }
  EXPECT_EQ(node_lines, kRuns);
  EXPECT_EQ(colour_lines, kRuns);

  EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), single_report);
  // One log under the name it had, the report, the caller log and nothing else.
  std::vector<std::string> expected = {"CALLBAR.RPT", "CALLERS.LOG", log_name};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(board.WorkFileNames(), expected);
}

const SharedLogCase kSharedLogCases[] = {
    {"NoLogYet", "", "", ""},
    {"OldLines", "callbar.err", "old line one\r\nold line two\r\n",
     "old line one\r\nold line two\r\n"},
    {"EndOfFileMark", "callbar.err", "old line\r\n\x1A", "old line\r\n"},
    {"OtherLetterCase", "CALLBAR.ERR", "old line\r\n", "old line\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Boards, SharedErrorLogTest, testing::ValuesIn(kSharedLogCases),
                         [](const testing::TestParamInfo<SharedLogCase>& info) {
                           return std::string(info.param.name);
                         });

// A node whose account may only write the shared log cannot see its end-of-file
// mark, so its line follows the mark. The next node, which may read the log, must
// not take that line for text behind the mark and cut it away.
TEST(NodesOfOtherUsersTest, ALineAddedBehindTheMarkIsNotCutByTheNextNode) {
  Board board;
  board.WriteProgramFile("CALLBAR.CFG", kSettings);
  board.WriteProgramFile("CALLBAR.COL", kPlainColours);
  board.WriteWorkFile("CALLERS.LOG", kCallerLog);
  board.WriteWorkFile("callbar.err", "old\r\n\x1A");
  chmod(board.WorkPath("callbar.err").c_str(), 0622);  // others may write, not read

  RunResult writer = RunBoard(board, {.uid = kNobody});
  EXPECT_EQ(writer.status, 0) << writer.standard_output;
  RunResult reader = RunBoard(board, {});
  EXPECT_EQ(reader.status, 0) << reader.standard_output;

  const std::string node_line = ErrorLine(kNodeInvalid);
  EXPECT_EQ(board.ReadWorkFile("callbar.err"), "old\r\n\x1A" + node_line + node_line);
}

}  // namespace
