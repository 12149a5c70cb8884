// The run as a whole: its three ends and the error log it leaves.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "run/error_log.h"
#include "support/board.h"
#include "support/board_files.h"
#include "support/expected_stamp.h"
#include "support/run_board.h"

namespace {

// Shared by the tests that need settings without a fault, so that any line in the error log comes
// from the condition under test.
const std::string kSettings = SettingsText("Test Board");
constexpr char kCallerLog[] =
    "CALLER # 17\r\n"
    "  JOHN DOE from SOMEWHERE at 14:22 on 03-07-94 2400 Node 1\r\n"
    "  ANSI graphics\r\n";

/// A board with settings and colours in the program directory, and nothing else.
void SetUpProgramFiles(const Board& board) {
  board.WriteProgramFile("CALLBAR.CFG", kSettings);
  board.WriteProgramFile("CALLBAR.COL", kPlainColours);
}

TEST(RunTest, NoSettingsFileEndsWithOneLineAndStatusOne) {
  Board board;
  board.WriteProgramFile("CALLBAR.COL", kPlainColours);
  board.WriteWorkFile("CALLERS.LOG", kCallerLog);
  // With the colours and the caller log in place, the settings file is the only thing missing, so
  // the single line in the error log must be about it.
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
  // If the run fell back on the valid CALLBAR.CFG beside the program, it would get as far as the
  // missing caller log and end with 0 instead of 1.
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
  // A missing caller log is an expected end, not a failure: the run logs it, returns 0 and leaves
  // the old report as it was.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.screen, "");
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(board.ReadWorkFile("callbar.err"), ErrorLine(kCallerLogMissing));
  EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), "old report\r\n");
}

TEST(RunTest, ACallerLogThatIsADirectoryCountsAsMissing) {
  Board board;
  SetUpProgramFiles(board);
  // A directory can be opened for reading like a file, and only the read fails. A check that the
  // name exists or opens would therefore not be enough.
  ASSERT_EQ(mkdir(board.WorkPath("CALLERS.LOG").c_str(), 0755), 0);
  RunResult run = RunBoard(board, {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.screen, "");
  EXPECT_EQ(board.ReadWorkFile("callbar.err"), ErrorLine(kCallerLogMissing));
}

TEST(RunTest, ExpectedProblemsAreLoggedInTheOrderOfThePhases) {
  Board board;
  // Three problems meet in one run: "ONE" is no node number, and there is neither a colour file
  // nor a caller log. The first two do not stop the run, so all three lines must appear.
  board.WriteProgramFile("CALLBAR.CFG", SettingsText("Test Board", "ONE"));
  RunResult run = RunBoard(board, {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.screen, "");
  EXPECT_EQ(board.ReadWorkFile("callbar.err"),
            ErrorLine(kNodeInvalid) + ErrorLine(kColoursMissing) + ErrorLine(kCallerLogMissing));
  EXPECT_FALSE(board.WorkFileExists("CALLBAR.RPT"));
}

TEST(RunTest, NormalRunShowsTheReportAndWritesTheReportFile) {
  Board board;
  SetUpProgramFiles(board);
  board.WriteWorkFile("callers.log", kCallerLog);  // DOS names ignore letter case
  RunResult run = RunBoard(board, {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standard_output, "");
  // The log's 03-07-94 appears on the screen with its year in four digits.
  EXPECT_NE(run.screen.find("Processing Call # 17 on 03-07-1994"), std::string::npos);
  EXPECT_NE(run.screen.find("Test Board"), std::string::npos);
  EXPECT_FALSE(board.WorkFileExists("callbar.err"));
  ASSERT_TRUE(board.WorkFileExists("CALLBAR.RPT"));
  std::string report = board.ReadWorkFile("CALLBAR.RPT");
  // substr gives an empty string for an empty report, so this fails as a normal expectation.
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
  // Text is kept up to the first \x1A, the DOS end-of-file mark, and everything from there on is
  // dropped. In the fourth case the length 11 is the ten bytes of the old line and the mark. A log
  // without a final line end gets the new line directly behind its last character.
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
    // The program directory is empty, so each run stops at the missing settings file and adds
    // exactly one line.
    RunResult run = RunBoard(board, {});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(board.ReadWorkFile(c.name), c.kept + ErrorLine(kConfigMissing));
    // One file under its old name shows that CALLBAR.ERR was found despite its letter case and
    // that no second log was made.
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
  // Root could write to the file in spite of mode 0444. The missing caller log supplies the line
  // that this user then cannot add.
  options.uid = kNobody;
  RunResult run = RunBoard(board, options);
  EXPECT_EQ(run.status, 5);  // access denied
  EXPECT_EQ(run.screen, "");
  EXPECT_EQ(board.ReadWorkFile("callbar.err"), old_log);
  // One line on standard output names the code.
  EXPECT_NE(run.standard_output.find('5'), std::string::npos) << run.standard_output;
  // This has to stop the test on empty output: size() - 1 would wrap round to npos, the value find
  // returns when there is no line end, and the next check would pass.
  ASSERT_FALSE(run.standard_output.empty());
  EXPECT_EQ(run.standard_output.find('\n'), run.standard_output.size() - 1);
}

TEST(RunTest, AnErrorLogThatCannotBeCreatedIsFatal) {
  Board board;
  SetUpProgramFiles(board);
  RunOptions options;
  options.uid = kNobody;
  // No error log exists and none can be made in this directory, so the line about the missing
  // caller log has nowhere to go.
  options.writable_work_dir = false;
  RunResult run = RunBoard(board, options);
  EXPECT_EQ(run.status, 5);  // access denied instead of the missing caller log's 0
  EXPECT_EQ(run.screen, "");
  EXPECT_FALSE(run.standard_output.empty());
  EXPECT_FALSE(board.WorkFileExists("callbar.err"));
}

// An error log that is a FIFO: a program reading it gets the line; with none, the
// line would be lost, so the run ends as for an error log it cannot write, at once.
TEST(DeviceReportTest, AnErrorLogFifoTakesALineOnlyWhenSomebodyReadsIt) {
  for (const bool reader : {false, true}) {
    SCOPED_TRACE(reader ? "a reader" : "no reader");
    Board board;
    SetUpWholeBoard(board);
    // "X1" is no node number, so the run has a line to write to the error log although the rest of
    // the board is complete.
    board.WriteProgramFile("CALLBAR.CFG", WholeBoardSettings("X1"));
    ASSERT_EQ(mkfifo(board.WorkPath("callbar.err").c_str(), 0644), 0);
    // This end must be open before the run starts, since the program refuses a FIFO without a
    // reader. O_NONBLOCK keeps the open from waiting for a writer.
    const int read_end =
        reader ? open(board.WorkPath("callbar.err").c_str(), O_RDONLY | O_NONBLOCK) : -1;
    RunResult run = RunBoard(board, {.timeout = std::chrono::seconds(10)});
    EXPECT_FALSE(run.timed_out);
    if (!reader) {
      EXPECT_EQ(run.status, 101);
      EXPECT_EQ(run.standard_output,
                "callbar: fatal error 101 (write fault) writing callbar.err: "
                "no program reads the FIFO\r\n");
      // The run ended at the error log, before the report was replaced.
      EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), kOldReport);
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.standard_output;
    char bytes[512];
    const ssize_t got = read(read_end, bytes, sizeof bytes);
    // Closed before the assertion, which would otherwise leave the descriptor open when it ends
    // the test.
    close(read_end);
    ASSERT_GT(got, 0);
    EXPECT_TRUE(std::string(bytes, static_cast<std::size_t>(got)).starts_with(kNodeInvalid));
  }
}

}  // namespace
