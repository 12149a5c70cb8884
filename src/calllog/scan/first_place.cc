// How: as HoldsTextWhere, the places where the word's first and last characters
// both stand are found for a block of places at once, and only those are compared
// in full; 32 places a block with the 32-byte vectors, else HoldsTextWhere's own
// blocks of 16 (or the C library's search, on other processors).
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

static_assert(kReadAhead >= 31, "the 32-place blocks read up to 31 bytes behind a line's end");
static_assert(kNodeWord.size() >= 2 && kNodeWord.size() <= 32,
              "a block compares the first and the last character of the node word");

namespace {

constexpr std::string_view kWord = kNodeWord;

#if defined(CALLBAR_X86_VECTORS)
[[gnu::target("avx2,bmi")]] std::size_t FirstPlaceBy32(std::string_view line) {
  if (kWord.size() > line.size()) return std::string_view::npos;
  const std::size_t places = line.size() - kWord.size() + 1;
  const __m256i first = _mm256_set1_epi8(kWord.front()), last = _mm256_set1_epi8(kWord.back());
  for (std::size_t block = 0; block < places; block += 32) {
    const char* p = line.data() + block;
    const __m256i at_first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i at_last =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + kWord.size() - 1));
    std::uint32_t found = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi8(at_first, first), _mm256_cmpeq_epi8(at_last, last))));
    if (places - block < 32) found &= (std::uint32_t{1} << (places - block)) - 1;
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
  if (WideVectorsInUse()) return FirstPlaceBy32(line);
#endif
  std::size_t first = std::string_view::npos;
  HoldsTextWhere(line, kWord, [&first](std::size_t at) {
    first = at;
    return true;
  });
  return first;
}
