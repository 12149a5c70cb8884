// The dates of the option values and of the report, read by the standard
// library's calendar as a yardstick for the program's own: YYYY-MM-DD and
// MM-DD-YYYY, years 0001 to 9999, and the day of a run picked from three bytes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "util/calendar.h"

/// The days from 0001-01-01 to 9999-12-31, the days a run's clock can name.
inline constexpr CivilDay kFirstDay = -719162;
inline constexpr std::uint32_t kDayCount = 3652059;

/// One of the days a run's clock can name, picked by three bytes.
inline CivilDay DayOfPick(const std::uint8_t* pick) {
  const std::uint32_t value =
      pick[0] | (std::uint32_t{pick[1]} << 8) | (std::uint32_t{pick[2]} << 16);
  return kFirstDay + static_cast<CivilDay>(value % kDayCount);
}

/// The CivilDay of a date of the standard library's calendar.
inline CivilDay DayOf(std::chrono::year_month_day date) {
  return static_cast<CivilDay>(std::chrono::sys_days(date).time_since_epoch().count());
}

inline std::chrono::year_month_day DateOf(int year, int month, int day) {
  return {std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
          std::chrono::day{static_cast<unsigned>(day)}};
}

/// The value of the decimal digits of `text` from `at`, `count` of them, or -1.
inline int Digits(std::string_view text, std::size_t at, std::size_t count) {
  if (text.size() < at + count) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

/// A date of the calendar in the year 0001 to 9999; false for any other.
inline bool ModelDate(int year, int month, int day, CivilDay& civil) {
  if (year < 1 || month < 0 || day < 0) return false;
  const std::chrono::year_month_day date = DateOf(year, month, day);
  if (!date.ok()) return false;
  civil = DayOf(date);
  return true;
}

/// YYYY-MM-DD, exactly ten characters.
inline bool ModelIsoDate(std::string_view text, CivilDay& day) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  return ModelDate(Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2), day);
}

/// MM-DD-YYYY, exactly ten characters.
inline bool ModelReportDate(std::string_view text, CivilDay& day) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return false;
  return ModelDate(Digits(text, 6, 4), Digits(text, 0, 2), Digits(text, 3, 2), day);
}
