// CallTally: what the caller-log pass counts.
#pragma once

#include <cstdint>

#include "calllog/record_rules.h"
#include "util/calendar.h"
#include "util/short_text.h"

struct CallTally {
  std::int32_t HourCount[24];
  std::int32_t SpeedCount[kSpeedCount];  // one for each row of kSpeedRules
  std::int32_t EcCount;
  std::int32_t AnsiCount;
  std::int32_t FirstCaller;  // all nodes: caller number of the first record
  std::int32_t LastCaller;   // all nodes: of the latest record; one node: records counted
  ShortText FirstDate;       // MM-DD-CCYY of the first counted call
  ShortText LastDate;
  double FirstDay;  // DayNumber of FirstDate
  double LastDay;
  bool FirstRecord;  // true until the first call has been counted
  // The first counted call whose date is a calendar day, and that day; the order
  // of several logs is judged by it.
  bool FirstDated;
  CivilDay FirstDatedDay;
  // Every call counted, whatever its caller number: the report's Number of Calls
  // is a span of caller numbers in all-nodes mode.
  std::int32_t CountedCalls;
};

/// Every field at its start value: counters 0, dates empty, FirstRecord true.
void ResetTally(CallTally& tally);
