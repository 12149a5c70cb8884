/*
 * Turns a stretch of text into two bit masks, one for carriage returns and one for a chosen mark
 * byte, and reports whether byte 26 was seen. BuildLineIndex picks a block width and
 * BuildLineIndexWith sets the index's range, runs the loop for that width and closes both masks
 * with a word of ones. The loops differ only in how many bytes they compare at once: each gives
 * the same bits for the same text, with the lowest bit for the earliest byte. Bytes after the last
 * whole 64-byte word stay unindexed, and the caller has to search them itself.
 */
#include "util/line_index.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr char kCarriageReturn = 13;
constexpr char kEndOfTextMark = 26;

// Each way of indexing fills the words of `words` 64-byte words of `text` and
// tells whether a byte 26 stands among them.

/// Byte by byte.
[[maybe_unused]] bool IndexWordsPlain(const char* text, std::size_t words, char mark,
                                      std::uint64_t* returns, std::uint64_t* marks) {
  // Seeing byte 26 does not stop the loop, so the masks are complete for the whole range even when
  // the result is true.
  bool ended = false;
  for (std::size_t j = 0; j < words; ++j) {
    std::uint64_t r = 0, m = 0;
    for (unsigned k = 0; k < 64; ++k) {
      const char c = text[64 * j + k];
      // The comparison is widened to 64 bits before the shift, since k goes up to 63. A return at
      // byte 5 of the word sets bit 5, 0x20.
      r |= static_cast<std::uint64_t>(c == kCarriageReturn) << k;
      m |= static_cast<std::uint64_t>(c == mark) << k;
      ended |= c == kEndOfTextMark;
    }
    returns[j] = r;
    marks[j] = m;
  }
  return ended;
}

#if defined(__SSE2__)

/// The places of `wanted` in the 16 bytes of `bytes`, moved to `place`.
inline std::uint64_t Places16(__m128i bytes, __m128i wanted, unsigned place) {
  // The comparison fills each equal byte with ones and the movemask keeps one bit of each. A match
  // in byte 3 with place 16 becomes bit 19 of the word.
  return static_cast<std::uint64_t>(
             static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))))
         << place;
}

/// 16 bytes at a time.
bool IndexWords16(const char* text, std::size_t words, char mark, std::uint64_t* returns,
                  std::uint64_t* marks) {
  const __m128i wanted_return = _mm_set1_epi8(kCarriageReturn), wanted_mark = _mm_set1_epi8(mark);
  const __m128i end_mark = _mm_set1_epi8(kEndOfTextMark);
  __m128i ended = _mm_setzero_si128();
  for (std::size_t j = 0; j < words; ++j) {
    const char* block = text + 64 * j;
    // The loads are the unaligned kind because the text may start at any address.
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16));
    const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 32));
    const __m128i b3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 48));
    // The four pieces cover bits 0 to 15, 16 to 31, 32 to 47 and 48 to 63, so joining them loses
    // nothing.
    returns[j] = Places16(b0, wanted_return, 0) | Places16(b1, wanted_return, 16) |
                 Places16(b2, wanted_return, 32) | Places16(b3, wanted_return, 48);
    marks[j] = Places16(b0, wanted_mark, 0) | Places16(b1, wanted_mark, 16) |
               Places16(b2, wanted_mark, 32) | Places16(b3, wanted_mark, 48);
    // Matches of byte 26 are only gathered here and turned into a yes or no once, after the loop.
    ended = _mm_or_si128(
        ended,
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b0, end_mark), _mm_cmpeq_epi8(b1, end_mark)),
                     _mm_or_si128(_mm_cmpeq_epi8(b2, end_mark), _mm_cmpeq_epi8(b3, end_mark))));
  }
  return _mm_movemask_epi8(ended) != 0;
}

#endif

#if defined(__x86_64__)

/// The places of `wanted` in the 32 bytes of `bytes`, moved to `place`.
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint64_t Places32(__m256i bytes,
                                                                          __m256i wanted,
                                                                          unsigned place) {
  // The step through unsigned matters: a match in byte 31 makes the int negative, and widening it
  // directly would set all the upper 32 bits.
  return static_cast<std::uint64_t>(
             static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, wanted))))
         << place;
}

/// 32 bytes at a time.
[[gnu::target("avx2")]] bool IndexWords32(const char* text, std::size_t words, char mark,
                                          std::uint64_t* returns, std::uint64_t* marks) {
  const __m256i wanted_return = _mm256_set1_epi8(kCarriageReturn);
  const __m256i wanted_mark = _mm256_set1_epi8(mark);
  const __m256i end_mark = _mm256_set1_epi8(kEndOfTextMark);
  __m256i ended = _mm256_setzero_si256();
  for (std::size_t j = 0; j < words; ++j) {
    const char* block = text + 64 * j;
    const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
    const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
    returns[j] = Places32(b0, wanted_return, 0) | Places32(b1, wanted_return, 32);
    marks[j] = Places32(b0, wanted_mark, 0) | Places32(b1, wanted_mark, 32);
    ended = _mm256_or_si256(
        ended, _mm256_or_si256(_mm256_cmpeq_epi8(b0, end_mark), _mm256_cmpeq_epi8(b1, end_mark)));
  }
  return _mm256_movemask_epi8(ended) != 0;
}

/// 64 bytes at a time: a comparison gives the word directly.
[[gnu::target("avx512bw")]] bool IndexWords64(const char* text, std::size_t words, char mark,
                                              std::uint64_t* returns, std::uint64_t* marks) {
  const __m512i wanted_return = _mm512_set1_epi8(kCarriageReturn);
  const __m512i wanted_mark = _mm512_set1_epi8(mark);
  const __m512i end_mark = _mm512_set1_epi8(kEndOfTextMark);
  std::uint64_t ended = 0;
  for (std::size_t j = 0; j < words; ++j) {
    // One load covers the whole word, so no pieces need shifting or joining.
    const __m512i bytes = _mm512_loadu_si512(text + 64 * j);
    returns[j] = _mm512_cmpeq_epi8_mask(bytes, wanted_return);
    marks[j] = _mm512_cmpeq_epi8_mask(bytes, wanted_mark);
    ended |= _mm512_cmpeq_epi8_mask(bytes, end_mark);
  }
  return ended != 0;
}

#endif

}  // namespace

// Needs from <= end, because the unsigned difference would wrap otherwise. The processor must
// support the chosen width, as the wider loops use instructions that others cannot run.
bool BuildLineIndexWith(VectorWidth width, LineIndex& index, const char* data, std::uint32_t fill,
                        std::size_t from, std::size_t end, char mark) {
  // Rounds down to whole words, at most 1024 of them. With from 10 and end 210, the 200 bytes give
  // 3 words, so `to` becomes 202 and the last 8 bytes are left out.
  const std::size_t words = std::min(end - from, kLineIndexSpan) / 64;
  index.data = data;
  index.fill = fill;
  index.mark = mark;
  index.from = from;
  index.to = from + words * 64;
  const char* text = data + from;
  bool ended = false;
  switch (width) {
#if defined(__x86_64__)
    case VectorWidth::k64:
      ended = IndexWords64(text, words, mark, index.returns, index.marks);
      break;
    case VectorWidth::k32:
      ended = IndexWords32(text, words, mark, index.returns, index.marks);
      break;
#endif
    // Takes k16, and on processors other than x86-64 the wider values too, whose cases are not
    // compiled there.
    default:
#if defined(__SSE2__)
      ended = IndexWords16(text, words, mark, index.returns, index.marks);
#else
      ended = IndexWordsPlain(text, words, mark, index.returns, index.marks);
#endif
      break;
  }
  // These closing words stop NextIndexed and TakeNext, which have no bounds check of their own.
  // Bit 0 stands for `to`, so a search without a match ends exactly there, even when no word was
  // indexed. The arrays have one extra element for this, and words left from a longer earlier
  // build lie behind it, out of reach.
  index.returns[words] = ~std::uint64_t{0};
  index.marks[words] = ~std::uint64_t{0};
  return ended;
}

// The width affects only speed, so callers that need no particular one use this form.
bool BuildLineIndex(LineIndex& index, const char* data, std::uint32_t fill, std::size_t from,
                    std::size_t end, char mark) {
  return BuildLineIndexWith(PreferredVectorWidth(), index, data, fill, from, end, mark);
}
