// The searches of a record's lines that run 16 bytes at a time on x86-64: a
// text at the places a test accepts (a node marker), and "ANSI". The lines are
// those the line reader hands out, with 15 readable bytes behind them.
//
// How: for sixteen places at once, the bytes at a place and the bytes one text
// length on are compared with the text's first and last characters (with all four
// characters of "ANSI"), and only the places where they stand are looked at
// further. Without vector instructions the same is done eight places at a time,
// in 64-bit words: the C library's search of each line, vectorised as it is,
// cost the plain path a tenth of a one-node run in the branches of its calls.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "calllog/record_rules.h"
#include "calllog/scan/eight_bytes.h"
#include "calllog/scan/vector_width.h"
#include "calllog/scan/word_bytes.h"
#include "platform/line_reader.h"

#if defined(CALLBAR_X86_VECTORS)
#include <emmintrin.h>
#endif

static_assert(kReadAhead >= 15, "the searches read up to 15 bytes behind a line's end");

/// True when `text` (not empty) stands in `line` at a place that `fits` accepts.
/// Behind the line 15 bytes can be read, as behind every line the line reader
/// hands out: sixteen places are looked at a time, those where the text's first
/// and last characters both stand (few, even for a text such as "Node 2" that
/// begins as a word of every detail line does), and only those are compared in full.
/// std::string_view::find, called for each line, took a third of a one-node run.
template <typename Fits>
[[gnu::always_inline]] inline bool HoldsTextWhere(std::string_view line, std::string_view text,
                                                  Fits fits) {
  if (text.size() > line.size()) return false;
  const std::size_t places = line.size() - text.size() + 1;
#if defined(CALLBAR_X86_VECTORS)
  const __m128i first = _mm_set1_epi8(text.front()), last = _mm_set1_epi8(text.back());
  const auto load = [](const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  };
  for (std::size_t block = 0; block < places; block += 16) {
    const char* p = line.data() + block;
    unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
        _mm_cmpeq_epi8(load(p), first), _mm_cmpeq_epi8(load(p + text.size() - 1), last))));
    if (places - block < 16) found &= (1u << (places - block)) - 1;
    for (; found != 0; found &= found - 1) {
      const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(found));
      if (std::memcmp(line.data() + at, text.data(), text.size()) == 0 && fits(at)) return true;
    }
  }
#else
  for (std::size_t block = 0; block < places; block += 8) {
    const char* p = line.data() + block;
    std::uint64_t found = ZeroBytes(Unlike(LoadEightBytes(p), text.front()) |
                                    Unlike(LoadEightBytes(p + text.size() - 1), text.back()));
    if (places - block < 8) found &= FirstBytes(places - block);
    for (; found != 0; found &= found - 1) {
      const std::size_t at = block + ByteOf(found);
      if (std::memcmp(line.data() + at, text.data(), text.size()) == 0 && fits(at)) return true;
    }
  }
#endif
  return false;
}

/// True when `line`, behind which 15 bytes can be read, tells of ANSI graphics.
/// "ANSI" is sought at sixteen places at a time, all four characters at once, and
/// the answer is taken from the places without a branch: whether a caller chose
/// graphics cannot be guessed.
inline bool HoldsAnsi(std::string_view line) {
  constexpr std::string_view kText = kAnsiText;
  static_assert(kText.size() == 4, "the blocks compare all four characters of the text at once");
#if defined(CALLBAR_X86_VECTORS)
  if (line.size() < kText.size()) return false;
  const std::size_t places = line.size() - kText.size() + 1;
  unsigned found = 0;
  for (std::size_t block = 0; block < places; block += 16) {
    const auto is = [p = line.data() + block](int offset, char c) {
      return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + offset)),
                            _mm_set1_epi8(c));
    };
    const unsigned here = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(is(0, kText[0]), is(1, kText[1])),
                                        _mm_and_si128(is(2, kText[2]), is(3, kText[3])))));
    found |= places - block < 16 ? here & ((1u << (places - block)) - 1) : here;
  }
  return found != 0;
#else
  if (line.size() < kText.size()) return false;
  const std::size_t places = line.size() - kText.size() + 1;
  std::uint64_t found = 0;
  for (std::size_t block = 0; block < places; block += 8) {
    const char* p = line.data() + block;
    const std::uint64_t here = ZeroBytes(
        Unlike(LoadEightBytes(p), kText[0]) | Unlike(LoadEightBytes(p + 1), kText[1]) |
        Unlike(LoadEightBytes(p + 2), kText[2]) | Unlike(LoadEightBytes(p + 3), kText[3]));
    // The lowest place found is always one where the text stands.
    found |= here & FirstBytes(places - block);
  }
  return found != 0;
#endif
}
