// Eight bytes of a line read as one word, for the scans that look at a few
// characters at once.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

/// The eight bytes at `p` as a word, the first byte lowest.
[[gnu::always_inline]] inline std::uint64_t LoadEightBytes(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}
