/*
 * Formats the local date with a fixed table of English day names, so the locale has no influence.
 */
#include "support/expected_stamp.h"

#include <time.h>

#include <cstdio>

std::string ExpectedStamp() {
  // Indexed by tm_wday, where Sunday is 0. Names are padded to eight columns; WEDNESDAY takes
  // nine.
  static const char* const kNames[7] = {"  SUNDAY", "  MONDAY", " TUESDAY", "WEDNESDAY",
                                        "THURSDAY", "  FRIDAY", "SATURDAY"};
  time_t now = time(nullptr);
  tm local = {};
  localtime_r(&now, &local);
  char stamp[40];
  // tm_mon counts from 0 and tm_year from 1900: 2, 7 and 94 print as 03-07-1994.
  std::snprintf(stamp, sizeof stamp, "%s %02d-%02d-%d", kNames[local.tm_wday], local.tm_mon + 1,
                local.tm_mday, local.tm_year + 1900);
  return stamp;
}

std::string ErrorLine(std::string_view message) {
  return std::string(message) + ExpectedStamp() + "\r\n";
}
