/*
 * Checks MakeReportFacts, which turns a finished CallTally into the values a report shows. Every
 * test walks a table of cases: it starts from a fresh tally, overwrites only the fields under
 * test, and compares the resulting ReportFacts. Covered are the parsing of the first and last
 * dates, the text of the day count, and the choice of the busiest hour.
 */
#include "calllog/report_facts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <utility>

namespace {

// FirstRecord must be cleared after ResetTally: a tally still waiting for its first record reports
// 0 days whatever its day fields hold.
CallTally CountedTally() {
  CallTally tally;
  ResetTally(tally);
  tally.FirstRecord = false;
  tally.CountedCalls = 1;
  return tally;
}

// 1900 divides by 100 but not by 400, so it has no February 29, while 1996 has one.
TEST(MakeReportFactsTest, DatesAsDaysOfTheCalendar) {
  struct Case {
    const char* text;
    const char* iso;  // null: no date of the calendar
  } const cases[] = {
      {"01-01-1994", "1994-01-01"}, {"12-31-1999", "1999-12-31"}, {"02-29-1996", "1996-02-29"},
      {"02-29-1900", nullptr},      {"00-10-1994", nullptr},      {"01-00-1994", nullptr},
      {"01-01-0000", nullptr},      {"01/01/1994", nullptr},      {"01-01-199", nullptr},
      {"01-01-19941", nullptr},     {" 1-01-1994", nullptr},      {"", nullptr},
  };
  for (const Case& c : cases) {
    CallTally tally = CountedTally();
    StoreText(tally.FirstDate, c.text);
    StoreText(tally.LastDate, c.text);
    ReportFacts facts;
    MakeReportFacts(tally, true, facts);
    // Stays 0 for a rejected date, which is also the day number the facts must then carry.
    CivilDay day = 0;
    if (c.iso != nullptr) {
      ASSERT_TRUE(ParseIsoDate(c.iso, day)) << c.iso;
    }
    EXPECT_EQ(facts.FirstDateKnown, c.iso != nullptr) << c.text;
    EXPECT_EQ(facts.LastDateKnown, c.iso != nullptr) << c.text;
    EXPECT_EQ(facts.FirstDate, day) << c.text;
    EXPECT_EQ(facts.LastDate, day) << c.text;
    EXPECT_STREQ(facts.FirstDateIso, c.iso != nullptr ? c.iso : "") << c.text;
    EXPECT_STREQ(facts.LastDateIso, c.iso != nullptr ? c.iso : "") << c.text;
    // The text is kept as stored even when it names no date.
    EXPECT_EQ(facts.FirstDateText, c.text);
    EXPECT_EQ(facts.LastDateText, c.text);
  }
}

TEST(MakeReportFactsTest, DaysAsTheReportWritesThemAndWhetherANumber) {
  // Both end days count: 130 - 100 + 1 = 31, and reversed 100 - 130 + 1 = -29. At 1e20 the added 1
  // is lost to double rounding.
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  struct Case {
    bool counted;
    double first_day, last_day;
    const char* text;  // null: whatever the C library writes for "nan"
    bool number;
  } const cases[] = {
      {false, 100, 130, "0", true},
      {true, 100, 130, "31", true},
      {true, 130, 100, "-29", true},
      {true, 0, 1e20, "100000000000000000000", true},
      {true, 0, kInfinity, "inf", false},
      {true, kInfinity, 0, "-inf", false},
      {true, kInfinity, kInfinity, nullptr, false},
  };
  for (const Case& c : cases) {
    CallTally tally = CountedTally();
    tally.FirstRecord = !c.counted;
    tally.FirstDay = c.first_day;
    tally.LastDay = c.last_day;
    ReportFacts facts;
    MakeReportFacts(tally, true, facts);
    // Infinity minus infinity is NaN, whose printed sign and spelling vary between C libraries, so
    // only DaysIsNumber is checked.
    if (c.text != nullptr) {
      EXPECT_EQ(facts.DaysText, c.text);
    }
    EXPECT_EQ(facts.DaysIsNumber, c.number) << facts.DaysText;
  }
}

TEST(MakeReportFactsTest, BusiestHourIsTheFirstWithTheMostCalls) {
  struct Case {
    std::initializer_list<std::pair<int, std::int32_t>> counts;
    int hour;
    std::int32_t count;
  } const cases[] = {
      {{}, 0, 0},
      {{{23, 1}}, 23, 1},
      {{{3, 7}, {9, 7}, {20, 6}}, 3, 7},
      {{{0, 5}, {12, 2147483647}}, 12, 2147483647},
  };
  for (const Case& c : cases) {
    CallTally tally = CountedTally();
    // Hours not listed keep their reset count. With 7 calls at both 3 and 9, the earlier hour must
    // win.
    for (auto [hour, count] : c.counts) tally.HourCount[hour] = count;
    ReportFacts facts;
    MakeReportFacts(tally, true, facts);
    EXPECT_EQ(facts.BusiestHour, c.hour);
    EXPECT_EQ(facts.BusiestCount, c.count);
  }
}

}  // namespace
