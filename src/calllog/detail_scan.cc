#include "calllog/detail_scan.h"

#include <cstdint>
#include <cstring>

#include "calllog/call_tally.h"
#include "util/short_text.h"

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

/// The line is looked at 16 bytes at a time for the four bytes that begin or end
/// the marks: ' ', '0', 'L' and 'O', one bit per place in words of 64 places.
/// Their combinations name the few places where a mark can stand: a space three
/// places before another (" at ", " on "), "00" (every number token ends in it)
/// and "LO"; those are then looked at one by one, in the order of the line.
/// The last bytes are read by a block that ends with the line, over bytes
/// already looked at; a line shorter than one block is looked at the plain way.
DetailMarks ScanDetail(std::string_view detail) {
  const char* s = detail.data();
  const std::size_t n = detail.size();
  if (n < 16 || n > kShortTextCapacity) return ScanDetailPlain(detail);

  constexpr std::size_t kWords = (kShortTextCapacity + 63) / 64 + 1;  // and one of 0s to shift in
  std::uint64_t spaces[kWords] = {}, zeros[kWords] = {}, ells[kWords] = {}, ohs[kWords] = {};
  const __m128i space = _mm_set1_epi8(' '), zero = _mm_set1_epi8('0');
  const __m128i ell = _mm_set1_epi8('L'), oh = _mm_set1_epi8('O');
  // The places of `bytes` from `drop` on go to the bits from `place` on.
  const auto note = [&](__m128i bytes, std::size_t place, unsigned drop) {
    const auto bits = [&](__m128i c) {
      return static_cast<std::uint64_t>(
                 static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, c))) >> drop)
             << (place % 64);
    };
    const std::size_t word = place / 64;
    spaces[word] |= bits(space);
    zeros[word] |= bits(zero);
    ells[word] |= bits(ell);
    ohs[word] |= bits(oh);
  };
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) note(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), i, 0);
  if (i < n) {
    note(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16)), i,
         static_cast<unsigned>(16 - (n - i)));
  }

  DetailMarks marks;
  const std::size_t words = (n + 63) / 64;
  for (std::size_t k = 0; k < words; ++k) {
    // Bit p of the result: the place p + j of `bits`, across the edge of the word.
    const auto ahead = [k](const std::uint64_t* bits, unsigned j) {
      return (bits[k] >> j) | (bits[k + 1] << (64 - j));
    };
    const std::size_t base = 64 * k;
    for (std::uint64_t spaced = spaces[k] & ahead(spaces, 3); spaced != 0; spaced &= spaced - 1) {
      const std::size_t p = base + static_cast<unsigned>(__builtin_ctzll(spaced));
      const char a = s[p + 1], b = s[p + 2];
      if (marks.at == kNowhere && a == 'a' && b == 't') marks.at = p;
      if (marks.on == kNowhere && a == 'o' && b == 'n') marks.on = p;
      if (marks.at != kNowhere && marks.on != kNowhere) break;
    }
    for (std::uint64_t pairs = zeros[k] & ahead(zeros, 1); pairs != 0; pairs &= pairs - 1) {
      marks.speeds |= SpeedsEndingAt(s, s + base + static_cast<unsigned>(__builtin_ctzll(pairs)));
    }
    for (std::uint64_t lo = ells[k] & ahead(ohs, 1); lo != 0; lo &= lo - 1) {
      const std::size_t p = base + static_cast<unsigned>(__builtin_ctzll(lo));
      if (p + 5 <= n && s[p + 2] == 'C' && s[p + 3] == 'A' && s[p + 4] == 'L') {
        marks.speeds |= 1u << kLocal;
      }
    }
  }
  return marks;
}

#else

DetailMarks ScanDetail(std::string_view detail) { return ScanDetailPlain(detail); }

#endif
