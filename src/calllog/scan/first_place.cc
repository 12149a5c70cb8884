// How: as HoldsTextWhere, the places where the word's first and last characters
// both stand are found for a block of places at once, and only those are compared
// in full; 64 places a round, in two blocks of 32, with the 32-byte vectors, else
// HoldsTextWhere's own blocks of 16 (or the C library's search, on other processors).
#include "calllog/scan/first_place.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "calllog/record_rules.h"
#include "calllog/scan/text_finds.h"
#include "calllog/scan/vector_width.h"
#include "platform/line_reader.h"

#if defined(CALLBAR_X86_VECTORS)
#include <immintrin.h>
#endif

static_assert(kReadAhead >= 63 + 32,
              "a round of 64 places reads up to 63 + 32 bytes behind a line's end");
static_assert(kNodeWord.size() >= 2 && kNodeWord.size() <= 32,
              "a block compares the first and the last character of the node word");

namespace {

constexpr std::string_view kWord = kNodeWord;

#if defined(CALLBAR_X86_VECTORS)
/// The places of a 32-byte block at `p` where the word's first and last characters stand.
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint32_t EndsAt(const char* p,
                                                                        __m256i first,
                                                                        __m256i last) {
  const __m256i at_first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i at_last =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + kWord.size() - 1));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(
      _mm256_and_si256(_mm256_cmpeq_epi8(at_first, first), _mm256_cmpeq_epi8(at_last, last))));
}

[[gnu::target("avx2,bmi,bmi2")]] std::size_t FirstPlaceBy64(std::string_view line) {
  if (kWord.size() > line.size()) return std::string_view::npos;
  const std::size_t places = line.size() - kWord.size() + 1;
  const __m256i first = _mm256_set1_epi8(kWord.front()), last = _mm256_set1_epi8(kWord.back());
  // Two blocks of 32 places a round: most detail lines take one round.
  for (std::size_t block = 0; block < places; block += 64) {
    const char* p = line.data() + block;
    std::uint64_t found = EndsAt(p, first, last) | std::uint64_t{EndsAt(p + 32, first, last)} << 32;
    if (places - block < 64) found = _bzhi_u64(found, static_cast<unsigned>(places - block));
    for (; found != 0; found &= found - 1) {
      const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(found));
      if (std::memcmp(line.data() + at, kWord.data(), kWord.size()) == 0) return at;
    }
  }
  return std::string_view::npos;
}
#endif

}  // namespace

std::size_t FirstNodeWordPlace(std::string_view line) {
#if defined(CALLBAR_X86_VECTORS)
  if (WideVectorsInUse()) return FirstPlaceBy64(line);
#endif
  std::size_t first = std::string_view::npos;
  HoldsTextWhere(line, kWord, [&first](std::size_t at) {
    first = at;
    return true;
  });
  return first;
}
