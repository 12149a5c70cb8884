#include "util/byte_masks.h"

#include "util/vector_width.h"

#if defined(CALLBAR_X86_VECTORS)
#include <immintrin.h>
#endif

namespace {

using Sought = std::array<char, 3>;
using Masks = std::array<std::uint64_t*, 3>;

/// Keeps the words of block `word` of a text that has `left` bytes from it on.
inline void KeepWords(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::size_t left,
                      std::size_t word, const Masks& masks) {
  const std::uint64_t within = FirstPlaces(left);
  masks[0][word] = a & within;
  masks[1][word] = b & within;
  masks[2][word] = c & within;
}

#if defined(CALLBAR_X86_VECTORS)

/// 16 bytes a step: every x86-64 processor has these.
void FindBytes16(const char* text, std::size_t length, const Sought& sought, const Masks& masks) {
  const __m128i a = _mm_set1_epi8(sought[0]), b = _mm_set1_epi8(sought[1]),
                c = _mm_set1_epi8(sought[2]);
  for (std::size_t word = 0; 64 * word < length; ++word) {
    std::uint64_t bits[3] = {};
    for (int part = 0; part < 4; ++part) {
      const __m128i bytes =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 64 * word + 16 * part));
      const auto found = [&bytes](__m128i value) {
        return std::uint64_t{
            static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, value)))};
      };
      bits[0] |= found(a) << (16 * part);
      bits[1] |= found(b) << (16 * part);
      bits[2] |= found(c) << (16 * part);
    }
    KeepWords(bits[0], bits[1], bits[2], length - 64 * word, word, masks);
  }
}

/// The bits of the 64 bytes `low` and `high` that are `value`.
[[gnu::target("avx2")]] inline std::uint64_t Found32(__m256i low, __m256i high, __m256i value) {
  const std::uint32_t low_bits =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, value)));
  const std::uint32_t high_bits =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, value)));
  return std::uint64_t{low_bits} | std::uint64_t{high_bits} << 32;
}

/// 32 bytes a step.
[[gnu::target("avx2")]] void FindBytes32(const char* text, std::size_t length, const Sought& sought,
                                         const Masks& masks) {
  const __m256i a = _mm256_set1_epi8(sought[0]), b = _mm256_set1_epi8(sought[1]),
                c = _mm256_set1_epi8(sought[2]);
  for (std::size_t word = 0; 64 * word < length; ++word) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 64 * word));
    const __m256i high =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 64 * word + 32));
    KeepWords(Found32(low, high, a), Found32(low, high, b), Found32(low, high, c),
              length - 64 * word, word, masks);
  }
}

#else

/// One byte a step, where no vectors are known.
void FindBytesPlain(const char* text, std::size_t length, const Sought& sought,
                    const Masks& masks) {
  for (std::size_t word = 0; 64 * word < length; ++word) {
    std::uint64_t bits[3] = {};
    for (int k = 0; k < 64; ++k) {
      for (int i = 0; i < 3; ++i) bits[i] |= std::uint64_t{text[64 * word + k] == sought[i]} << k;
    }
    KeepWords(bits[0], bits[1], bits[2], length - 64 * word, word, masks);
  }
}

#endif

}  // namespace

void FindBytes(const char* text, std::size_t length, const Sought& sought, const Masks& masks) {
#if defined(CALLBAR_X86_VECTORS)
  if (WideVectorsInUse()) {
    FindBytes32(text, length, sought, masks);
  } else {
    FindBytes16(text, length, sought, masks);
  }
#else
  FindBytesPlain(text, length, sought, masks);
#endif
}
