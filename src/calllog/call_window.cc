#include "calllog/call_window.h"

#include "calllog/call_lines.h"

namespace {

/// The number written by the two characters of `piece` at `at`, or -1 when they
/// are not both decimal digits. The piece holds them.
int TwoDigits(std::string_view piece, std::size_t at) {
  const unsigned tens = static_cast<unsigned char>(piece[at]) - unsigned{'0'};
  const unsigned ones = static_cast<unsigned char>(piece[at + 1]) - unsigned{'0'};
  return tens <= 9 && ones <= 9 ? static_cast<int>(tens * 10 + ones) : -1;
}

}  // namespace

bool CallDateInWindow(const DateWindow& window, std::string_view piece) {
  if (piece.size() < 8) return false;
  const int month = TwoDigits(piece, 0);
  const int day = TwoDigits(piece, 3);
  const int year_of_century = TwoDigits(piece, 6);
  if (month < 0 || day < 0 || year_of_century < 0) return false;
  const int year = (IsOfThisCentury(piece) ? 2000 : 1900) + year_of_century;
  return IsCalendarDate(year, month, day) && InDateWindow(window, CivilDayOf(year, month, day));
}
