// A run started by hand at a terminal: the problems it added to the error log are
// repeated on standard error at the end of the run, after the report, one line each.
// Without a terminal on standard error nothing of them is written there.
#include <gtest/gtest.h>

#include <string>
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

/// A line as the terminal shows it.
std::string TerminalLine(std::string_view message) {
  return "callbar: " + std::string(message) + ExpectedStamp() + "\n";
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

TEST(ProblemsOnTerminalTest, LoggedLinesFollowTheRunOnATerminalOnly) {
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
      EXPECT_EQ(run.standard_error, "");
      // The error log is the record either way.
      EXPECT_EQ(board.WorkFileExists("callbar.err") ? board.ReadWorkFile("callbar.err") : "", log);

      const std::string& screen = run.screen;
      const std::size_t report_end = screen.rfind("To: 06-11-1994");
      EXPECT_EQ(report_end != std::string::npos, c.report) << screen;
      if (!terminal || c.messages.empty()) {
        EXPECT_EQ(screen.find("callbar: "), std::string::npos) << screen;
        continue;
      }
      // The lines come last, after all of the report.
      ASSERT_GE(screen.size(), lines.size());
      EXPECT_EQ(screen.substr(screen.size() - lines.size()), lines);
      if (c.report) {
        EXPECT_LT(report_end, screen.size() - lines.size());
      } else {
        EXPECT_EQ(screen, lines);
      }
    }
  }
}

}  // namespace
