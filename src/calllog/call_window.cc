/*
 * Intersects a date window with each month of the hundred two-digit years, filling the table even
 * when the window is not limited.
 */
#include "calllog/call_window.h"

#include <cstdint>

#include "calllog/call_lines.h"

void MakeCallWindow(const DateWindow& dates, CallWindow& window) {
  window.limited = dates.limited;
  for (int two_digits = 0; two_digits < 100; ++two_digits) {
    const int year = YearOfTwoDigits(two_digits);
    for (int month = 1; month <= 12; ++month) {
      const int length = DaysInMonth(year, month);
      // Days of the month counted from 1; the window's ends may lie far from it.
      const std::int64_t before = CivilDayOf(year, month, 1) - 1;
      const std::int64_t first = std::int64_t{dates.first} - before;
      const std::int64_t last = std::int64_t{dates.last} - before;
      CallWindow::Days& days = window.days[two_digits][month - 1];
      days = {};
      // A month outside the window keeps 1 to 0, which no day satisfies.
      if (first > length || last < 1) continue;
      // Clamped before narrowing: for 1999-12-30 to 2000-03-01, December 1999 has 30 and 92,
      // stored as 30 and 31.
      days.first = static_cast<std::uint8_t>(first < 1 ? 1 : first);
      days.last = static_cast<std::uint8_t>(last > length ? length : last);
    }
  }
}
