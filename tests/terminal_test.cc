// What reaches the sysop's terminal and standard error. The problems a run added
// to the error log are repeated on standard error at the end of the run, after the
// report, one line each, whether standard error is the terminal of a sysop who
// started the run by hand or a pipe to cron's mail; a fatal failure's one-line
// report is shown there too when it is another file than standard output. No byte
// of a caller log, of the settings or of a report acts on the terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "run/error_log.h"
#include "support/board.h"
#include "support/board_files.h"
#include "support/expected_stamp.h"
#include "support/run_board.h"

namespace {

constexpr char kCallerLog[] =
    "CALLER # 8\r\n"
    "  ANN LEE from HERE at 21:40 on 06-11-94 2400 Node 1\r\n"
    "  ANSI graphics\r\n";

/// A line as standard error shows it, without what lies behind the problem.
std::string TerminalLine(std::string_view message) {
  return "callbar: " + std::string(message) + ExpectedStamp() + "\n";
}

/// `text` with the " (...)" at the end of each line taken out: what was tried and
/// why it failed, which the table of the unattended runs checks.
std::string WithoutDetails(std::string_view text) {
  std::string lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size() - 1);
    std::string_view line = text.substr(0, end + 1);
    const std::size_t open = line.rfind(" (");
    if (open != std::string_view::npos && line.ends_with(")\n")) {
      lines += std::string(line.substr(0, open)) + "\n";
    } else {
      lines += line;
    }
    text.remove_prefix(end + 1);
  }
  return lines;
}

struct ProblemCase {
  const char* name;
  const char* node;  // the node line of the settings beside the program; null for none
  bool colours;      // CALLBAR.COL beside the program
  bool caller_log;   // CALLERS.LOG in the current directory
  int status;
  std::vector<std::string_view> messages;  // in the order of the log
  bool report;                             // the report is shown before them
};

TEST(ProblemsOnTerminalTest, LoggedLinesFollowTheRunOnTheTerminalOrThePipe) {
  const ProblemCase cases[] = {
      {"no problem", "0", true, true, 0, {}, true},
      {"colour file missing", "0", false, true, 0, {kColoursMissing}, true},
      {"node invalid, colour file missing",
       "one",
       false,
       true,
       0,
       {kNodeInvalid, kColoursMissing},
       true},
      {"three problems, no report",
       "x",
       false,
       false,
       0,
       {kNodeInvalid, kColoursMissing, kCallerLogMissing},
       false},
      {"settings file missing", nullptr, true, true, 1, {kConfigMissing}, false},
  };
  for (const ProblemCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string log;
    std::string lines;
    for (std::string_view message : c.messages) {
      log += ErrorLine(message);
      lines += TerminalLine(message);
    }
    for (const bool terminal : {true, false}) {
      SCOPED_TRACE(terminal ? "standard error on the terminal" : "standard error on a pipe");
      Board board;
      if (c.node != nullptr)
        board.WriteProgramFile("CALLBAR.CFG", SettingsText("Quiet Board", c.node));
      if (c.colours) board.WriteProgramFile("CALLBAR.COL", kPlainColours);
      if (c.caller_log) board.WriteWorkFile("CALLERS.LOG", kCallerLog);
      RunResult run = RunBoard(board, {.standard_error_on_terminal = terminal});
      EXPECT_EQ(run.status, c.status);
      EXPECT_EQ(run.standard_output, "");
      // The error log is the record either way, its lines as they always were.
      EXPECT_EQ(board.WorkFileExists("callbar.err") ? board.ReadWorkFile("callbar.err") : "", log);

      const std::string& screen = run.screen;
      const std::size_t report_end = screen.rfind("To: 06-11-1994");
      EXPECT_EQ(report_end != std::string::npos, c.report) << screen;
      if (!terminal) {
        EXPECT_EQ(screen.find("callbar: "), std::string::npos) << screen;
        EXPECT_EQ(WithoutDetails(run.standard_error), lines);
        continue;
      }
      EXPECT_EQ(run.standard_error, "");
      if (c.messages.empty()) {
        EXPECT_EQ(screen.find("callbar: "), std::string::npos) << screen;
        continue;
      }
      // The lines come last, after all of the report.
      const std::size_t first_line = screen.find("callbar: ");
      ASSERT_NE(first_line, std::string::npos) << screen;
      EXPECT_EQ(WithoutDetails(std::string_view(screen).substr(first_line)), lines);
      if (c.report) {
        EXPECT_LT(report_end, first_line);
      } else {
        EXPECT_EQ(first_line, 0u) << screen;
      }
    }
  }
}

// --- Text on the terminal ------------------------------------------------------

// A caller's date field that would set the terminal's title, and a board name that
// would clear the screen: only glyphs reach the terminal, the report file keeps the bytes.
constexpr std::string_view kTitleDate = "\x1B]0;PWN\x07";
constexpr std::string_view kClearName = "Board\x1B[2J\x7F";

void SetUpHostileText(const Board& board) {
  board.WriteProgramFile("CALLBAR.CFG", SettingsText(kClearName));
  board.WriteProgramFile("CALLBAR.COL", kPlainColours);
  board.WriteWorkFile("CALLERS.LOG", "CALLER # 17\r\n  JOHN DOE from SOMEWHERE at 14:22 on " +
                                         std::string(kTitleDate) + " 2400 Node 1\r\n");
}

/// The screen with the program's own control sequences and line ends taken out.
std::string WithoutOwnSequences(std::string screen) {
  for (const std::string_view own : {"\r\x1B[K", "\x1B[H\x1B[2J", "\r\n"}) {
    for (std::size_t at; (at = screen.find(own)) != std::string::npos;)
      screen.erase(at, own.size());
  }
  return screen;
}

bool HoldsControlByte(std::string_view text) {
  for (const char byte : text) {
    if (static_cast<unsigned char>(byte) < 32 || byte == 127) return true;
  }
  return false;
}

TEST(TerminalTextTest, ControlBytesOfTheCallerLogAndTheSettingsAreShownAsGlyphs) {
  Board board;
  SetUpHostileText(board);
  RunResult run = RunBoard(board, {});
  ASSERT_EQ(run.status, 0) << run.standard_output;
  const std::string rest = WithoutOwnSequences(run.screen);
  EXPECT_FALSE(HoldsControlByte(rest)) << testing::PrintToString(rest);
  EXPECT_NE(rest.find("Processing Call # 17 on \u2190]0;PW"), std::string::npos) << rest;
  EXPECT_NE(rest.find("\u2022"), std::string::npos) << rest;                // the bell
  EXPECT_NE(rest.find("Board\u2190[2J\u2302"), std::string::npos) << rest;  // the title
  const std::string report = board.ReadWorkFile("CALLBAR.RPT");
  EXPECT_NE(report.find(kClearName), std::string::npos);
  EXPECT_NE(report.find("\x1B]0;PW"), std::string::npos);
  EXPECT_NE(report.find('\x07'), std::string::npos);
}

// A dumb terminal gets no escape byte at all: the progress line is rewritten after a
// carriage return alone and the screen is not cleared before the report.
TEST(TerminalTextTest, ADumbTerminalGetsNoEscapeByte) {
  Board board;
  SetUpWholeBoard(board);
  RunResult run = RunBoard(board, {.environment = {"TERM=dumb"}});
  ASSERT_EQ(run.status, 0) << run.standard_output;
  EXPECT_EQ(run.screen.find('\x1B'), std::string::npos) << testing::PrintToString(run.screen);
  EXPECT_TRUE(
      run.screen.starts_with("\rProcessing Call # 17 on 03-07-1994"
                             "\rProcessing Call # 18 on 03-09-1994\r\n"
                             "Processing Graph Now. . .\r\n"))
      << testing::PrintToString(run.screen);
}

// A report path that names the terminal itself, or standard error on it: the
// report is shown as the screen shows it, and no byte of it acts on the terminal.
TEST(TerminalTextTest, AReportPathNamingATerminalIsShownAsTheScreenIs) {
  for (const char* path : {"/dev/tty", "/dev/stderr"}) {
    SCOPED_TRACE(path);
    Board board;
    SetUpHostileText(board);
    board.WriteProgramFile("CALLBAR.CFG", SettingsText(kClearName, "0", path));
    RunResult run = RunBoard(board, {.standard_error_on_terminal = true});
    ASSERT_EQ(run.status, 0) << run.standard_output;
    const std::string rest = WithoutOwnSequences(run.screen);
    EXPECT_FALSE(HoldsControlByte(rest)) << testing::PrintToString(rest);
    EXPECT_NE(rest.find("\u263B"), std::string::npos) << "the report's first line";
    const std::string title = "Board\u2190[2J\u2302";
    const std::size_t first = rest.find(title);
    ASSERT_NE(first, std::string::npos) << rest;
    EXPECT_NE(rest.find(title, first + 1), std::string::npos) << "the report's title";
  }
}

// --- Where a fatal report is shown -------------------------------------------------

// The one-line report of a fatal failure stays on standard output and is shown on
// standard error as well whenever that is another file: a standard output that is
// gone, a file or a closed pipe beside a terminal. When both are the same file
// (cron's mail, a terminal) it is there once.
TEST(FatalReportTest, ItReachesStandardErrorWhenThatIsAnotherFile) {
  const std::string line =
      "callbar: fatal error 3 (path not found) creating NO/SUCH.RPT: No such file or directory";
  const std::string broken_pipe =
      "callbar: fatal error 101 (write fault) writing standard output: Broken pipe";
  struct Case {
    const char* name;
    const char* run;          // the shell line that starts the program
    const char* report_path;  // "" for standard output
    bool error_on_terminal;
    std::string output;  // what the pipe of standard output gets
    std::string error;   // what the pipe of standard error gets
    std::string screen;
    std::string file;  // what out.txt holds
  };
  const Case cases[] = {
      {"TwoPipes", "exec \"$program\"", "NO/SUCH.RPT", false, line + "\r\n", line + "\n", "", ""},
      {"OnePipeForBoth", "exec \"$program\" 2>&1", "NO/SUCH.RPT", false, line + "\r\n", "", "", ""},
      {"FileBesideTerminal", "exec \"$program\" >out.txt", "NO/SUCH.RPT", true, "", "", line + "\n",
       line + "\r\n"},
      {"FileForBoth", "exec \"$program\" >out.txt 2>&1", "NO/SUCH.RPT", false, "", "", "",
       line + "\r\n"},
      {"ClosedOutputBesideTerminal", "exec \"$program\" >&-", "NO/SUCH.RPT", true, "", "",
       line + "\n", ""},
      {"TerminalForBoth", "exec \"$program\" >&2", "NO/SUCH.RPT", true, "", "", line + "\r\n", ""},
      {"PipeWithoutReader", "exec > >(:); wait $!; exec \"$program\"", "", false, "",
       broken_pipe + "\n", "", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Board board;
    SetUpWholeBoard(board);
    board.WriteProgramFile("CALLBAR.CFG", WholeBoardSettings("0", test.report_path));
    WrapProgram(board, test.run);
    RunResult run = RunBoard(board, {.standard_error_on_terminal = test.error_on_terminal});
    EXPECT_EQ(run.status, *test.report_path == '\0' ? 101 : 3);
    EXPECT_EQ(run.standard_output, test.output);
    EXPECT_EQ(run.standard_error, test.error);
    // The screen ends with what came after the report; the file holds the line alone.
    EXPECT_TRUE(run.screen.ends_with(test.screen)) << testing::PrintToString(run.screen);
    if (!test.error_on_terminal) {
      EXPECT_EQ(run.screen.find("fatal error"), std::string::npos);
    } else {
      EXPECT_EQ(run.screen.find("fatal error"), run.screen.rfind("fatal error")) << "shown twice";
    }
    if (!test.file.empty()) {
      EXPECT_EQ(board.ReadWorkFile("out.txt"), test.file);
    }
  }
}

}  // namespace
