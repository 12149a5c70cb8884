// Bytes of text read as whole words, the first byte lowest whatever the host's
// byte order, so that the word-at-a-time tests on text work alike everywhere.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

/// The 4 bytes at `bytes` as a word whose lowest byte is the first.
inline std::uint32_t LoadWord32(const char* bytes) {
  std::uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap32(word);
  return word;
}

/// The 8 bytes at `bytes` as a word whose lowest byte is the first.
inline std::uint64_t LoadWord64(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}
