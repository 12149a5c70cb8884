// The four lines of totals: speeds, calls, days, error correction, ANSI and dates.
#include "report/statistics_block.h"

#include <cstdint>
#include <string_view>

#include "util/conversions.h"

namespace {

// │ is byte 179 in every piece below.
#define CALLBAR_BAR "\xB3"  // │

void JoinCount(ShortText& line, std::int32_t value, int width) {
  ShortText number = FormatInteger(value, width);
  JoinText(line, TextView(number));
}

}  // namespace

// One node: LastCaller is the number of calls counted, FirstCaller stays 0.
std::int32_t CallsShown(const CallTally& tally, bool all_nodes) {
  std::uint32_t span =
      static_cast<std::uint32_t>(tally.LastCaller) - static_cast<std::uint32_t>(tally.FirstCaller);
  if (all_nodes) span += 1;
  return static_cast<std::int32_t>(span);
}

double DaysShown(const CallTally& tally) { return tally.LastDay - tally.FirstDay + 1; }

// The block lays out the eight speeds of the report, LOCAL to 16800, each by its
// name under the text of its token. A token the record rules add for another
// output is counted in a row of its own behind these and shifts nothing here.
static_assert(kLocal == 0 && k300 == 1 && k1200 == 2 && k2400 == 3 && k4800 == 4 && k9600 == 5 &&
                  k14400 == 6 && k16800 == 7 && kSpeedCount >= 8,
              "the report shows exactly the first eight speed rows of the record rules");
static_assert(kSpeedTokens[kLocal] == "LOCAL" && kSpeedTokens[k300] == "300" &&
                  kSpeedTokens[k1200] == "1200" && kSpeedTokens[k2400] == "2400" &&
                  kSpeedTokens[k4800] == "4800" && kSpeedTokens[k9600] == "9600" &&
                  kSpeedTokens[k14400] == "14400" && kSpeedTokens[k16800] == "16800",
              "each speed the report shows is counted by the token its label names");

void FormatStatisticsBlock(const CallTally& tally, bool all_nodes, StatisticsBlock& block) {
  ShortText& one = block.Line[0];
  StoreText(one, CALLBAR_BAR " Local: ");
  JoinCount(one, tally.SpeedCount[kLocal], 4);
  JoinText(one, " " CALLBAR_BAR "  300: ");
  JoinCount(one, tally.SpeedCount[k300], 4);
  JoinText(one, " " CALLBAR_BAR "  1200: ");
  JoinCount(one, tally.SpeedCount[k1200], 4);
  JoinText(one, " " CALLBAR_BAR "  2400: ");
  JoinCount(one, tally.SpeedCount[k2400], 4);
  JoinText(one, " " CALLBAR_BAR "Number of Calls: ");
  JoinCount(one, CallsShown(tally, all_nodes), 4);
  JoinText(one, " " CALLBAR_BAR);

  ShortText& two = block.Line[1];
  StoreText(two, CALLBAR_BAR "  4800: ");
  JoinCount(two, tally.SpeedCount[k4800], 4);
  JoinText(two, " " CALLBAR_BAR " 9600: ");
  JoinCount(two, tally.SpeedCount[k9600], 4);
  JoinText(two, " " CALLBAR_BAR " 14400: ");
  JoinCount(two, tally.SpeedCount[k14400], 4);
  JoinText(two, " " CALLBAR_BAR " 16800: ");
  JoinCount(two, tally.SpeedCount[k16800], 4);
  JoinText(two, " " CALLBAR_BAR " Days in report: ");
  ShortText days = FormatReal(DaysShown(tally), 4, 0);
  JoinText(two, TextView(days));
  JoinText(two, " " CALLBAR_BAR);

  ShortText& three = block.Line[2];
  StoreText(three, CALLBAR_BAR " Error Correction Connects: ");
  JoinCount(three, tally.EcCount, 7);
  JoinText(three, "     " CALLBAR_BAR " Reports Generated From: ");
  JoinText(three, TextView(tally.FirstDate));
  JoinText(three, " " CALLBAR_BAR);

  ShortText& four = block.Line[3];
  StoreText(four, CALLBAR_BAR " ANSI Graphics Selected By: ");
  JoinCount(four, tally.AnsiCount, 7);
  JoinText(four, "     " CALLBAR_BAR "                     To: ");
  JoinText(four, TextView(tally.LastDate));
  JoinText(four, " " CALLBAR_BAR);
}
