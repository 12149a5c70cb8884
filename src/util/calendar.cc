/*
 * Converts between calendar dates and day counts from 1970-01-01, and reads and writes dates as
 * ten-character text. Both readers check the shape, then the digits, then the calendar, and only
 * then convert and store. Formatting a day count goes through the year-month-day form, while
 * NextDate steps a date without converting it.
 */
#include "util/calendar.h"

#include "util/number_parsing.h"
#include "util/short_text.h"

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

/// The last `kWidth` decimal digits of `value` (0 or more) into `text`, with zeros in front.
template <int kWidth>
void PutDigits(char* text, int value) {
  // Fills from the right, so 7 at width 2 gives "07"; digits beyond the width are dropped.
  for (int place = kWidth - 1; place >= 0; --place, value /= 10) {
    text[place] = static_cast<char>('0' + value % 10);
  }
}

}  // namespace

int DaysInMonth(int year, int month) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsCalendarDate(int year, int month, int day) {
  // The month is tested first because DaysInMonth indexes its table with it.
  return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

// Days are counted in eras of 400 years (146097 days), which repeat exactly; the
// year is taken to begin in March, so that the leap day ends it.
CivilDay CivilDayOf(int year, int month, int day) {
  const int y = year - (month <= 2 ? 1 : 0);
  // Division truncates toward zero, so 399 is taken off first to round down: y = -1 gives era -1
  // and year_of_era 399.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int year_of_era = y - era * 400;
  // Counts months from March = 0; (153 * m + 2) / 5 is the days before month m: 31 for April, 61
  // for May.
  const int day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

YearMonthDay DateOfCivilDay(CivilDay day) {
  const int z = day + 719468;
  const int era = (z >= 0 ? z : z - 146096) / 146097;
  const int day_of_era = z - era * 146097;
  // Leap days are taken out before dividing by 365: day 1460, a leap day, becomes 1459 and stays
  // in year 3.
  const int year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Inverts the month formula: day 30 gives 0 (March), day 31 gives 1 (April).
  const int shifted_month = (5 * day_of_year + 2) / 153;
  const int month = shifted_month + (shifted_month < 10 ? 3 : -9);
  return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month,
          day_of_year - (153 * shifted_month + 2) / 5 + 1};
}

bool ParseIsoDate(std::string_view text, CivilDay& day) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  const int year = DigitsValue(text, 4);
  const int month = DigitsValue(CharsFrom(text, 5), 2);
  const int day_of_month = DigitsValue(CharsFrom(text, 8), 2);
  // DigitsValue gives -1 for a non-digit; year 0000 is refused here too.
  if (year < 1 || month < 0 || day_of_month < 0) return false;
  if (!IsCalendarDate(year, month, day_of_month)) return false;
  day = CivilDayOf(year, month, day_of_month);
  return true;
}

bool ParseReportDate(std::string_view text, CivilDay& day) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return false;
  const int month = DigitsValue(text, 2);
  const int day_of_month = DigitsValue(CharsFrom(text, 3), 2);
  const int year = DigitsValue(CharsFrom(text, 6), 4);
  if (year < 1 || month < 0 || day_of_month < 0) return false;
  if (!IsCalendarDate(year, month, day_of_month)) return false;
  day = CivilDayOf(year, month, day_of_month);
  return true;
}

int FormatIsoDate(CivilDay day, char* text) { return FormatIsoDateOf(DateOfCivilDay(day), text); }

int FormatIsoDateOf(YearMonthDay date, char* text) {
  PutDigits<4>(text, date.year);
  text[4] = '-';
  PutDigits<2>(text + 5, date.month);
  text[7] = '-';
  PutDigits<2>(text + 8, date.day);
  text[10] = '\0';
  return 10;
}

YearMonthDay NextDate(YearMonthDay date) {
  if (date.day < DaysInMonth(date.year, date.month)) return {date.year, date.month, date.day + 1};
  if (date.month < 12) return {date.year, date.month + 1, 1};
  return {date.year + 1, 1, 1};
}
