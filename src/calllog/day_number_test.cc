#include "calllog/day_number.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct DayCase {
  std::string_view date;
  double day;
};

// Julian Day Numbers of dates read in the Julian calendar, and what the pieces
// that are not numbers give.
constexpr DayCase kDayCases[] = {
    {"01-01-1900", 2415033},
    {"02-28-1900", 2415091},
    {"02-29-1900", 2415092},  // every fourth year leaps, 1900 too
    {"03-01-1900", 2415093},
    {"12-31-1900", 2415398},
    {"01-01-1901", 2415399},
    {"01-01-1970", 2440601},
    {"03-15-1994", 2449440},
    {"02-29-1996", 2450156},
    {"03-01-1996", 2450157},
    {"12-31-1999", 2451557},
    {"01-01-2000", 2451558},
    {"01-01-2026", 2461055},
    {"02-29-2068", 2476454},
    {"03-01-2068", 2476455},
    {"02-30-1994", 2449427},  // runs on into March: 03-02-1994
    {"03-02-1994", 2449427},
    {"13-01-1994", 2449732},  // runs on into January of the next year
    {"01-01-1995", 2449732},
    {"00-01-1995", 2449701},  // month 0 is December before
    {"12-01-1994", 2449701},
    {"", 1721027},
    {"ab-cd-efgh", 1721027},
    {"19", 1721604},
    {" 3-15-1994", 2449440},
    {"3-15-1994", 2084085},
    {"03-15-1994 and more", 2449440},
};

TEST(DayNumberTest, GivesTheDayNumberOfEachDate) {
  for (const DayCase& c : kDayCases) {
    EXPECT_EQ(DayNumber(c.date), c.day) << "date \"" << c.date << "\"";
  }
}

TEST(DayNumberTest, SpansCountTheDaysBetween) {
  EXPECT_EQ(DayNumber("03-01-1900") - DayNumber("02-28-1900"), 2);
  EXPECT_EQ(DayNumber("01-01-1901") - DayNumber("12-31-1900"), 1);
  EXPECT_EQ(DayNumber("12-31-1999") - DayNumber("01-01-1900"), 36524);
  EXPECT_EQ(DayNumber("01-01-2000") - DayNumber("12-31-1999"), 1);
  EXPECT_EQ(DayNumber("01-01-2000") - DayNumber("12-31-1999") + 1, 2);  // across New Year 2000
}

TEST(DayNumberTest, EveryRealDateOfTheCenturyIsOneDayAfterThePrevious) {
  // Walks 1900..2099 day by day; the leap years are every fourth one.
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  double previous = DayNumber("12-31-1899");
  for (int year = 1900; year <= 2099; ++year) {
    for (int month = 1; month <= 12; ++month) {
      int days = kMonthDays[month - 1] + (month == 2 && year % 4 == 0 ? 1 : 0);
      for (int day = 1; day <= days; ++day) {
        char date[11];
        date[0] = static_cast<char>('0' + month / 10);
        date[1] = static_cast<char>('0' + month % 10);
        date[2] = '-';
        date[3] = static_cast<char>('0' + day / 10);
        date[4] = static_cast<char>('0' + day % 10);
        date[5] = '-';
        date[6] = static_cast<char>('0' + year / 1000);
        date[7] = static_cast<char>('0' + year / 100 % 10);
        date[8] = static_cast<char>('0' + year / 10 % 10);
        date[9] = static_cast<char>('0' + year % 10);
        double number = DayNumber(std::string_view(date, 10));
        ASSERT_EQ(number, previous + 1) << std::string_view(date, 10);
        previous = number;
      }
    }
  }
}

}  // namespace
