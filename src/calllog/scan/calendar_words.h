// Looks at a few bytes at once: a call's date piece (for the window's test and
// the calendar tally), read as one word.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "calllog/scan/eight_bytes.h"

/// The three numbers of a date piece MM-DD-YY, two decimal digits each.
struct PieceNumbers {
  bool digits;  // false: one of the six characters is no decimal digit
  unsigned month;
  unsigned day;
  unsigned year;  // its two digits
};

/// The numbers of the date piece whose eight bytes are `word` (LoadEightBytes):
/// all six digits checked and read at once, the separators not looked at.
inline PieceNumbers NumbersOfDatePiece(std::uint64_t word) {
  constexpr std::uint64_t kDigitBytes = 0xFFFF00FFFF00FFFFu;  // bytes 0, 1, 3, 4, 6 and 7
  constexpr std::uint64_t kZeros = 0x3030303030303030u & kDigitBytes;
  constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0u & kDigitBytes;
  const std::uint64_t digits = word & kDigitBytes;
  // Every byte '0' to '9': its high half is 3, and adding 6 keeps it 3.
  if ((digits & kHighHalves) != kZeros ||
      ((digits + (0x0606060606060606u & kDigitBytes)) & kHighHalves) != kZeros) {
    return {false, 0, 0, 0};
  }
  const std::uint64_t values = digits & 0x0F0F0F0F0F0F0F0Fu;
  // Bytes 0, 3 and 6 become two digits each: ten times the first plus the second.
  const std::uint64_t pairs = values * 10 + (values >> 8);
  return {true, static_cast<unsigned>(pairs & 0xFF), static_cast<unsigned>(pairs >> 24 & 0xFF),
          static_cast<unsigned>(pairs >> 48 & 0xFF)};
}
