// The window of dates a counted call must fall in: the date its detail line
// gives, read as a day of the calendar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "calllog/record_rules.h"
#include "calllog/scan/calendar_words.h"
#include "calllog/scan/eight_bytes.h"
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

/// True when a call whose date piece (what follows " on " in its detail line, as
/// CutCallDate reads it) is `piece` counts: always when the window is not
/// limited, else when the piece's first eight characters are MM-DD-YY, two
/// decimal digits each, of a day inside the window. The two separators are not
/// looked at, as the day number does not look at them.
inline bool CallInWindow(const CallWindow& window, std::string_view piece) {
  if (!window.limited) return true;
  if (piece.size() < kDatePieceSize) return false;
  const PieceNumbers numbers = NumbersOfDatePiece(LoadEightBytes(piece.data()));
  const unsigned month = numbers.month - 1;  // months 1 to 12 become 0 to 11
  if (!numbers.digits || month > 11) return false;
  const CallWindow::Days days = window.days[numbers.year][month];
  return numbers.day >= days.first && numbers.day <= days.last;
}
