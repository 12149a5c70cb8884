// Dates of the Gregorian calendar as counts of days: a date becomes one number,
// so that "between two dates" is two comparisons and "the N days that end on a
// date" a subtraction.
#pragma once

#include <cstdint>
#include <string_view>

/// A day of the proleptic Gregorian calendar as the number of days since
/// 1970-01-01 (negative before it).
using CivilDay = std::int32_t;

/// The days of `month` (1 to 12) of `year`.
int DaysInMonth(int year, int month);

/// True when `year`-`month`-`day` is a date of the calendar (1 <= month <= 12, the
/// day within the month, leap years by the Gregorian rule).
bool IsCalendarDate(int year, int month, int day);

/// The CivilDay of a calendar date; the date must pass IsCalendarDate.
CivilDay CivilDayOf(int year, int month, int day);

/// The year, month and day of a CivilDay.
struct YearMonthDay {
  int year;
  int month;
  int day;
};
YearMonthDay DateOfCivilDay(CivilDay day);

/// Reads a date written YYYY-MM-DD (exactly ten characters, year 0001 to 9999);
/// false, `day` untouched, for anything else or a date the calendar lacks.
bool ParseIsoDate(std::string_view text, CivilDay& day);

/// Reads a date as the report writes it, MM-DD-YYYY, into `day`; false, `day`
/// untouched, for any other text or a day the calendar does not have.
bool ParseReportDate(std::string_view text, CivilDay& day);

/// The date as YYYY-MM-DD into `text` (at least 11 bytes, ends with a NUL), for a
/// year of 0001 to 9999; the number of characters written (10).
int FormatIsoDate(CivilDay day, char* text);

/// FormatIsoDate of a date given by its year, month and day.
int FormatIsoDateOf(YearMonthDay date, char* text);

/// The date of the day after `date`, a calendar date.
YearMonthDay NextDate(YearMonthDay date);

/// A span of days, both ends included; every day when not `limited`.
struct DateWindow {
  bool limited = false;
  CivilDay first = -2147483647 - 1;
  CivilDay last = 2147483647;
};

/// True when `day` lies inside `window`.
inline bool InDateWindow(const DateWindow& window, CivilDay day) {
  return day >= window.first && day <= window.last;
}
