#include "calllog/report_facts.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "util/number_formatting.h"
#include "util/number_parsing.h"

namespace {

// One node: LastCaller is the number of calls counted, FirstCaller stays 0.
std::int32_t CallsShownOf(const CallTally& tally, bool all_nodes) {
  if (tally.FirstRecord) return 0;
  std::uint32_t span =
      static_cast<std::uint32_t>(tally.LastCaller) - static_cast<std::uint32_t>(tally.FirstCaller);
  if (all_nodes) span += 1;
  return static_cast<std::int32_t>(span);
}

/// The day of a counted call's date text into `day`, and that day as CCYY-MM-DD
/// into `iso`; false, `day` 0 and `iso` empty, when no call was counted or the
/// text is no date of the calendar.
bool DayOfDateText(bool counted, std::string_view text, CivilDay& day, char (&iso)[11]) {
  day = 0;
  iso[0] = '\0';
  if (!counted || !ParseReportDate(text, day)) return false;
  FormatIsoDate(day, iso);
  return true;
}

/// A whole number: digits, with a "-" in front when negative.
bool IsWholeNumber(std::string_view text) {
  bool number = !text.empty();
  for (std::size_t at = 0; at < text.size(); ++at) {
    number = number && (IsDecimalDigit(text[at]) || (at == 0 && text[at] == '-'));
  }
  return number;
}

}  // namespace

void MakeReportFacts(const CallTally& tally, bool all_nodes, ReportFacts& facts) {
  std::copy(std::begin(tally.HourCount), std::end(tally.HourCount), facts.HourCount);
  std::copy(std::begin(tally.SpeedCount), std::end(tally.SpeedCount), facts.SpeedCount);
  facts.EcCount = tally.EcCount;
  facts.AnsiCount = tally.AnsiCount;
  facts.CountedCalls = tally.CountedCalls;
  facts.FirstCaller = tally.FirstCaller;
  facts.LastCaller = tally.LastCaller;

  facts.Counted = !tally.FirstRecord;
  facts.CallsShown = CallsShownOf(tally, all_nodes);
  facts.DaysShown = facts.Counted ? tally.LastDay - tally.FirstDay + 1 : 0;
  facts.DaysChars = FormatReal(facts.DaysShown, 0, 0);
  facts.DaysText = TextView(facts.DaysChars);
  facts.DaysIsNumber = IsWholeNumber(facts.DaysText);

  facts.FirstDateText = TextView(tally.FirstDate);
  facts.LastDateText = TextView(tally.LastDate);
  facts.FirstDateKnown =
      DayOfDateText(facts.Counted, facts.FirstDateText, facts.FirstDate, facts.FirstDateIso);
  facts.LastDateKnown =
      DayOfDateText(facts.Counted, facts.LastDateText, facts.LastDate, facts.LastDateIso);

  const BusiestHour busiest = BusiestHourOf(tally.HourCount);
  facts.BusiestHour = busiest.hour;
  facts.BusiestCount = busiest.count;
}

BusiestHour BusiestHourOf(const std::int32_t (&hours)[24]) {
  // The first hour that beats every hour before it, from 0 calls on.
  BusiestHour busiest{0, 0};
  for (int hour = 0; hour < 24; ++hour) {
    if (hours[hour] > busiest.count) busiest = {hour, hours[hour]};
  }
  return busiest;
}
