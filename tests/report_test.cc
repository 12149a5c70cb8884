// The report phase of whole runs: the golden reports, the screen, and the report
// file's replacement when all goes well and when it cannot be written, and a FIFO
// as the report.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/board.h"
#include "support/board_files.h"
#include "support/cp437_text.h"
#include "support/run_board.h"

namespace {

// CALLBAR_FIXTURES is a string literal from the build. Wrapping it in std::string makes the
// joining of the path an ordinary concatenation.
const std::string kFixtures = std::string(CALLBAR_FIXTURES) + "/report/";

std::string Fixture(std::string_view name) { return ReadWholeFile(kFixtures + std::string(name)); }

/// What the screen holds after the report phase cleared it: the announcement and
/// the report file's lines without its first one.
std::string ExpectedScreen(std::string_view report) {
  // The file's first line is taken to be three bytes, one character and its CR LF, so substr(3)
  // starts at the second line. substr throws on a report shorter than that, which fails the test.
  // The rest is converted because the file holds code page 437 and the screen is compared as
  // UTF-8.
  return "Processing Graph Now. . .\r\n" + Cp437ToUtf8(report.substr(3));
}

/// The screen from the last clearing on.
std::string ScreenAfterClear(const std::string& screen) {
  // Cursor home, then erase the whole display. The two sequences must come in this order and with
  // nothing between them to count as a clearing.
  const std::string clear = "\x1B[H\x1B[2J";
  std::size_t at = screen.rfind(clear);
  // The prefix keeps a screen that was never cleared from matching an expected one by chance, and
  // shows the reason in the failure message.
  return at == std::string::npos ? "(never cleared) " + screen : screen.substr(at + clear.size());
}

/// A caller log of one bare record per call, (hour, calls) in order; every call on
/// 05-01-94 but the last, on 05-28-94. Too big to keep as a fixture.
std::string GenerateLog(const std::vector<std::pair<int, int>>& hours) {
  // The sum is needed before any record is written, since only the call whose number equals it
  // gets the later date. For {12, 123456}, {0, 5}, {3, 7} the total is 123468, and that call, at
  // 03:30, is the one on 05-28-94.
  int total = 0;
  for (auto [hour, calls] : hours) total += calls;
  std::string log;
  int number = 0;
  for (auto [hour, calls] : hours) {
    // The third element is zero-initialised and ends the text, so hour 3 gives "03". Hours must
    // have at most two digits.
    char hour_text[3] = {static_cast<char>('0' + hour / 10), static_cast<char>('0' + hour % 10)};
    for (int i = 0; i < calls; ++i) {
      ++number;
      log += "CALLER # " + std::to_string(number) + "\r\n";
      log += std::string("SYSOP TEST from ANYTOWN, USA at ") + hour_text + ":30 on " +
             (number == total ? "05-28-94" : "05-01-94") + " 2400 Node 1\r\n";
      // Odd call numbers get the extra line, so half the calls have it, rounded up: with a total
      // of 44687 calls that is 22344.
      if (number % 2 == 1) log += "Error Correction\r\n";
      log += "Graphics: ANSI\r\n";
    }
  }
  return log;
}

/// A board set up from the fixture `<name>.cfg`, with a colour file so that the
/// error log stays empty, and the caller log given.
void SetUpBoard(Board& board, std::string_view settings, const std::string& log) {
  // The fixture's settings go in unchanged, so the report path comes from them; the tests that use
  // a fixture's settings look for REPORT.RPT.
  board.WriteProgramFile("CALLBAR.CFG", settings);
  board.WriteProgramFile("CALLBAR.COL", "");
  board.WriteWorkFile("CALLERS.LOG", log);
}

/// Settings for the board of the quiet_day fixture with another report path.
std::string SettingsWithReportPath(std::string_view path) {
  // The board name and node line have to agree with the quiet_day fixture, because the tests using
  // these settings still compare against quiet_day.rpt.
  return "Night Owl BBS\r\n0\r\n" + std::string(path) + "\r\n";
}

// One board and its expected report. The name selects both `<name>.cfg` and `<name>.rpt` and also
// becomes the test's name, so it must be unique and hold only letters, digits and underscores.
// Cases may share a log, as the name_ cases do: they differ in their settings alone.
struct GoldenCase {
  const char* name;
  const char* log;  // fixture file, or nullptr for a generated log
  // Read only when log is null; each pair is an hour and its number of calls, in the order
  // GenerateLog writes them.
  std::vector<std::pair<int, int>> generated = {};
};

const GoldenCase kGoldenCases[] = {
    {"no_calls", "no_calls.log"},
    {"quiet_day", "quiet_day.log"},  // also a span of one day
    {"peak_15", "peak_15.log"},
    {"peak_16", "peak_16.log"},
    {"peak_37", "peak_37.log"},
    {"peak_five_digits", nullptr, {{19, 12340}, {20, 12345}, {21, 10000}, {22, 9999}, {2, 3}}},
    {"peak_six_digits", nullptr, {{12, 123456}, {0, 5}, {3, 7}}},
    {"one_node", "one_node.log"},
    {"name_0", "names.log"},
    {"name_1", "names.log"},
    {"name_13", "names.log"},
    {"name_42", "names.log"},
    {"name_46", "names.log"},
    {"name_60", "names.log"},
    {"days_negative", "days_negative.log"},
    {"wide_counts", "wide_counts.log"},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

class GoldenReportTest : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenReportTest, FileAndScreenHoldTheReport) {
  const GoldenCase& c = GetParam();
  Board board;
  std::string name = c.name;
  // A null log picks the generated one, so a case that gives neither a log nor pairs would run on
  // an empty caller log.
  SetUpBoard(board, Fixture(name + ".cfg"), c.log ? Fixture(c.log) : GenerateLog(c.generated));
  RunResult run = RunBoard(board, {});
  ASSERT_EQ(run.status, 0) << run.standard_output;
  const std::string expected = Fixture(name + ".rpt");
  EXPECT_EQ(board.ReadWorkFile("REPORT.RPT"), expected);
  // The same fixture bytes check both outputs, so the screen cannot drift from the file without a
  // failure here.
  EXPECT_EQ(ScreenAfterClear(run.screen), ExpectedScreen(expected));
  EXPECT_EQ(run.standard_output, "");
  EXPECT_FALSE(board.WorkFileExists("callbar.err"));
}

INSTANTIATE_TEST_SUITE_P(Boards, GoldenReportTest, testing::ValuesIn(kGoldenCases),
                         [](const testing::TestParamInfo<GoldenCase>& info) {
                           return std::string(info.param.name);
                         });

// Each test starts from a fresh board that would produce the quiet_day report. A test changes only
// the one condition it is about and still compares with `expected`.
class ReportFileTest : public testing::Test {
 protected:
  void SetUp() override {
    SetUpBoard(board, Fixture("quiet_day.cfg"), Fixture("quiet_day.log"));
    expected = Fixture("quiet_day.rpt");
  }

  std::vector<std::string> WorkNames() const { return board.WorkFileNames(); }

  Board board;
  std::string expected;
};

TEST_F(ReportFileTest, ExistingReportIsReplacedNotAppended) {
  // The old content is 5002 bytes of something no report holds, so any part of it left before or
  // behind the new report breaks the comparison.
  board.WriteWorkFile("REPORT.RPT", std::string(5000, 'o') + "\r\n");
  RunResult run = RunBoard(board, {});
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(board.ReadWorkFile("REPORT.RPT"), expected);
  // The full listing also shows that no temporary file stays behind after the replacement.
  EXPECT_EQ(WorkNames(), (std::vector<std::string>{"CALLERS.LOG", "REPORT.RPT"}));
}

TEST_F(ReportFileTest, NewReportGetsTheUsualModeAndAnOldOneKeepsItsOwn) {
  RunResult first = RunBoard(board, {});
  ASSERT_EQ(first.status, 0);
  struct stat status;
  ASSERT_EQ(stat(board.WorkPath("REPORT.RPT").c_str(), &status), 0);
  // The umask can only be read by setting it, so it is changed and put back at once. With the
  // common value 022 a new report is expected to have mode 0644.
  mode_t umask_now = umask(022);
  umask(umask_now);
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~umask_now);

  // chmod is not subject to the umask, so the file has exactly 0640 before the second run. A run
  // that made a new file without copying the old mode would normally leave 0644 instead.
  chmod(board.WorkPath("REPORT.RPT").c_str(), 0640);
  RunResult second = RunBoard(board, {});
  ASSERT_EQ(second.status, 0);
  ASSERT_EQ(stat(board.WorkPath("REPORT.RPT").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_EQ(board.ReadWorkFile("REPORT.RPT"), expected);
}

TEST_F(ReportFileTest, LinkedReportIsWrittenThroughTheLink) {
  std::filesystem::create_directory(board.WorkPath("shown"));
  board.WriteWorkFile("shown/bulletin.txt", "old bulletin\r\n");
  // The link's target is relative to the directory holding the link, so it resolves inside the
  // work directory.
  std::filesystem::create_symlink("shown/bulletin.txt", board.WorkPath("REPORT.RPT"));
  RunResult run = RunBoard(board, {});
  ASSERT_EQ(run.status, 0);
  // Renaming a new file over REPORT.RPT would turn the link into a plain file and leave the
  // bulletin old. Both checks are needed to tell that from writing through the link.
  EXPECT_TRUE(std::filesystem::is_symlink(board.WorkPath("REPORT.RPT")));
  EXPECT_EQ(board.ReadWorkFile("shown/bulletin.txt"), expected);
}

TEST_F(ReportFileTest, EmptyReportPathSendsTheReportToStandardOutput) {
  board.WriteProgramFile("CALLBAR.CFG", SettingsWithReportPath(""));
  RunResult run = RunBoard(board, {});
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.standard_output, expected);
  // Standard output gets the raw report bytes, while the terminal still gets its own copy.
  EXPECT_EQ(ScreenAfterClear(run.screen), ExpectedScreen(expected));
  EXPECT_EQ(WorkNames(), (std::vector<std::string>{"CALLERS.LOG"}));
}

TEST_F(ReportFileTest, ReportPathIsCutTo79Characters) {
  // The path is 89 characters long. The first 79 are all R, so a cut at another length would leave
  // a file with a different name.
  const std::string path = std::string(79, 'R') + "STILL-MORE";
  board.WriteProgramFile("CALLBAR.CFG", SettingsWithReportPath(path));
  RunResult run = RunBoard(board, {});
  ASSERT_EQ(run.status, 0) << run.standard_output;
  EXPECT_EQ(WorkNames(), (std::vector<std::string>{"CALLERS.LOG", std::string(79, 'R')}));
  EXPECT_EQ(board.ReadWorkFile(std::string(79, 'R')), expected);
}

/// A fatal report: one line on standard output, and the screen complete before it.
void ExpectFatal(const RunResult& run, int status, const std::string& expected) {
  EXPECT_EQ(run.status, status) << run.standard_output;
  // Exactly one line end is allowed: a second message, or any report text mixed into standard
  // output, fails here.
  EXPECT_EQ(std::count(run.standard_output.begin(), run.standard_output.end(), '\n'), 1)
      << run.standard_output;
  EXPECT_NE(run.standard_output.find(std::to_string(status)), std::string::npos)
      << run.standard_output;
  // The failure concerns the file alone, so the whole graph must have reached the terminal before
  // the run ended.
  EXPECT_EQ(ScreenAfterClear(run.screen), ExpectedScreen(expected));
}

TEST_F(ReportFileTest, MissingDirectoryEndsWithCode3AfterTheScreen) {
  board.WriteProgramFile("CALLBAR.CFG", SettingsWithReportPath("NOWHERE/REPORT.RPT"));
  RunResult run = RunBoard(board, {});
  ExpectFatal(run, 3, expected);
  EXPECT_EQ(WorkNames(), (std::vector<std::string>{"CALLERS.LOG"}));
}

TEST_F(ReportFileTest, ReadOnlyReportIsLeftAloneWithCode5) {
  const std::string old_report = "yesterday's report\r\n";
  board.WriteWorkFile("REPORT.RPT", old_report);
  chmod(board.WorkPath("REPORT.RPT").c_str(), 0444);
  // Root is not held back by mode 0444, so the run needs another user. Where the directory is
  // writable, a rename over the file would succeed whatever the file's mode; the old report
  // staying in place shows that the mode is respected.
  RunResult run = RunBoard(board, {.uid = kNobody});
  ExpectFatal(run, 5, expected);
  EXPECT_EQ(board.ReadWorkFile("REPORT.RPT"), old_report);
  EXPECT_EQ(WorkNames(), (std::vector<std::string>{"CALLERS.LOG", "REPORT.RPT"}));
}

TEST_F(ReportFileTest, WritableReportInALockedDirectoryIsWrittenInPlace) {
  board.WriteWorkFile("REPORT.RPT", "yesterday's report\r\n");
  chmod(board.WorkPath("REPORT.RPT").c_str(), 0666);
  // Without write access to the directory no new file can be made beside the report and renamed
  // over it. The run can succeed only by writing into the existing file, whose mode 0666 lets any
  // user do so.
  RunResult run = RunBoard(board, {.uid = kNobody, .writable_work_dir = false});
  ASSERT_EQ(run.status, 0) << run.standard_output;
  EXPECT_EQ(board.ReadWorkFile("REPORT.RPT"), expected);
}

TEST_F(ReportFileTest, FullDeviceEndsWithCode101) {
  // /dev/full opens normally and fails each write as if the disk were full, which separates a
  // write error from one met on opening.
  board.WriteProgramFile("CALLBAR.CFG", SettingsWithReportPath("/dev/full"));
  RunResult run = RunBoard(board, {});
  ExpectFatal(run, 101, expected);
}

TEST_F(ReportFileTest, FileSizeLimitLeavesTheOldReportWithCode101) {
  const std::string old_report = "yesterday's report\r\n";
  board.WriteWorkFile("REPORT.RPT", old_report);
  // The program runs under a limit of one block, far less than a report.
  const std::string program = board.binary;
  // The script takes the program's place, so the real path must be saved first for the script to
  // call.
  board.binary = board.ProgramPath("limited.sh");
  // The limit survives exec and so applies to the program itself. "$@" hands on the arguments
  // unchanged, and the single quotes keep a path with spaces in one piece.
  board.WriteProgramFile("limited.sh", "#!/bin/sh\nulimit -f 1\nexec '" + program + "' \"$@\"\n");
  chmod(board.binary.c_str(), 0755);
  RunResult run = RunBoard(board, {});
  ExpectFatal(run, 101, expected);
  // Going over the file size limit raises SIGXFSZ, which kills a process by default. Signal 0
  // shows that the run ended by itself, with its own code.
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(board.ReadWorkFile("REPORT.RPT"), old_report);
  EXPECT_EQ(WorkNames(), (std::vector<std::string>{"CALLERS.LOG", "REPORT.RPT"}));
}

TEST(ExampleBoardTest, ShowsAFullReport) {
  const std::string examples = std::string(CALLBAR_SOURCE_DIR) + "/examples/";
  Board board;
  board.WriteProgramFile("CALLBAR.CFG", ReadWholeFile(examples + "CALLBAR.CFG"));
  board.WriteProgramFile("CALLBAR.COL", ReadWholeFile(examples + "CALLBAR.COL"));
  board.WriteWorkFile("CALLERS.LOG", ReadWholeFile(examples + "CALLERS.LOG"));
  RunResult run = RunBoard(board, {});
  ASSERT_EQ(run.status, 0) << run.standard_output;
  EXPECT_EQ(board.WorkFileNames(), (std::vector<std::string>{"CALLBAR.RPT", "CALLERS.LOG"}));
  const std::string report = board.ReadWorkFile("CALLBAR.RPT");
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 23);
  EXPECT_NE(report.find(" Statistics For The Rusty Modem BBS "), std::string::npos);
  // The space after the number makes sure that it ends there. Shorter numbers are padded on the
  // left, which is why 120 has two spaces before it in the next check.
  EXPECT_NE(report.find("Number of Calls: 2789 "), std::string::npos);
  EXPECT_NE(report.find("Days in report:  120 "), std::string::npos);
  EXPECT_EQ(ScreenAfterClear(run.screen), ExpectedScreen(report));
}

// A FIFO nobody reads is refused at once instead of waiting for a reader for ever;
// one with a reader gets the report's bytes unchanged.
TEST(DeviceReportTest, AFifoIsWrittenOnlyWhenSomebodyReadsIt) {
  for (const bool reader : {false, true}) {
    SCOPED_TRACE(reader ? "a reader" : "no reader");
    Board board;
    SetUpWholeBoard(board);
    ASSERT_EQ(mkfifo(board.WorkPath("REPORT.FIFO").c_str(), 0644), 0);
    board.WriteProgramFile("CALLBAR.CFG", WholeBoardSettings("0", "REPORT.FIFO"));
    // Opening the read end without blocking returns at once although no writer exists yet; a
    // blocking open would wait here for ever, as the program starts only afterwards.
    const int read_end =
        reader ? open(board.WorkPath("REPORT.FIFO").c_str(), O_RDONLY | O_NONBLOCK) : -1;
    RunResult run = RunBoard(board, {.timeout = std::chrono::seconds(10)});
    EXPECT_FALSE(run.timed_out) << "the run waited for a reader";
    if (!reader) {
      EXPECT_EQ(run.status, 101);
      EXPECT_EQ(run.standard_output,
                "callbar: fatal error 101 (write fault) creating REPORT.FIFO: "
                "no program reads the FIFO\r\n");
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.standard_output;
    char bytes[8192];
    // The run is over by now, but the pipe keeps the bytes as long as this end stays open. The
    // report must fit both the pipe's buffer and this array, as nothing is read during the run.
    const ssize_t got = read(read_end, bytes, sizeof bytes);
    close(read_end);
    ASSERT_GT(got, 0);
    EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(got)), WholeBoardReport());
  }
}

}  // namespace
