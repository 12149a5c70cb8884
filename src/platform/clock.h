// The date service: today's date on the local clock, and the seconds of the
// host's clock.
#pragma once

#include <cstdint>

struct CalendarDate {
  int year;     // four digits
  int month;    // 1 to 12
  int day;      // 1 to 31
  int weekday;  // 0 is Sunday
};

CalendarDate TodayDate();

/// The seconds since 1970-01-01 00:00 UTC of a date and time of the local clock,
/// as the host's time zone tells them.
std::int64_t LocalClockSeconds(int year, int month, int day, int hour, int minute);

/// The seconds since 1970-01-01 00:00 UTC now.
std::int64_t SecondsNow();
