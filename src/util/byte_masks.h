// Bit masks of the bytes of a text: one bit for each byte, set where the byte is
// one sought, so that line ends and marks are found with a few word operations
// instead of a search for each. Words of 64 bits: bit k of word j stands for
// byte 64 j + k.
#pragma once

#include <cstddef>
#include <cstdint>

/// Where the byte `single` stands in text[0, length) and, when `pair_bits` is
/// given, where the two bytes `pair` stand one behind the other (the bit of the
/// second byte set), as words of bits: (length + 63) / 64 words each, the bits past
/// `length` clear. The byte in front of the text and the bytes up to the next
/// multiple of 64 past `length` must be readable. True when a byte `stop` stands
/// in the text, which is looked for in the same look.
bool IndexBytes(const char* text, std::size_t length, char single, const char* pair, char stop,
                std::uint64_t* single_bits, std::uint64_t* pair_bits);

/// The lowest `count` bits of a word, all of them from 64 on. No branch: the
/// counts of the lines' words differ from line to line.
inline std::uint64_t LowBits(std::size_t count) {
  const std::uint64_t all_of_word = std::uint64_t{0} - std::uint64_t{count >= 64};
  return ((std::uint64_t{1} << (count & 63)) - 1) | all_of_word;
}

/// The place of the lowest set bit of a word that has one. std::countr_zero
/// would also answer 64 for a word without one, at the cost of a branch where the
/// processor has no instruction for it.
inline unsigned LowestSetBit(std::uint64_t bits) {
  return static_cast<unsigned>(__builtin_ctzll(bits));
}

/// The place of the highest set bit of a word that has one.
inline unsigned HighestSetBit(std::uint64_t bits) {
  return 63 - static_cast<unsigned>(__builtin_clzll(bits));
}
