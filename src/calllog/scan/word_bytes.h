// The plain tests of a word of eight bytes of a line (read with LoadEightBytes,
// first byte lowest), eight places at a time: which bytes are a character, and
// which places a test found. The scans of every processor without the vector
// scans are made of these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/line_reader.h"

inline constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080u;

/// `word` with the bytes that are `c` made 0.
[[gnu::always_inline]] inline std::uint64_t Unlike(std::uint64_t word, char c) {
  return word ^ (kEveryByte * static_cast<unsigned char>(c));
}

/// The high bit of each byte of `word` that is 0, and perhaps of some bytes
/// above such a byte (where the borrow runs on), and of no byte below the first
/// 0: the lowest set is always right, and where a higher one may be wrong does
/// not matter to a test that compares every place found in full. The bytes of
/// several words compared with Unlike are all alike where their OR is 0, so that
/// a test of several characters takes one look.
[[gnu::always_inline]] inline std::uint64_t ZeroBytes(std::uint64_t x) {
  return (x - kEveryByte) & ~x & kHighBits;
}

/// One bit for each byte of `x` that is not 0, bit k for byte k (the first byte
/// lowest), exact: no carry runs from byte to byte, as an index needs. The high
/// bits of those bytes are gathered into the top byte by one multiply (byte k's
/// high bit moved up by 49 - 7 k places, no two sums landing on one bit).
[[gnu::always_inline]] inline std::uint64_t BitsOfNonzeroBytes(std::uint64_t x) {
  constexpr std::uint64_t kLowBitsOfBytes = ~kHighBits;
  const std::uint64_t nonzero = (((x & kLowBitsOfBytes) + kLowBitsOfBytes) | x) & kHighBits;
  return nonzero * 0x0002040810204081u >> 56;
}

/// The place in a word of the byte whose high bit is the lowest set in `flags`.
[[gnu::always_inline]] inline std::size_t ByteOf(std::uint64_t flags) {
  return LowestSetBit(flags) / 8;
}

/// The high bits of the first `places` bytes of a word, all eight from 8 on.
[[gnu::always_inline]] inline std::uint64_t FirstBytes(std::size_t places) {
  return kHighBits & LowBits(8 * places);
}
