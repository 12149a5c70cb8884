#include "util/byte_masks.h"

#include "util/vector_width.h"

#if defined(CALLBAR_X86_VECTORS)
#include <immintrin.h>
#endif

namespace {

/// Clears the bits past the text's end in the last words.
void ClearPastEnd(std::size_t length, std::uint64_t* first_bits, std::uint64_t* second_bits) {
  if (length % 64 == 0) return;
  const std::uint64_t within = LowBits(length % 64);
  first_bits[length / 64] &= within;
  second_bits[length / 64] &= within;
}

#if defined(CALLBAR_X86_VECTORS)

/// 16 bytes a step: every x86-64 processor has these.
bool FindTwoBytes16(const char* text, std::size_t length, char first, char second, char stop,
                    std::uint64_t* first_bits, std::uint64_t* second_bits) {
  const __m128i a = _mm_set1_epi8(first), b = _mm_set1_epi8(second), c = _mm_set1_epi8(stop);
  __m128i stops = _mm_setzero_si128();
  for (std::size_t word = 0; 64 * word < length; ++word) {
    std::uint64_t in_first = 0, in_second = 0;
    for (int part = 0; part < 4; ++part) {
      const __m128i bytes =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 64 * word + 16 * part));
      const auto bits = [](__m128i equal) {
        return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(equal))};
      };
      in_first |= bits(_mm_cmpeq_epi8(bytes, a)) << (16 * part);
      in_second |= bits(_mm_cmpeq_epi8(bytes, b)) << (16 * part);
      // The bytes past the end are looked at too; a stop among them is sought in vain.
      stops = _mm_or_si128(stops, _mm_cmpeq_epi8(bytes, c));
    }
    first_bits[word] = in_first;
    second_bits[word] = in_second;
  }
  ClearPastEnd(length, first_bits, second_bits);
  return _mm_movemask_epi8(stops) != 0;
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
[[gnu::target("avx2")]] bool FindTwoBytes32(const char* text, std::size_t length, char first,
                                            char second, char stop, std::uint64_t* first_bits,
                                            std::uint64_t* second_bits) {
  const __m256i a = _mm256_set1_epi8(first), b = _mm256_set1_epi8(second),
                c = _mm256_set1_epi8(stop);
  __m256i stops = _mm256_setzero_si256();
  for (std::size_t word = 0; 64 * word < length; ++word) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 64 * word));
    const __m256i high =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 64 * word + 32));
    first_bits[word] = Found32(low, high, a);
    second_bits[word] = Found32(low, high, b);
    stops = _mm256_or_si256(stops,
                            _mm256_or_si256(_mm256_cmpeq_epi8(low, c), _mm256_cmpeq_epi8(high, c)));
  }
  ClearPastEnd(length, first_bits, second_bits);
  return _mm256_movemask_epi8(stops) != 0;
}

#else

/// One byte a step, where no vectors are known.
bool FindTwoBytesPlain(const char* text, std::size_t length, char first, char second, char stop,
                       std::uint64_t* first_bits, std::uint64_t* second_bits) {
  bool stopped = false;
  for (std::size_t word = 0; 64 * word < length; ++word) {
    std::uint64_t in_first = 0, in_second = 0;
    for (int k = 0; k < 64; ++k) {
      const char byte = text[64 * word + k];
      in_first |= std::uint64_t{byte == first} << k;
      in_second |= std::uint64_t{byte == second} << k;
      stopped = stopped || byte == stop;
    }
    first_bits[word] = in_first;
    second_bits[word] = in_second;
  }
  ClearPastEnd(length, first_bits, second_bits);
  return stopped;
}

#endif

}  // namespace

bool FindTwoBytes(const char* text, std::size_t length, char first, char second, char stop,
                  std::uint64_t* first_bits, std::uint64_t* second_bits) {
#if defined(CALLBAR_X86_VECTORS)
  return WideVectorsInUse()
             ? FindTwoBytes32(text, length, first, second, stop, first_bits, second_bits)
             : FindTwoBytes16(text, length, first, second, stop, first_bits, second_bits);
#else
  return FindTwoBytesPlain(text, length, first, second, stop, first_bits, second_bits);
#endif
}
