// The progress line of the caller-log pass, as the terminal shows it.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "support/board.h"
#include "support/board_files.h"
#include "support/run_board.h"

namespace {

const std::string kAllNodes = SettingsText("Progress Board");
const std::string kNodeOne = SettingsText("Progress Board", "1");
constexpr std::string_view kRewrite = "\r\x1B[K";    // column 1, row cleared
constexpr std::string_view kClearScreen = "\x1B[H";  // the report starts by clearing the screen

/// Runs the program on `log` and gives what the screen got before the report.
std::string ProgressScreen(std::string_view settings, std::string_view log) {
  Board board;
  board.WriteProgramFile("CALLBAR.CFG", settings);
  board.WriteWorkFile("CALLERS.LOG", log);
  RunResult run = RunBoard(board, {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standard_output, "");
  // Only the text before the first cursor-home sequence is kept. If the sequence is missing, the
  // expectation below fails without stopping, and substr with npos returns the whole screen, so
  // the caller's comparison shows it in full.
  std::size_t report = run.screen.find(kClearScreen);
  EXPECT_NE(report, std::string::npos) << "the report follows the pass";
  return run.screen.substr(0, report);
}

std::size_t CountOf(std::string_view text, std::string_view piece) {
  std::size_t count = 0;
  // The search resumes one character past the start of each match, so a piece that overlaps itself
  // would be counted at every position.
  for (std::size_t at = text.find(piece); at != std::string_view::npos;
       at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

std::string Record(int caller, std::string_view detail) {
  return "CALLER # " + std::to_string(caller) + "\r\n" + std::string(detail) + "\r\n\r\n";
}

TEST(ProgressLineTest, ShowsTheLatestCallerAndDateAfterEveryHeader) {
  // The opening line comes before any header and causes no refresh. Two-digit years are shown with
  // their century: 94 as 1994, 26 as 2026.
  std::string log = "Log opened\r\n" + Record(101, "A at 10:00 on 03-15-94 Node 1") +
                    Record(102, "B at 11:00 on 03-16-94 Node 2") +
                    Record(103, "C at 12:00 on 01-02-26 Node 1");
  EXPECT_EQ(ProgressScreen(kAllNodes, log),
            "\r\x1B[KProcessing Call # 101 on 03-15-1994"
            "\r\x1B[KProcessing Call # 102 on 03-16-1994"
            "\r\x1B[KProcessing Call # 103 on 01-02-2026"
            "\r\n");
}

TEST(ProgressLineTest, OneNodeRewritesTheLineForRecordsOfOtherNodesToo) {
  // With one node selected, the number shown is a count of that node's calls, not the caller
  // number: 0 after caller 101, 1 after 102. Node 12 must not pass for node 1, so caller 103
  // leaves both count and date unchanged.
  std::string log = Record(101, "A at 10:00 on 03-15-94 Node 2") +
                    Record(102, "B at 11:00 on 03-16-94 Node 1") +
                    Record(103, "C at 12:00 on 03-17-94 Node 12");
  EXPECT_EQ(ProgressScreen(kNodeOne, log),
            "\r\x1B[KProcessing Call # 0 on "
            "\r\x1B[KProcessing Call # 1 on 03-16-1994"
            "\r\x1B[KProcessing Call # 1 on 03-16-1994"
            "\r\n");
}

TEST(ProgressLineTest, OneRefreshPerHeaderAndOneLineEnd) {
  // Short records too: a header where a record's line was expected is a header.
  std::string log;
  for (int caller = 1; caller <= 300; ++caller) {
    // Callers 1, 4, 7 and so on get a bare header, 100 of the 300. Were the following header
    // swallowed as the missing detail line, fewer than 300 refreshes would appear. Caller 300 has
    // a full record, so the last line carries a date.
    log += caller % 3 == 1 ? "CALLER # " + std::to_string(caller) + "\r\n"
                           : Record(caller, "X at 08:00 on 05-05-95 LOCAL");
  }
  std::string screen = ProgressScreen(kAllNodes, log);
  EXPECT_EQ(CountOf(screen, kRewrite), 300u);
  // Each refresh starts with a lone carriage return, so the one CR LF pair is the line end after
  // the last refresh.
  EXPECT_EQ(CountOf(screen, "\r\n"), 1u);
  EXPECT_TRUE(screen.ends_with("\r\x1B[KProcessing Call # 300 on 05-05-1995\r\n")) << screen;
}

TEST(ProgressLineTest, AnEmptyLogShowsOnlyTheLineEnd) {
  EXPECT_EQ(ProgressScreen(kAllNodes, ""), "\r\n");
  // Text without a header gives the same screen as an empty log.
  EXPECT_EQ(ProgressScreen(kAllNodes, "no calls today\r\n"), "\r\n");
}

}  // namespace
