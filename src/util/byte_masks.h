// Bit masks of the bytes of a text: one bit for each byte, set where the byte is
// one sought, so that line ends and marks are found with a few word operations
// instead of a search for each. Words of 64 bits: bit k of word j stands for
// byte 64 j + k. An index whose bits from the text's end on are all set lets a
// search for the next set bit stop there at the latest.
#pragma once

#include <cstddef>
#include <cstdint>

/// Where the byte `single` stands in text[0, length), as (length + 63) / 64 words
/// of bits, the bits past `length` clear; true when a byte `stop` stands in the
/// text. Each byte is sought with the C library's memchr, vectorised on every
/// processor: the plain index, which the vector indexes of the caller log's
/// pass fall back to and are held against.
bool IndexBytePlaces(const char* text, std::size_t length, char single, char stop,
                     std::uint64_t* single_bits);

/// Where the two bytes `pair` stand one behind the other in text[0, length) (the
/// bit of the second byte set), as IndexBytePlaces gives its places; the byte in
/// front of the text can be read.
void IndexPairPlaces(const char* text, std::size_t length, const char* pair,
                     std::uint64_t* pair_bits);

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

/// Sets the bits of the index of a text from its `end` on, and of the two words
/// behind the one that holds the end.
inline void SetBitsFromEnd(std::uint64_t* bits, std::size_t end) {
  bits[end / 64] |= ~LowBits(end % 64);
  bits[end / 64 + 1] = bits[end / 64 + 2] = ~std::uint64_t{0};
}

/// The first byte at or after `from` whose bit is set in `bits`, whose bits are
/// set from `end` on; `end` at the latest.
inline std::size_t NextSetBit(const std::uint64_t* bits, std::size_t from, std::size_t end) {
  std::size_t word = from / 64;
  const std::uint64_t first = bits[word] & (~std::uint64_t{0} << (from % 64));
  const std::uint64_t second = bits[word + 1];
  std::size_t found;
  if ((first | second) != 0) {
    // Most lines end in this word or the next. Which one it is takes no branch:
    // the word is chosen, and 64 added for the second.
    const bool in_second = first == 0;
    found = word * 64 + 64 * std::size_t{in_second} + LowestSetBit(in_second ? second : first);
  } else {
    word += 2;
    while (bits[word] == 0) ++word;
    found = word * 64 + LowestSetBit(bits[word]);
  }
  return found < end ? found : end;
}

/// The last byte of [from, to) whose bit is set in `bits`, or `to` when none is.
inline std::size_t LastSetBitBefore(const std::uint64_t* bits, std::size_t from, std::size_t to) {
  if (to == from) return to;
  std::size_t word = (to - 1) / 64;
  std::uint64_t set = bits[word] & LowBits((to - 1) % 64 + 1);
  while (set == 0) {
    if (word == from / 64) return to;
    set = bits[--word];
  }
  const std::size_t found = word * 64 + HighestSetBit(set);
  return found >= from ? found : to;
}
