// ReportFacts: what the report and every output show of the counts, worked out
// once after the pass, so that each output only formats it.
#pragma once

#include <cstdint>
#include <string_view>

#include "calllog/call_tally.h"
#include "calllog/record_rules.h"
#include "util/calendar.h"
#include "util/short_text.h"

struct ReportFacts {
  // DaysText points into the record itself: it is filled in place and never copied.
  ReportFacts() = default;
  ReportFacts(const ReportFacts&) = delete;
  ReportFacts& operator=(const ReportFacts&) = delete;

  // The counters as the pass left them.
  std::int32_t HourCount[24];
  std::int32_t SpeedCount[kSpeedCount];  // one for each row of kSpeedRules
  std::int32_t EcCount;
  std::int32_t AnsiCount;
  std::int32_t CountedCalls;
  std::int32_t FirstCaller;
  std::int32_t LastCaller;

  bool Counted;  // at least one call was counted
  // Number of Calls: all nodes the span of caller numbers, both ends counted; one
  // node the calls counted; 0 when none was counted. Wraps around in 32 bits, as
  // the counters do.
  std::int32_t CallsShown;
  // Days in report: the day numbers' span, both ends counted; 0 when no call was
  // counted.
  double DaysShown;
  // DaysShown as the report writes it, without its padding; DaysIsNumber when that
  // text is a whole number (digits, a "-" in front when negative), not an infinity
  // or "nan".
  std::string_view DaysText;
  bool DaysIsNumber;

  // The first and last counted call's dates as the report writes them (MM-DD-CCYY):
  // the tally's texts, valid while the tally lives and is unchanged. Where the text
  // is a date the calendar has, also as that day and as CCYY-MM-DD.
  std::string_view FirstDateText;
  std::string_view LastDateText;
  bool FirstDateKnown;
  bool LastDateKnown;
  CivilDay FirstDate;  // 0 when not known
  CivilDay LastDate;
  char FirstDateIso[11];  // "" when not known
  char LastDateIso[11];

  // The first hour with the most calls, and that count; hour 0 with 0 calls when
  // none was counted.
  int BusiestHour;
  std::int32_t BusiestCount;

  ShortText DaysChars;  // where DaysText is kept
};

/// The first hour with the most calls among `hours`, and that count; hour 0 with
/// 0 calls when no hour has a call.
struct BusiestHour {
  int hour;
  std::int32_t count;
};
BusiestHour BusiestHourOf(const std::int32_t (&hours)[24]);

/// Fills `facts` with the facts of `tally`, the tally of a run in all-nodes mode
/// when `all_nodes`; `facts` reads the tally's date texts, so the tally outlives it.
void MakeReportFacts(const CallTally& tally, bool all_nodes, ReportFacts& facts);
