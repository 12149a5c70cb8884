// A short number read as one word: up to eight decimal digits checked and added
// up at once, for the caller number of a header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "calllog/scan/eight_bytes.h"

/// The value of the `count` (1 to 8) characters at `digits` when all are decimal
/// digits, else -1. Eight bytes from `digits` on can be read.
inline std::int32_t ValueOfDigits(const char* digits, std::size_t count) {
  // The digits are moved to the top of the word, '0's put in front of them, and
  // all eight are checked and added up at once.
  std::uint64_t word = LoadEightBytes(digits);
  constexpr std::uint64_t kZeros = 0x3030303030303030u;
  const unsigned unused = 8 * static_cast<unsigned>(8 - count);  // bits behind the digits
  const std::uint64_t front = unused == 0 ? 0 : ~std::uint64_t{0} >> (64 - unused);
  word = (unused == 0 ? word : word << unused) | (kZeros & front);
  // Every byte '0' to '9': its high half is 3, and adding 6 keeps it 3.
  constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0u;
  if ((word & kHighHalves) != kZeros || ((word + 0x0606060606060606u) & kHighHalves) != kZeros) {
    return -1;
  }
  word = (word & 0x0F0F0F0F0F0F0F0Fu) * (10 * 256 + 1) >> 8;              // pairs of digits
  word = (word & 0x00FF00FF00FF00FFu) * (100 * 65536 + 1) >> 16;          // fours
  word = (word & 0x0000FFFF0000FFFFu) * (10000 * 4294967296u + 1) >> 32;  // all eight
  return static_cast<std::int32_t>(word);
}
