// The date service, on the host's local clock.
#include "platform/clock.h"

#include <time.h>

CalendarDate TodayDate() {
  const time_t now = time(nullptr);
  struct tm local = {};
  if (localtime_r(&now, &local) == nullptr) gmtime_r(&now, &local);
  return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
}

std::int64_t LocalClockSeconds(int year, int month, int day, int hour, int minute) {
  struct tm local = {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_isdst = -1;  // the zone says whether summer time applies
  return static_cast<std::int64_t>(mktime(&local));
}

std::int64_t SecondsNow() { return static_cast<std::int64_t>(time(nullptr)); }
