// Eight bytes of a line read as one word, for the scans that look at a few
// characters at once.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

/// The eight bytes at `p` as a word, the first byte lowest.
[[gnu::always_inline]] inline std::uint64_t LoadEightBytes(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

/// The bytes of `text`, at most eight, as a word, the first byte lowest: what
/// LoadEightBytes reads where the text stands, in the bytes the text covers.
constexpr std::uint64_t WordOfBytes(std::string_view text) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    word |= std::uint64_t{static_cast<unsigned char>(text[i])} << 8 * i;
  }
  return word;
}
