#include "run/error_log.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

struct StampCase {
  CalendarDate date;
  const char* stamp;
};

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
    ShortText stamp = FormatStamp({2023, 11, 15, weekday});
    EXPECT_EQ(stamp.length, weekday == 3 ? 20 : 19) << "day " << weekday;
  }
}

struct ShownCase {
  const char* name;
  std::string_view bytes;
  std::string_view shown;
};

TEST(ShowSafelyTest, NothingThatSteersATerminalIsShown) {
  const ShownCase cases[] = {
      {"a plain path", "/srv/bbs/CALLERS.LOG: Permission denied",
       "/srv/bbs/CALLERS.LOG: Permission denied"},
      {"control bytes and DEL", "a\x1B[2Jb\rc\nd\x7F", "a?[2Jb?c?d?"},
      {"UTF-8 stays", "/srv/caf\xC3\xA9/\xC5\x9B", "/srv/caf\xC3\xA9/\xC5\x9B"},
      {"a C1 control in UTF-8 is one ?",
       "a\xC2\x9B"
       "1m\xC2\x85",
       "a?1m?"},
      {"a C2 lead of a printable character", "\xC2\xA0", "\xC2\xA0"},
      {"a C2 lead at the end", "a\xC2", "a\xC2"},
  };
  for (const ShownCase& c : cases) {
    char shown[64];
    const std::size_t length = ShowSafely(c.bytes, shown, sizeof shown);
    EXPECT_EQ(std::string_view(shown, length), c.shown) << c.name;
  }
  char small[4];
  EXPECT_EQ(ShowSafely("abcdefgh", small, sizeof small), 4u) << "cut at the room given";
}

}  // namespace
