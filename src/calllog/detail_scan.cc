#include "calllog/detail_scan.h"

#include <algorithm>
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

/// The marks of the first `count` words of a line of `length` characters, 32
/// places a step; the places of a last half that lies past the line are not looked at.
[[gnu::target("avx2")]] void MarkLine32(const char* line, std::size_t length, std::size_t count,
                                        WordMarks* words) {
  for (std::size_t word = 0; word < count; ++word) {
    const WordMarks low = MarkHalf32(line + 64 * word);
    const WordMarks high =
        64 * word + 32 < length ? MarkHalf32(line + 64 * word + 32) : WordMarks{};
    words[word] = {low.at | high.at << 32, low.on | high.on << 32, low.pairs | high.pairs << 32,
                   low.local | high.local << 32};
  }
}

/// The same, 16 places a step.
void MarkLine16(const char* line, std::size_t count, WordMarks* words) {
  for (std::size_t word = 0; word < count; ++word) words[word] = MarkWord16(line + 64 * word);
}

#else

/// The marks of the first `count` words of a line, one place a step.
void MarkLinePlain(const char* line, std::size_t count, WordMarks* words) {
  for (std::size_t from = 0; from < 64 * count; from += 64) {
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

/// The places of word `word` that lie in a line of `length` characters. No
/// branch: lines differ in length.
std::uint64_t Within(std::size_t length, std::size_t word) {
  const std::ptrdiff_t places =
      static_cast<std::ptrdiff_t>(length) - static_cast<std::ptrdiff_t>(64 * word);
  return LowBits(static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(places, 0, 64)));
}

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
  // Two words at least: almost every detail line has up to 128 characters, and
  // then the loops below always take two rounds, which takes no guess.
  const std::size_t words = length > 128 ? (length + 63) / 64 : 2;
  WordMarks marks[4];
#if defined(CALLBAR_X86_VECTORS)
  if (WideVectorsInUse()) {
    MarkLine32(detail.data(), length, words, marks);
  } else {
    MarkLine16(detail.data(), words, marks);
  }
#else
  MarkLinePlain(detail.data(), words, marks);
#endif
  DetailMarks found;
  for (std::size_t word = 0; word < words; ++word) {
    const char* base = detail.data() + 64 * word;
    // The places of the line in this word and the next: a mark counts where its
    // last character lies in the line.
    const std::uint64_t line = Within(length, word), next = Within(length, word + 1);
    const auto ahead = [line, next](int count) { return line >> count | next << (64 - count); };
    const std::uint64_t four = ahead(3);
    const std::uint64_t at = marks[word].at & four, on = marks[word].on & four;
    // Only the first of each counts.
    const std::size_t at_here = 64 * word + static_cast<std::size_t>(std::countr_zero(at));
    const std::size_t on_here = 64 * word + static_cast<std::size_t>(std::countr_zero(on));
    found.at = std::min(found.at, at != 0 ? at_here : kNowhere);
    found.on = std::min(found.on, on != 0 ? on_here : kNowhere);
    for (std::uint64_t pairs = marks[word].pairs & ahead(1); pairs != 0; pairs &= pairs - 1) {
      found.speeds |= SpeedsEndingAt(base + std::countr_zero(pairs));
    }
    for (std::uint64_t local = marks[word].local & ahead(4); local != 0; local &= local - 1) {
      if (std::memcmp(base + std::countr_zero(local), "LOCAL", 5) == 0) {
        found.speeds |= 1u << kLocal;
      }
    }
  }
  return found;
}
