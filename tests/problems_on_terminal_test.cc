// The problems a run added to the error log are repeated on standard error at the
// end of the run, after the report, one line each, whether standard error is the
// terminal of a sysop who started the run by hand or a pipe to cron's mail.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "run/error_log.h"
#include "support/board.h"
#include "support/expected_stamp.h"
#include "support/run_board.h"

namespace {

constexpr char kColours[] = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nY\r\n";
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
  const char* settings;  // beside the program; null for none
  bool colours;          // CALLBAR.COL beside the program
  bool caller_log;       // CALLERS.LOG in the current directory
  int status;
  std::vector<std::string_view> messages;  // in the order of the log
  bool report;                             // the report is shown before them
};

TEST(ProblemsOnTerminalTest, LoggedLinesFollowTheRunOnTheTerminalOrThePipe) {
  const ProblemCase cases[] = {
      {"no problem", "Quiet Board\r\n0\r\nCALLBAR.RPT\r\n", true, true, 0, {}, true},
      {"colour file missing",
       "Quiet Board\r\n0\r\nCALLBAR.RPT\r\n",
       false,
       true,
       0,
       {kColoursMissing},
       true},
      {"node invalid, colour file missing",
       "Quiet Board\r\none\r\nCALLBAR.RPT\r\n",
       false,
       true,
       0,
       {kNodeInvalid, kColoursMissing},
       true},
      {"three problems, no report",
       "Quiet Board\r\nx\r\nCALLBAR.RPT\r\n",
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
      if (c.settings != nullptr) board.WriteProgramFile("CALLBAR.CFG", c.settings);
      if (c.colours) board.WriteProgramFile("CALLBAR.COL", kColours);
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

}  // namespace
