/*
 * Checks the conversions against fixed day numbers, then against a running count over a long
 * stretch of dates, and checks reading, writing and stepping against each other. The long loops
 * use ASSERT so that the first wrong day ends the test instead of flooding the output.
 */
#include "util/calendar.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CalendarTest, KnownDaysAndTheirDates) {
  struct Case {
    int year, month, day;
    CivilDay civil;
  };
  // 2000-02-29 is the last day of a 400-year era and 2000-03-01 the first of the next, so the pair
  // straddles the seam of the arithmetic.
  const Case cases[] = {{1970, 1, 1, 0},     {1969, 12, 31, -1},      {2000, 2, 29, 11016},
                        {2000, 3, 1, 11017}, {1994, 1, 1, 8766},      {1900, 3, 1, -25508},
                        {1, 1, 1, -719162},  {9999, 12, 31, 2932896}, {2026, 12, 24, 20811}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
    EXPECT_EQ(CivilDayOf(c.year, c.month, c.day), c.civil);
    const YearMonthDay back = DateOfCivilDay(c.civil);
    EXPECT_EQ(back.year, c.year);
    EXPECT_EQ(back.month, c.month);
    EXPECT_EQ(back.day, c.day);
  }
}

TEST(CalendarTest, EveryDayOfFourCenturiesGoesThereAndBack) {
  CivilDay expected = CivilDayOf(1899, 1, 1);
  // The span holds 2000, a leap year, and 1900, 2100, 2200 and 2300, which are not.
  for (int year = 1899; year <= 2300; ++year) {
    for (int month = 1; month <= 12; ++month) {
      // IsCalendarDate ends each month, so a wrong month length would put the running count out of
      // step.
      for (int day = 1; IsCalendarDate(year, month, day); ++day, ++expected) {
        ASSERT_EQ(CivilDayOf(year, month, day), expected) << year << "-" << month << "-" << day;
        const YearMonthDay back = DateOfCivilDay(expected);
        // Packs the date into one number, such as 20000229, so one assertion compares all three
        // fields.
        ASSERT_EQ(back.year * 10000 + back.month * 100 + back.day,
                  year * 10000 + month * 100 + day);
      }
    }
  }
}

TEST(CalendarTest, IsoDatesRead) {
  struct Case {
    const char* text;
    bool read;
  };
  // "+026-01-01" has the right length and dashes, so only the digit check can refuse it.
  const Case cases[] = {
      {"2026-12-24", true},   {"2000-02-29", true},   {"1900-02-29", false},
      {"2023-02-29", false},  {"2026-13-01", false},  {"2026-00-10", false},
      {"2026-04-31", false},  {"2026-04-00", false},  {"0000-01-01", false},
      {"2026-1-01", false},   {"2026-01-011", false}, {"2026/01/01", false},
      {" 2026-01-01", false}, {"+026-01-01", false},  {"", false},
      {"0001-01-01", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A marker value that shows whether a refused text left the output untouched.
    CivilDay day = 77;
    EXPECT_EQ(ParseIsoDate(c.text, day), c.read);
    if (!c.read) {
      EXPECT_EQ(day, 77);
    } else {
      char text[11];
      EXPECT_EQ(FormatIsoDate(day, text), 10);
      EXPECT_STREQ(text, c.text);
    }
  }
}

// The day after each day of four centuries (leap days and the year 2000's among
// them) is the calendar's next day, and its date is written as that day's.
TEST(CalendarTest, NextDateIsTheNextDay) {
  // The last day stepped from is 2299-12-31, so the final step crosses into 2300.
  for (CivilDay day = CivilDayOf(1899, 12, 31); day < CivilDayOf(2300, 1, 1); ++day) {
    const YearMonthDay next = NextDate(DateOfCivilDay(day));
    const YearMonthDay want = DateOfCivilDay(day + 1);
    ASSERT_TRUE(next.year == want.year && next.month == want.month && next.day == want.day) << day;
    char text[11], want_text[11];
    FormatIsoDateOf(next, text);
    FormatIsoDate(day + 1, want_text);
    ASSERT_STREQ(text, want_text);
  }
}

}  // namespace
