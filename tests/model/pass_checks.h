// For the tests of the caller-log pass: the settings of a run for one node or all,
// the tally of a log held in memory, and two tallies compared field by field, a
// failure naming the field.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>

#include "calllog/call_tally.h"
#include "calllog/call_window.h"
#include "calllog/read_caller_log.h"
#include "model/memory_text.h"
#include "settings/run_settings.h"
#include "util/short_text.h"

/// The settings of a run counting `node` ("" for every node).
inline RunSettings SettingsFor(std::string_view node) {
  RunSettings settings;
  StoreText(settings.NodeText, node);
  settings.AllNodes = node.empty();
  settings.NodeNumber = node.empty() ? 0 : 1;
  return settings;
}

inline void ExpectSameTally(const CallTally& got, const CallTally& want) {
  for (int hour = 0; hour < 24; ++hour) {
    EXPECT_EQ(got.HourCount[hour], want.HourCount[hour]) << "hour " << hour;
  }
  for (int speed = 0; speed < kSpeedCount; ++speed) {
    EXPECT_EQ(got.SpeedCount[speed], want.SpeedCount[speed]) << "speed entry " << speed;
  }
  EXPECT_EQ(got.EcCount, want.EcCount);
  EXPECT_EQ(got.AnsiCount, want.AnsiCount);
  EXPECT_EQ(got.FirstCaller, want.FirstCaller);
  EXPECT_EQ(got.LastCaller, want.LastCaller);
  EXPECT_EQ(TextView(got.FirstDate), TextView(want.FirstDate));
  EXPECT_EQ(TextView(got.LastDate), TextView(want.LastDate));
  EXPECT_EQ(got.FirstDay, want.FirstDay);
  EXPECT_EQ(got.LastDay, want.LastDay);
  EXPECT_EQ(got.FirstRecord, want.FirstRecord);
  EXPECT_EQ(got.CountedCalls, want.CountedCalls);
}

/// The tally of `log` read in memory through a buffer of `capacity` bytes,
/// counting the calls inside `window`.
inline CallTally TallyOf(std::string_view log, const RunSettings& settings,
                         const CallWindow& window = kEveryCall, std::size_t capacity = 4096) {
  MemoryText text(log, capacity);
  CallTally tally;
  ResetTally(tally);
  ReadCallerLog(text.reader, settings, tally, window);
  return tally;
}
