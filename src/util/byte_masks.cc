// The index of two bytes of a text and whether a third stands in it, made 16 or
// 32 bytes at a time with the vector instructions of x86-64 and eight bytes at a
// time in 64-bit words elsewhere: each block of bytes is compared with each byte
// sought at once, and the answers of its bytes gathered into the bits of a word.
#include "util/byte_masks.h"

#include <bit>
#include <cstring>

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

/// The high bit of each byte of `word` that is `c`, and no other bit.
inline std::uint64_t BytesAre(std::uint64_t word, char c) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
  const std::uint64_t x = word ^ (0x0101010101010101u * static_cast<unsigned char>(c));
  // (low seven bits + 0x7F) | byte has its high bit set for every byte but 0.
  return ~(((x & kLow7) + kLow7) | x) & ~kLow7;
}

/// The high bits of the bytes of `flags` as eight bits, the first byte lowest.
inline std::uint64_t Gather(std::uint64_t flags) {
  return ((flags >> 7) * 0x0102040810204080u) >> 56;
}

/// Eight bytes a step, in 64-bit words, where no vectors are used.
bool FindTwoBytesPlain(const char* text, std::size_t length, char first, char second, char stop,
                       std::uint64_t* first_bits, std::uint64_t* second_bits) {
  std::uint64_t stops = 0;
  for (std::size_t word = 0; 64 * word < length; ++word) {
    std::uint64_t in_first = 0, in_second = 0;
    for (int part = 0; part < 8; ++part) {
      std::uint64_t bytes;
      std::memcpy(&bytes, text + 64 * word + 8 * part, sizeof bytes);
      if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
      in_first |= Gather(BytesAre(bytes, first)) << (8 * part);
      in_second |= Gather(BytesAre(bytes, second)) << (8 * part);
      // The bytes past the end are looked at too; a stop among them is sought in vain.
      stops |= BytesAre(bytes, stop);
    }
    first_bits[word] = in_first;
    second_bits[word] = in_second;
  }
  ClearPastEnd(length, first_bits, second_bits);
  return stops != 0;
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
