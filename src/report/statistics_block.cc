// The four lines of totals: speeds, calls, days, error correction, ANSI and dates.
#include "report/statistics_block.h"

#include <cstdint>
#include <iterator>
#include <string_view>

#include "util/number_formatting.h"

namespace {

// │ is byte 179 in every piece below.
#define CALLBAR_BAR "\xB3"  // │

// The block lays out the speeds four to a line, each by its name after the blanks
// that keep its line's bars in their columns.
constexpr int kSpeedsPerLine = 4;
constexpr int kBlanksBefore[] = {1, 2, 2, 2, 2, 1, 1, 1};
static_assert(kSpeedCount == static_cast<int>(std::size(kBlanksBefore)),
              "the block has a place for each speed of the record rules, and no other");

void JoinCount(ShortText& line, std::int32_t value, int width) {
  ShortText number = FormatInteger(value, width);
  JoinText(line, TextView(number));
}

/// Joins `text` right-aligned in `width` columns, a wider text whole.
void JoinRightAligned(ShortText& line, std::string_view text, int width) {
  for (int column = static_cast<int>(text.size()); column < width; ++column) JoinText(line, " ");
  JoinText(line, text);
}

/// The speeds of one line, each "│", its blanks, "name: " and the count in four columns.
void JoinSpeeds(ShortText& line, const ReportFacts& facts, int first) {
  for (int speed = first; speed < first + kSpeedsPerLine; ++speed) {
    JoinText(line, speed == first ? CALLBAR_BAR : " " CALLBAR_BAR);
    JoinText(line, FirstChars("  ", kBlanksBefore[speed]));
    JoinText(line, kSpeedRules[speed].name);
    JoinText(line, ": ");
    JoinCount(line, facts.SpeedCount[speed], 4);
  }
}

}  // namespace

void FormatStatisticsBlock(const ReportFacts& facts, StatisticsBlock& block) {
  ShortText& one = block.Line[0];
  StoreText(one, "");
  JoinSpeeds(one, facts, 0);
  JoinText(one, " " CALLBAR_BAR "Number of Calls: ");
  JoinCount(one, facts.CallsShown, 4);
  JoinText(one, " " CALLBAR_BAR);

  ShortText& two = block.Line[1];
  StoreText(two, "");
  JoinSpeeds(two, facts, kSpeedsPerLine);
  JoinText(two, " " CALLBAR_BAR " Days in report: ");
  JoinRightAligned(two, facts.DaysText, 4);
  JoinText(two, " " CALLBAR_BAR);

  ShortText& three = block.Line[2];
  StoreText(three, CALLBAR_BAR " Error Correction Connects: ");
  JoinCount(three, facts.EcCount, 7);
  JoinText(three, "     " CALLBAR_BAR " Reports Generated From: ");
  JoinText(three, facts.FirstDateText);
  JoinText(three, " " CALLBAR_BAR);

  ShortText& four = block.Line[3];
  StoreText(four, CALLBAR_BAR " ANSI Graphics Selected By: ");
  JoinCount(four, facts.AnsiCount, 7);
  JoinText(four, "     " CALLBAR_BAR "                     To: ");
  JoinText(four, facts.LastDateText);
  JoinText(four, " " CALLBAR_BAR);
}
