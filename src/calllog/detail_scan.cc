#include "calllog/detail_scan.h"

#include <cstring>

#include "calllog/call_tally.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

/// The SpeedCount entries of the number tokens whose "00" begins at `pair`:
/// every number token ends in "00", and the characters in front tell which.
unsigned SpeedsEndingAt(const char* begin, const char* pair) {
  const std::size_t lead = static_cast<std::size_t>(pair - begin);
  unsigned found = 0;
  if (lead >= 1 && pair[-1] == '3') found |= 1u << k300;
  if (lead >= 2) {
    const char a = pair[-2], b = pair[-1];
    if (a == '1' && b == '2') found |= 1u << k1200;
    if (a == '2' && b == '4') found |= 1u << k2400;
    if (a == '4' && b == '8') found |= 1u << k4800;
    if (a == '9' && b == '6') found |= 1u << k9600;
    if (lead >= 3 && pair[-3] == '1') {
      if (a == '4' && b == '4') found |= 1u << k14400;
      if (a == '6' && b == '8') found |= 1u << k16800;
    }
  }
  return found;
}

#if defined(__SSE2__)

/// Looks at the 16 places from `i` on at once, each against the characters that
/// stand 0 to 4 places after it (and up to 3 before it for a speed token): all of
/// s[i - 3] .. s[i + 19] that lie in the line must be readable. Places in front
/// of `from` (0 to 16) were looked at already; found places are reported `base`
/// further on.
void ScanDetailBlock(const char* s, std::size_t i, unsigned from, std::size_t base,
                     DetailMarks& marks) {
  const auto load = [&](std::size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
  };
  const auto is = [](__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
  const auto mask = [from](__m128i bits) {
    return from >= 16 ? 0u : (static_cast<unsigned>(_mm_movemask_epi8(bits)) >> from) << from;
  };
  const __m128i b0 = load(i), b1 = load(i + 1), b2 = load(i + 2), b3 = load(i + 3);
  const __m128i spaced = _mm_and_si128(is(b0, ' '), is(b3, ' '));
  const unsigned at = mask(_mm_and_si128(spaced, _mm_and_si128(is(b1, 'a'), is(b2, 't'))));
  const unsigned on = mask(_mm_and_si128(spaced, _mm_and_si128(is(b1, 'o'), is(b2, 'n'))));
  unsigned zeros = mask(_mm_and_si128(is(b0, '0'), is(b1, '0')));
  unsigned local = mask(_mm_and_si128(_mm_and_si128(is(b0, 'L'), is(b1, 'O')),
                                      _mm_and_si128(is(b2, 'C'), is(b3, 'A'))));
  if (at != 0 && marks.at == kNowhere)
    marks.at = base + i + static_cast<unsigned>(__builtin_ctz(at));
  if (on != 0 && marks.on == kNowhere)
    marks.on = base + i + static_cast<unsigned>(__builtin_ctz(on));
  for (; zeros != 0; zeros &= zeros - 1) {
    marks.speeds |= SpeedsEndingAt(s, s + i + __builtin_ctz(zeros));
  }
  for (; local != 0; local &= local - 1) {
    if (s[i + __builtin_ctz(local) + 4] == 'L') marks.speeds |= 1u << kLocal;
  }
}

#endif

}  // namespace

DetailMarks ScanDetailPlain(std::string_view detail) {
  DetailMarks marks;
  const char* s = detail.data();
  const std::size_t n = detail.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (s[i] == '0' && s[i + 1] == '0') marks.speeds |= SpeedsEndingAt(s, s + i);
    if (i + 3 < n && s[i] == ' ' && s[i + 3] == ' ') {
      if (marks.at == kNowhere && s[i + 1] == 'a' && s[i + 2] == 't') marks.at = i;
      if (marks.on == kNowhere && s[i + 1] == 'o' && s[i + 2] == 'n') marks.on = i;
    }
    if (i + 5 <= n && std::memcmp(s + i, "LOCAL", 5) == 0) marks.speeds |= 1u << kLocal;
  }
  return marks;
}

#if defined(__SSE2__)

/// The places of a detail line are looked at 16 at a time. Blocks are read in
/// place while all the bytes they test lie inside the line; the end of the line,
/// with the three characters in front of it, is copied once into a zero-padded
/// block, whose padding matches nothing.
DetailMarks ScanDetail(std::string_view detail) {
  constexpr std::size_t kReach = 16 + 4;  // bytes from a block's first place on that it reads
  const char* s = detail.data();
  const std::size_t n = detail.size();
  DetailMarks marks;
  std::size_t i = 0;
  for (; i + kReach <= n; i += 16) ScanDetailBlock(s, i, 0, 0, marks);
  if (i < n) {
    const std::size_t start = i >= 3 ? i - 3 : 0;
    const std::size_t copied = n - start;  // fewer than kReach + 3
    alignas(16) char tail[2 * 16 + kReach] = {};
    for (std::size_t k = 0; k < copied; ++k) tail[k] = s[start + k];
    const unsigned seen = static_cast<unsigned>(i - start);
    ScanDetailBlock(tail, 0, seen, start, marks);
    if (copied > 16) ScanDetailBlock(tail, 16, 0, start, marks);
  }
  return marks;
}

#else

DetailMarks ScanDetail(std::string_view detail) { return ScanDetailPlain(detail); }

#endif
