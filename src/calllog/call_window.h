// The window of dates a counted call must fall in: the date its detail line
// gives, read as a day of the calendar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "util/calendar.h"

/// A window of dates in the form the pass tests a call's date with: for each
/// two-digit year and month a call's date can name, the days of that month that
/// lie inside the window, so that a date costs a look-up and two comparisons.
struct CallWindow {
  bool limited = false;  // false: every call counts, and the days are not looked at
  struct Days {
    std::uint8_t first = 1;  // none when first > last
    std::uint8_t last = 0;
  };
  Days days[100][12] = {};  // by the year's two digits, then the month less 1
};

/// The window in which every call counts.
inline constexpr CallWindow kEveryCall{};

/// Makes `window` the form of `dates`: the years of the two-digit years are those
/// IsOfThisCentury gives, and only days of the calendar are let through.
void MakeCallWindow(const DateWindow& dates, CallWindow& window);

/// The number written by two decimal digits at `at` of `piece`, which holds
/// them, or a number above 99 when they are not both digits.
inline unsigned TwoDigitsAt(std::string_view piece, std::size_t at) {
  const unsigned tens = static_cast<unsigned char>(piece[at]) - unsigned{'0'};
  const unsigned ones = static_cast<unsigned char>(piece[at + 1]) - unsigned{'0'};
  return tens <= 9 && ones <= 9 ? tens * 10 + ones : 100;
}

/// True when a call whose date piece (what follows " on " in its detail line, as
/// CutCallDate reads it) is `piece` counts: always when the window is not
/// limited, else when the piece's first eight characters are MM-DD-YY, two
/// decimal digits each, of a day inside the window. The two separators are not
/// looked at, as the day number does not look at them.
inline bool CallInWindow(const CallWindow& window, std::string_view piece) {
  if (!window.limited) return true;
  if (piece.size() < 8) return false;
  const unsigned month = TwoDigitsAt(piece, 0) - 1;  // months 1 to 12 become 0 to 11
  const unsigned day = TwoDigitsAt(piece, 3);
  const unsigned year = TwoDigitsAt(piece, 6);
  if (month > 11 || year > 99) return false;
  const CallWindow::Days days = window.days[year][month];
  return day >= days.first && day <= days.last;
}
