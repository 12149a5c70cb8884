// The date service: today's date on the local clock.
#pragma once

struct CalendarDate {
  int year;     // four digits
  int month;    // 1 to 12
  int day;      // 1 to 31
  int weekday;  // 0 is Sunday
};

CalendarDate TodayDate();
