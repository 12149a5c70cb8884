// The date service, on the host's local clock.
#include "platform/clock.h"

#include <time.h>

CalendarDate TodayDate() {
  const time_t now = time(nullptr);
  struct tm local = {};
  if (localtime_r(&now, &local) == nullptr) gmtime_r(&now, &local);
  return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
}
