// Where the node word ("Node ") first stands in a line, for the calendar tally's
// node of a call. The places where its first and fourth characters both stand are
// found a block of places at a time, and only those are compared in full, as one
// word of eight bytes: 64 places a round, in blocks of 32 or 16 bytes where the
// vector scans are built, of 8 (a 64-bit word) on every other processor. Behind
// the line, as behind every line the line reader hands out, the bytes can be read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "calllog/record_rules.h"
#include "calllog/scan/eight_bytes.h"
#include "calllog/scan/vector_width.h"
#include "calllog/scan/word_bytes.h"
#include "platform/line_reader.h"

#if defined(CALLBAR_X86_VECTORS)
#include <immintrin.h>
#endif

static_assert(kNodeWord.size() >= 4 && kNodeWord.size() <= 8,
              "the blocks find the node word by its first and fourth characters, and it is "
              "compared in full as one word of eight bytes");
static_assert(kReadAhead >= 64 + 3 + 32 - kNodeWord.size(),
              "a round reads 64 places and the 32 bytes from the fourth character of its last");

/// True when the node word stands whole at `p`, within a line that holds its length from there.
[[gnu::always_inline]] inline bool IsNodeWordAt(const char* p) {
  constexpr std::uint64_t kMask =
      kNodeWord.size() == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << 8 * kNodeWord.size()) - 1;
  constexpr std::uint64_t kBytes = WordOfBytes(kNodeWord);
  return (LoadEightBytes(p) & kMask) == kBytes;
}

/// The first of the `places` (bit k: the place `base` + k) where the node word
/// stands whole in the line of `length`, or npos. The places past the line are
/// not cut off: the first of them ends the search.
[[gnu::always_inline]] inline std::size_t FirstNodeWordAmong(const char* line, std::size_t length,
                                                             std::size_t base,
                                                             std::uint64_t places) {
  for (; places != 0; places &= places - 1) {
    const std::size_t at = base + LowestSetBit(places);
    if (at + kNodeWord.size() > length) return std::string_view::npos;
    if (IsNodeWordAt(line + at)) return at;
  }
  return std::string_view::npos;
}

/// The first place of the node word in the line of `length` at `line` (npos:
/// none), eight places at a time: the rounds of the plain build.
inline std::size_t FirstNodeWordPlain(const char* line, std::size_t length) {
  for (std::size_t base = 0; base + kNodeWord.size() <= length; base += 8) {
    std::uint64_t places = ZeroBytes(Unlike(LoadEightBytes(line + base), kNodeWord[0]) |
                                     Unlike(LoadEightBytes(line + base + 3), kNodeWord[3]));
    for (; places != 0; places &= places - 1) {
      const std::size_t at = base + ByteOf(places);
      if (at + kNodeWord.size() > length) return std::string_view::npos;
      if (IsNodeWordAt(line + at)) return at;
    }
  }
  return std::string_view::npos;
}

#if defined(CALLBAR_X86_VECTORS)
/// The places of 64 bytes at `p`, 16 at a time.
[[gnu::always_inline]] inline std::uint64_t NodeWordPlacesBy16(const char* p) {
  const __m128i first = _mm_set1_epi8(kNodeWord[0]), fourth = _mm_set1_epi8(kNodeWord[3]);
  std::uint64_t places = 0;
  for (int block = 0; block < 4; ++block) {
    const char* q = p + 16 * block;
    const __m128i at_first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i at_fourth = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 3));
    places |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_and_si128(
                  _mm_cmpeq_epi8(at_first, first), _mm_cmpeq_epi8(at_fourth, fourth))))}
              << (16 * block);
  }
  return places;
}

[[gnu::always_inline]] inline std::size_t FirstNodeWordBy16(const char* line, std::size_t length) {
  for (std::size_t base = 0; base + kNodeWord.size() <= length; base += 64) {
    const std::size_t at = FirstNodeWordAmong(line, length, base, NodeWordPlacesBy16(line + base));
    if (at != std::string_view::npos) return at;
  }
  return std::string_view::npos;
}

/// The places of the 32 bytes at `q` where the word's first and fourth characters stand.
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint32_t NodeWordPlacesOf32(const char* q) {
  const __m256i at_first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
  const __m256i at_fourth = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 3));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(
      _mm256_and_si256(_mm256_cmpeq_epi8(at_first, _mm256_set1_epi8(kNodeWord[0])),
                       _mm256_cmpeq_epi8(at_fourth, _mm256_set1_epi8(kNodeWord[3])))));
}

/// The places of 64 bytes at `p`, 32 at a time.
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint64_t NodeWordPlacesBy32(const char* p) {
  return NodeWordPlacesOf32(p) | std::uint64_t{NodeWordPlacesOf32(p + 32)} << 32;
}

[[gnu::target("avx2"), gnu::always_inline]] inline std::size_t FirstNodeWordBy32(
    const char* line, std::size_t length) {
  for (std::size_t base = 0; base + kNodeWord.size() <= length; base += 64) {
    const std::size_t at = FirstNodeWordAmong(line, length, base, NodeWordPlacesBy32(line + base));
    if (at != std::string_view::npos) return at;
  }
  return std::string_view::npos;
}
#endif
