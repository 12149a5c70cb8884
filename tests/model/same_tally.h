// Two tallies compared field by field, for the tests that hold one pass against
// another: a failure names the field.
#pragma once

#include <gtest/gtest.h>

#include "calllog/call_tally.h"
#include "util/short_text.h"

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
}
