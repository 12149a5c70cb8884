// Looks at a few bytes at once: a call's date piece (for the window's test and
// the calendar tally) and the connect word after it (for the calendar tally),
// each read as one word.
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

/// The connect word of the common form, one space after the eight bytes of the
/// date piece and one to eight bytes above the space ended by a space, a tab or
/// the line's end, as a key: its bytes, first lowest, 0 behind them. 0 for any
/// other form. Eight bytes from the word's first byte on can be read.
inline std::uint64_t CommonConnectWordKey(std::string_view after_on) {
  if (after_on.size() < 10 || after_on[8] != ' ') return 0;
  const char* word = after_on.data() + 9;
  const std::size_t room = after_on.size() - 9;
  const std::uint64_t bytes = LoadEightBytes(word);
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  // The high bit of the first byte below 0x21 is exact; those behind it may not be.
  const std::uint64_t low = (bytes - 0x21 * kOnes) & ~bytes & (0x80 * kOnes);
  std::size_t length = low == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(low)) / 8;
  if (length > room) length = room;
  if (length < room && word[length] != ' ' && word[length] != '\t') return 0;
  return length == 8 ? bytes : bytes & ((std::uint64_t{1} << (8 * length)) - 1);
}
