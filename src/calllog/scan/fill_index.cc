// With the vector instructions of x86-64 the index is made 16, 32 or 64 bytes at
// a time: each block of bytes, and the block the pair's span in front of it, is
// compared with each byte sought at once, and the answers of its bytes gathered
// into the bits of a word (a 64-byte compare gives the word itself). On every
// other processor (and in a build without the vector scans) the line ends are
// told in 64-bit words, eight places at a time, and the places of the pair, which
// stand far apart, are sought with the C library's memchr.
#include "calllog/scan/fill_index.h"

#include <cstring>

#include "calllog/scan/eight_bytes.h"
#include "calllog/scan/vector_width.h"
#include "calllog/scan/word_bytes.h"
#include "platform/line_reader.h"

#if defined(CALLBAR_X86_VECTORS)
#include <immintrin.h>
#endif

namespace {

/// Clears the bits past the text's end in the last word.
void ClearPastEnd(std::size_t length, std::uint64_t* bits) {
  if (length % 64 != 0) bits[length / 64] &= LowBits(length % 64);
}

#if defined(CALLBAR_X86_VECTORS)

/// 16 bytes a step: every x86-64 processor has these.
bool IndexBy16(const char* text, std::size_t length, char single, BytePair pair, char stop,
               std::uint64_t* single_bits, std::uint64_t* pair_bits) {
  const __m128i a = _mm_set1_epi8(single), c = _mm_set1_epi8(stop);
  const __m128i p0 = _mm_set1_epi8(pair.front), p1 = _mm_set1_epi8(pair.back);
  const auto load = [](const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  };
  // Each part's bits are stored in their place of the word (x86-64 keeps its
  // lower parts first).
  const auto store = [](__m128i equal, std::uint64_t* bits, int part) {
    const auto part_bits = static_cast<std::uint16_t>(_mm_movemask_epi8(equal));
    std::memcpy(reinterpret_cast<char*>(bits) + 2 * part, &part_bits, sizeof part_bits);
  };
  __m128i stops = _mm_setzero_si128();
  for (std::size_t word = 0; 64 * word < length; ++word) {
    for (int part = 0; part < 4; ++part) {
      const char* p = text + 64 * word + 16 * part;
      const __m128i bytes = load(p);
      store(_mm_cmpeq_epi8(bytes, a), single_bits + word, part);
      store(_mm_and_si128(_mm_cmpeq_epi8(load(p - pair.span), p0), _mm_cmpeq_epi8(bytes, p1)),
            pair_bits + word, part);
      // The bytes past the end are looked at too; a stop among them is sought in vain.
      stops = _mm_or_si128(stops, _mm_cmpeq_epi8(bytes, c));
    }
  }
  return _mm_movemask_epi8(stops) != 0;
}

[[gnu::target("avx2")]] inline __m256i Load32(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

/// Stores the bits of the 32 bytes of `mask` whose mask byte is set as half
/// `half` of the word `bits` (x86-64 keeps the lower half first).
[[gnu::target("avx2")]] inline void StoreBits32(__m256i mask, std::uint64_t* bits, int half) {
  const auto word = static_cast<std::uint32_t>(_mm256_movemask_epi8(mask));
  std::memcpy(reinterpret_cast<char*>(bits) + 4 * half, &word, sizeof word);
}

/// The places of `bytes` where `second` stands behind `first` (`front` is the
/// block the pair's span in front of `bytes`).
[[gnu::target("avx2")]] inline __m256i PairEnds32(__m256i front, __m256i bytes, __m256i first,
                                                  __m256i second) {
  return _mm256_and_si256(_mm256_cmpeq_epi8(front, first), _mm256_cmpeq_epi8(bytes, second));
}

/// Indexes the 64 bytes of word `word`; the places among them that hold `stop`.
[[gnu::target("avx2")]] inline __m256i IndexWord32(const char* text, std::size_t word,
                                                   __m256i single, __m256i front, __m256i back,
                                                   std::size_t span, __m256i stop,
                                                   std::uint64_t* single_bits,
                                                   std::uint64_t* pair_bits) {
  const char* p = text + 64 * word;
  const __m256i low = Load32(p), high = Load32(p + 32);
  StoreBits32(_mm256_cmpeq_epi8(low, single), single_bits + word, 0);
  StoreBits32(_mm256_cmpeq_epi8(high, single), single_bits + word, 1);
  StoreBits32(PairEnds32(Load32(p - span), low, front, back), pair_bits + word, 0);
  StoreBits32(PairEnds32(Load32(p + 32 - span), high, front, back), pair_bits + word, 1);
  return _mm256_or_si256(_mm256_cmpeq_epi8(low, stop), _mm256_cmpeq_epi8(high, stop));
}

/// 32 bytes a step, two words of bits a round while two are left.
[[gnu::target("avx2")]] bool IndexBy32(const char* text, std::size_t length, char single,
                                       BytePair pair, char stop, std::uint64_t* single_bits,
                                       std::uint64_t* pair_bits) {
  const __m256i a = _mm256_set1_epi8(single), c = _mm256_set1_epi8(stop);
  const __m256i p0 = _mm256_set1_epi8(pair.front);
  const __m256i p1 = _mm256_set1_epi8(pair.back);
  __m256i stops = _mm256_setzero_si256();
  const std::size_t words = (length + 63) / 64;
  std::size_t word = 0;
  for (; word + 2 <= words; word += 2) {
    const __m256i first = IndexWord32(text, word, a, p0, p1, pair.span, c, single_bits, pair_bits);
    const __m256i second =
        IndexWord32(text, word + 1, a, p0, p1, pair.span, c, single_bits, pair_bits);
    stops = _mm256_or_si256(stops, _mm256_or_si256(first, second));
  }
  if (word < words) {
    stops = _mm256_or_si256(
        stops, IndexWord32(text, word, a, p0, p1, pair.span, c, single_bits, pair_bits));
  }
  // The bytes past the end are looked at too; a stop among them is sought in vain.
  return _mm256_movemask_epi8(stops) != 0;
}

[[gnu::target("avx512bw")]] inline __m512i Load64(const char* p) { return _mm512_loadu_si512(p); }

/// 64 bytes a step: one compare per byte sought gives a whole word of bits.
/// Whether a stop stands is kept in a vector, as the least of the bytes xor the
/// stop (zero where one stands): a word of bits gathered from a compare of each
/// block made the index a sixth slower.
[[gnu::target("avx512bw")]] bool IndexBy64(const char* text, std::size_t length, char single,
                                           BytePair pair, char stop, std::uint64_t* single_bits,
                                           std::uint64_t* pair_bits) {
  const __m512i a = _mm512_set1_epi8(single), c = _mm512_set1_epi8(stop);
  const __m512i p0 = _mm512_set1_epi8(pair.front);
  const __m512i p1 = _mm512_set1_epi8(pair.back);
  __m512i least = _mm512_set1_epi8(-1);
  for (std::size_t word = 0; 64 * word < length; ++word) {
    const char* p = text + 64 * word;
    const __m512i bytes = Load64(p);
    single_bits[word] = _mm512_cmpeq_epi8_mask(bytes, a);
    pair_bits[word] =
        _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(Load64(p - pair.span), p0), bytes, p1);
    // The bytes past the end are looked at too; a stop among them is sought in vain.
    least = _mm512_min_epu8(least, _mm512_xor_si512(bytes, c));
  }
  return _mm512_cmpeq_epi8_mask(least, _mm512_setzero_si512()) != 0;
}

#else

/// Sets the bit of every place of text[0, length) where the pair's back byte
/// stands with its front byte in front of it: the places of the byte that
/// `counts` gives as the rarer found with memchr, the other byte compared at
/// each. `counts` then has the places found of the byte looked for.
void SetBitsOfPair(const char* text, std::size_t length, BytePair pair, std::uint64_t* bits,
                   PairCounts& counts) {
  std::memset(bits, 0, (length + 63) / 64 * sizeof *bits);
  const auto set = [bits](std::size_t place) {
    bits[place / 64] |= std::uint64_t{1} << (place % 64);
  };
  const auto span = static_cast<std::ptrdiff_t>(pair.span);
  const bool by_front = counts.fronts < counts.backs;
  const char sought = by_front ? pair.front : pair.back;
  std::size_t found = 0;
  for (const char* at = text;
       (at = static_cast<const char*>(
            std::memchr(at, sought, static_cast<std::size_t>(text + length - at)))) != nullptr;
       ++at, ++found) {
    if (by_front) {
      // The back byte must lie in the text; those whose front byte lies in
      // front of it are looked at below.
      const std::size_t place = static_cast<std::size_t>(at - text) + pair.span;
      if (place < length && at[span] == pair.back) set(place);
    } else if (at[-span] == pair.front) {
      set(static_cast<std::size_t>(at - text));
    }
  }
  if (by_front) {
    for (std::size_t place = 0; place < pair.span && place < length; ++place) {
      if (text[place] == pair.back &&
          text[static_cast<std::ptrdiff_t>(place) - span] == pair.front) {
        set(place);
      }
    }
    counts.fronts = found;
  } else {
    counts.backs = found;
  }
}

#endif

}  // namespace

void SetBitsOfLineEnds(const char* text, std::size_t length, char line_end, std::uint64_t* bits) {
  for (std::size_t word = 0; 64 * word < length; ++word) {
    const char* const p = text + 64 * word;
    std::uint64_t others = 0;
    for (std::size_t part = 0; part < 8; ++part) {
      others |= BitsOfNonzeroBytes(Unlike(LoadEightBytes(p + 8 * part), line_end)) << 8 * part;
    }
    bits[word] = ~others;
  }
  ClearPastEnd(length, bits);
}

bool IndexLinesAndPairs(const char* text, std::size_t length, char line_end, BytePair pair,
                        char stop, std::uint64_t* line_bits, std::uint64_t* pair_bits,
                        PairCounts& counts) {
#if defined(CALLBAR_X86_VECTORS)
  // The vector builds find every fill's line ends here, so line_bits is never null.
  static_assert(!kLinesWhenRead);
  static_cast<void>(counts);
  const std::size_t width = VectorBytesInUse();
  const bool stopped =
      width == 64   ? IndexBy64(text, length, line_end, pair, stop, line_bits, pair_bits)
      : width == 32 ? IndexBy32(text, length, line_end, pair, stop, line_bits, pair_bits)
                    : IndexBy16(text, length, line_end, pair, stop, line_bits, pair_bits);
  ClearPastEnd(length, pair_bits);
  ClearPastEnd(length, line_bits);
  return stopped;
#else
  if (line_bits != nullptr) SetBitsOfLineEnds(text, length, line_end, line_bits);
  SetBitsOfPair(text, length, pair, pair_bits, counts);
  return std::memchr(text, stop, length) != nullptr;
#endif
}
