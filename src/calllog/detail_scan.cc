#include "calllog/detail_scan.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "calllog/call_tally.h"
#include "util/byte_masks.h"
#include "util/vector_width.h"

#if defined(CALLBAR_X86_VECTORS)
#include <immintrin.h>
#endif

namespace {

/// Where marks begin among 64 places of a line, one bit for each place. The bits
/// of a mark that would run past the line's end may be set; they are cleared
/// before use.
struct WordMarks {
  std::uint64_t at;     // " at "
  std::uint64_t on;     // " on "
  std::uint64_t pairs;  // "00", the end of every number token
  std::uint64_t local;  // "LO", the start of "LOCAL"
};

// The marks of 64 places, one way for each width of vector the processor may
// offer: each looks at the line and at the line moved on by one, two and three
// places, so that a mark of up to four characters is told at every place at
// once. They read 67 bytes.

#if defined(CALLBAR_X86_VECTORS)

WordMarks MarkWord16(const char* p) {
  WordMarks marks{};
  for (int part = 0; part < 4; ++part) {
    const char* q = p + 16 * part;
    const auto load = [q](int offset) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + offset));
    };
    const __m128i b0 = load(0), b1 = load(1), b2 = load(2), b3 = load(3);
    const auto is = [](__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    const auto bits = [part](__m128i mask) {
      return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(mask))} << (16 * part);
    };
    const __m128i spaced = _mm_and_si128(is(b0, ' '), is(b3, ' '));
    marks.at |= bits(_mm_and_si128(spaced, _mm_and_si128(is(b1, 'a'), is(b2, 't'))));
    marks.on |= bits(_mm_and_si128(spaced, _mm_and_si128(is(b1, 'o'), is(b2, 'n'))));
    marks.pairs |= bits(_mm_and_si128(is(b0, '0'), is(b1, '0')));
    marks.local |= bits(_mm_and_si128(is(b0, 'L'), is(b1, 'O')));
  }
  return marks;
}

[[gnu::target("avx2")]] inline __m256i Load32(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

[[gnu::target("avx2")]] inline __m256i Is32(__m256i bytes, char c) {
  return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(c));
}

[[gnu::target("avx2")]] inline std::uint64_t Bits32(__m256i first, __m256i second) {
  return std::uint64_t{
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(first, second)))};
}

/// The marks of the 32 places at `p`, as the low bits of each.
[[gnu::target("avx2")]] inline WordMarks MarkHalf32(const char* p) {
  const __m256i b0 = Load32(p), b1 = Load32(p + 1), b2 = Load32(p + 2), b3 = Load32(p + 3);
  const __m256i spaced = _mm256_and_si256(Is32(b0, ' '), Is32(b3, ' '));
  return {Bits32(spaced, _mm256_and_si256(Is32(b1, 'a'), Is32(b2, 't'))),
          Bits32(spaced, _mm256_and_si256(Is32(b1, 'o'), Is32(b2, 'n'))),
          Bits32(Is32(b0, '0'), Is32(b1, '0')), Bits32(Is32(b0, 'L'), Is32(b1, 'O'))};
}

/// The marks of the 64 places at `p`, of which the line holds `left`: the second
/// half is looked at only when the line reaches it.
/// The marks of every word of a line of `length` characters, 32 places a step.
[[gnu::target("avx2")]] void MarkLine32(const char* line, std::size_t length, WordMarks* words) {
  for (std::size_t from = 0; from < length; from += 64) {
    WordMarks marks = MarkHalf32(line + from);
    if (length - from > 32) {
      const WordMarks high = MarkHalf32(line + from + 32);
      marks.at |= high.at << 32;
      marks.on |= high.on << 32;
      marks.pairs |= high.pairs << 32;
      marks.local |= high.local << 32;
    }
    words[from / 64] = marks;
  }
}

/// The same, 16 places a step.
void MarkLine16(const char* line, std::size_t length, WordMarks* words) {
  for (std::size_t from = 0; from < length; from += 64) words[from / 64] = MarkWord16(line + from);
}

#else

/// The marks of every word of a line, one place a step.
void MarkLinePlain(const char* line, std::size_t length, WordMarks* words) {
  for (std::size_t from = 0; from < length; from += 64) {
    WordMarks marks{};
    for (unsigned k = 0; k < 64; ++k) {
      const char* q = line + from + k;
      const bool spaced = q[0] == ' ' && q[3] == ' ';
      marks.at |= std::uint64_t{spaced && q[1] == 'a' && q[2] == 't'} << k;
      marks.on |= std::uint64_t{spaced && q[1] == 'o' && q[2] == 'n'} << k;
      marks.pairs |= std::uint64_t{q[0] == '0' && q[1] == '0'} << k;
      marks.local |= std::uint64_t{q[0] == 'L' && q[1] == 'O'} << k;
    }
    words[from / 64] = marks;
  }
}

#endif

/// The SpeedCount entries of the number tokens whose "00" begins at `pair`: every
/// number token ends in "00", and the characters in front tell which. The three
/// bytes in front of the line can be read and the one right in front is no
/// digit, so the look needs no test of where the line begins.
unsigned SpeedsEndingAt(const char* pair) {
  const char c1 = pair[-1], c2 = pair[-2], c3 = pair[-3];
  // Each test is made in full, without a branch: the tokens of a line are few.
  const auto both = [](bool a, bool b) {
    return static_cast<unsigned>(a) & static_cast<unsigned>(b);
  };
  return static_cast<unsigned>(c1 == '3') << k300 | both(c2 == '1', c1 == '2') << k1200 |
         both(c2 == '2', c1 == '4') << k2400 | both(c2 == '4', c1 == '8') << k4800 |
         both(c2 == '9', c1 == '6') << k9600 |
         both(c3 == '1', both(c2 == '4', c1 == '4')) << k14400 |
         both(c3 == '1', both(c2 == '6', c1 == '8')) << k16800;
}

}  // namespace

DetailMarks ScanDetail(std::string_view detail) {
  const std::size_t length = detail.size();
  WordMarks words[4];
#if defined(CALLBAR_X86_VECTORS)
  if (WideVectorsInUse()) {
    MarkLine32(detail.data(), length, words);
  } else {
    MarkLine16(detail.data(), length, words);
  }
#else
  MarkLinePlain(detail.data(), length, words);
#endif
  DetailMarks found;
  for (std::size_t word = 0; 64 * word < length; ++word) {
    const char* base = detail.data() + 64 * word;
    const std::size_t left = length - 64 * word;
    const WordMarks& marks = words[word];
    // The places of the line in this word and the next: a mark counts where its
    // last character lies in the line.
    const std::uint64_t line = FirstPlaces(left), next = left > 64 ? FirstPlaces(left - 64) : 0;
    const auto ahead = [line, next](int count) { return line >> count | next << (64 - count); };
    const std::uint64_t four = ahead(3);
    const std::uint64_t at = marks.at & four, on = marks.on & four;
    // Only the first of each counts: a later word changes nothing that is found.
    if (found.at == kNowhere && at != 0) {
      found.at = 64 * word + static_cast<std::size_t>(std::countr_zero(at));
    }
    if (found.on == kNowhere && on != 0) {
      found.on = 64 * word + static_cast<std::size_t>(std::countr_zero(on));
    }
    for (std::uint64_t pairs = marks.pairs & ahead(1); pairs != 0; pairs &= pairs - 1) {
      found.speeds |= SpeedsEndingAt(base + std::countr_zero(pairs));
    }
    for (std::uint64_t local = marks.local & ahead(4); local != 0; local &= local - 1) {
      if (std::memcmp(base + std::countr_zero(local), "LOCAL", 5) == 0) {
        found.speeds |= 1u << kLocal;
      }
    }
  }
  return found;
}
