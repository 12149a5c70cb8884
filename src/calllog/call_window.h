// The window of dates a counted call must fall in: the date its detail line
// gives, read as a day of the calendar.
#pragma once

#include <string_view>

#include "util/calendar.h"

/// True when the date piece of a detail line (what follows " on ", as CutCallDate
/// reads it) is a date of the calendar inside `window`: two digits each for the
/// month, the day and the year, the century as IsOfThisCentury tells it. The two
/// separators are not looked at, as the day number does not look at them.
bool CallDateInWindow(const DateWindow& window, std::string_view piece);

/// True when a call whose date piece is `piece` counts: every call when the
/// window is not limited, which costs one test.
inline bool CallInWindow(const DateWindow& window, std::string_view piece) {
  return !window.limited || CallDateInWindow(window, piece);
}
