// Bit masks of the bytes of a text: one bit for each byte, set where the byte is
// one sought, so that line ends and marks are found with a few word operations
// instead of a search for each. Words of 64 bits: bit k of word j stands for
// byte 64 j + k.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/// For each of the bytes of `sought`, the words of bits of text[0, length) in
/// `masks[i]`: (length + 63) / 64 words, the bits past `length` clear. The bytes
/// up to the next multiple of 64 past `length` must be readable. Made for three
/// bytes: a line end, a mark's byte and the end-of-text byte.
void FindBytes(const char* text, std::size_t length, const std::array<char, 3>& sought,
               const std::array<std::uint64_t*, 3>& masks);

/// The bits of the first `count` places of a word, all of them from 64 on.
inline std::uint64_t FirstPlaces(std::size_t count) {
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}
