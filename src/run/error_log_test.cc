/*
 * Compares whole stamps for fixed dates, then only their length for weekdays 0 (Sunday) to 6
 * (Saturday). The dates are passed in, so no clock is read and the day of the test run does not
 * matter.
 */
#include "run/error_log.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

struct StampCase {
  CalendarDate date;
  const char* stamp;
};

// Day names are padded on the left to eight characters: "SUNDAY" gets two spaces, while
// "WEDNESDAY" has nine and is not cut.
TEST(FormatStampTest, EveryWeekdayAndEveryDigitCount) {
  // clang-format off
  const StampCase cases[] = {
      {{1994, 3, 6, 0},   "  SUNDAY 03-06-1994"},
      {{1994, 3, 7, 1},   "  MONDAY 03-07-1994"},
      {{1994, 3, 8, 2},   " TUESDAY 03-08-1994"},
      {{1994, 3, 9, 3},   "WEDNESDAY 03-09-1994"},
      {{1994, 3, 10, 4},  "THURSDAY 03-10-1994"},
      {{1994, 3, 11, 5},  "  FRIDAY 03-11-1994"},
      {{1994, 3, 12, 6},  "SATURDAY 03-12-1994"},
      {{1994, 12, 25, 0}, "  SUNDAY 12-25-1994"},
      {{2024, 10, 1, 2},  " TUESDAY 10-01-2024"},
      {{2024, 1, 31, 3},  "WEDNESDAY 01-31-2024"},
      {{2000, 9, 9, 6},   "SATURDAY 09-09-2000"},
  };
  // clang-format on
  for (const StampCase& c : cases) {
    ShortText stamp = FormatStamp(c.date);
    EXPECT_EQ(std::string(TextView(stamp)), c.stamp)
        << c.date.year << "-" << c.date.month << "-" << c.date.day << " day " << c.date.weekday;
  }
}

TEST(FormatStampTest, NineteenCharactersAndTwentyOnWednesday) {
  for (int weekday = 0; weekday < 7; ++weekday) {
    // This date is a Wednesday, yet just weekday 3 may give 20: the name must come from the field.
    ShortText stamp = FormatStamp({2023, 11, 15, weekday});
    EXPECT_EQ(stamp.length, weekday == 3 ? 20 : 19) << "day " << weekday;
  }
}

}  // namespace
