#include "calllog/detail_scan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "calllog/call_tally.h"
#include "util/byte_masks.h"
#include "util/vector_width.h"

#if defined(CALLBAR_X86_VECTORS)
#include <immintrin.h>
#endif

namespace {

/// Where marks begin among 32 places of a line, one bit for each place: " at ",
/// " on ", and the candidates of a speed token, "00" (every number token ends in
/// it) and "LO" (the start of "LOCAL"), which are told afterwards. Places past the
/// line may be set; they are cut off before use.
struct MarkPlaces {
  std::uint32_t ats = 0;
  std::uint32_t ons = 0;
  std::uint32_t candidates = 0;
};

// The places of the 32 bytes at `p`, one way for each width of vector the
// processor may offer: each looks at the bytes and at the bytes moved on by one,
// two and three places, so that a mark of up to four characters is told at every
// place at once. They read 35 bytes.

#if defined(CALLBAR_X86_VECTORS)

MarkPlaces PlacesBy16(const char* p) {
  MarkPlaces places;
  for (unsigned half = 0; half < 2; ++half) {
    const char* q = p + 16 * half;
    const auto load = [q](int offset) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + offset));
    };
    const __m128i b0 = load(0), b1 = load(1), b2 = load(2), b3 = load(3);
    const auto is = [](__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    const auto bits = [half](__m128i mask) {
      return std::uint32_t{static_cast<std::uint16_t>(_mm_movemask_epi8(mask))} << (16 * half);
    };
    const __m128i spaced = _mm_and_si128(is(b0, ' '), is(b3, ' '));
    places.ats |= bits(_mm_and_si128(spaced, _mm_and_si128(is(b1, 'a'), is(b2, 't'))));
    places.ons |= bits(_mm_and_si128(spaced, _mm_and_si128(is(b1, 'o'), is(b2, 'n'))));
    places.candidates |= bits(_mm_or_si128(_mm_and_si128(is(b0, '0'), is(b1, '0')),
                                           _mm_and_si128(is(b0, 'L'), is(b1, 'O'))));
  }
  return places;
}

[[gnu::target("avx2")]] inline __m256i Load32(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

[[gnu::target("avx2")]] inline __m256i Is32(__m256i bytes, char c) {
  return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(c));
}

[[gnu::target("avx2")]] inline std::uint32_t Bits32(__m256i mask) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(mask));
}

[[gnu::target("avx2")]] inline MarkPlaces PlacesBy32(const char* p) {
  const __m256i b0 = Load32(p), b1 = Load32(p + 1), b2 = Load32(p + 2), b3 = Load32(p + 3);
  const __m256i spaced = _mm256_and_si256(Is32(b0, ' '), Is32(b3, ' '));
  return {Bits32(_mm256_and_si256(spaced, _mm256_and_si256(Is32(b1, 'a'), Is32(b2, 't')))),
          Bits32(_mm256_and_si256(spaced, _mm256_and_si256(Is32(b1, 'o'), Is32(b2, 'n')))),
          Bits32(_mm256_or_si256(_mm256_and_si256(Is32(b0, '0'), Is32(b1, '0')),
                                 _mm256_and_si256(Is32(b0, 'L'), Is32(b1, 'O'))))};
}

#else

MarkPlaces PlacesPlain(const char* p) {
  MarkPlaces places;
  for (unsigned k = 0; k < 32; ++k) {
    const char* q = p + k;
    const bool spaced = q[0] == ' ' && q[3] == ' ';
    places.ats |= std::uint32_t{spaced && q[1] == 'a' && q[2] == 't'} << k;
    places.ons |= std::uint32_t{spaced && q[1] == 'o' && q[2] == 'n'} << k;
    places.candidates |= std::uint32_t{(q[0] == '0' && q[1] == '0') || (q[0] == 'L' && q[1] == 'O')}
                         << k;
  }
  return places;
}

#endif

/// How many places, from a word's first on, a mark of `size` characters can begin
/// at and end within the `left` characters of the line from there: fewer than 256,
/// as a line has at most 255 characters.
[[gnu::always_inline]] inline std::size_t Fitting(std::size_t left, std::size_t size) {
  // No branch: whether a line reaches a word differs from line to line.
  const std::ptrdiff_t places = static_cast<std::ptrdiff_t>(left + 1 - size);
  return static_cast<std::size_t>(places & ~(places >> 63));
}

/// The bits of the first `places` places of a word.
[[gnu::always_inline]] inline std::uint64_t Cut(std::uint64_t bits, std::size_t places) {
  return bits & LowBits(places);
}

#if defined(CALLBAR_X86_VECTORS)
/// Cut in one instruction, on the processors that offer 32-byte blocks.
[[gnu::target("bmi2")]] inline std::uint64_t CutBy32(std::uint64_t bits, std::size_t places) {
  return _bzhi_u64(bits, static_cast<unsigned>(places));
}
#endif

/// The speed tokens as they stand in the word of the eight bytes from three in
/// front of their "00" or "LO" on, first byte lowest ("LOCAL" from the pair on, a
/// number so that its "00" is the pair): for each SpeedCount entry the bytes of
/// the word that the token covers, and their values. Each row fills two 32-byte
/// blocks, so that the 32-byte path tests four tokens at a time.
struct TokenWords {
  alignas(32) std::uint64_t masks[kSpeedCount] = {};
  alignas(32) std::uint64_t values[kSpeedCount] = {};
};

constexpr TokenWords MakeTokenWords() {
  constexpr std::string_view kTokens[kSpeedCount] = {"LOCAL", "300",  "1200",  "2400",
                                                     "4800",  "9600", "14400", "16800"};
  TokenWords words;
  for (std::size_t speed = 0; speed < kSpeedCount; ++speed) {
    const std::string_view token = kTokens[speed];
    const std::size_t at = speed == kLocal ? 3 : 5 - token.size();
    for (std::size_t i = 0; i < token.size(); ++i) {
      words.values[speed] |= std::uint64_t{static_cast<unsigned char>(token[i])} << 8 * (at + i);
      words.masks[speed] |= std::uint64_t{0xFF} << 8 * (at + i);
    }
  }
  return words;
}

constexpr TokenWords kTokenWords = MakeTokenWords();

/// The word of the eight bytes from three in front of `pair` on, first byte lowest.
/// The three bytes in front of the line can be read and the one right in front is
/// no digit, so the look needs no test of where the line begins.
[[gnu::always_inline]] inline std::uint64_t WordAround(const char* pair) {
  std::uint64_t word;
  std::memcpy(&word, pair - 3, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

/// `speeds` without "LOCAL" unless it `local_fits` in the line.
[[gnu::always_inline]] inline unsigned KeepLocalWhen(unsigned speeds, bool local_fits) {
  return speeds & ~(static_cast<unsigned>(!local_fits) << kLocal);
}

/// The SpeedCount entries of the token whose "00" or "LO" begins at `pair`, read
/// from one word; "LOCAL" counts only when it `local_fits` in the line.
[[gnu::always_inline]] inline unsigned SpeedsAt(const char* pair, bool local_fits) {
  const std::uint64_t word = WordAround(pair);
  // Each test is made in full, without a branch: the tokens of a line are few.
  unsigned speeds = 0;
  for (std::size_t speed = 0; speed < kSpeedCount; ++speed) {
    speeds |= static_cast<unsigned>((word & kTokenWords.masks[speed]) == kTokenWords.values[speed])
              << speed;
  }
  return KeepLocalWhen(speeds, local_fits);
}

#if defined(CALLBAR_X86_VECTORS)
/// The SpeedCount entries of the four tokens from `first` on that `words` (the
/// same word four times) holds, as bits from `first` on.
[[gnu::target("avx2")]] inline unsigned FourTokens(__m256i words, std::size_t first) {
  const auto row = [first](const std::uint64_t* words_of_row) {
    return reinterpret_cast<const __m256i*>(words_of_row + first);
  };
  const __m256i equal =
      _mm256_cmpeq_epi64(_mm256_and_si256(words, _mm256_load_si256(row(kTokenWords.masks))),
                         _mm256_load_si256(row(kTokenWords.values)));
  return static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(equal))) << first;
}

/// SpeedsAt with the eight tests made at once, four to a 32-byte block.
[[gnu::target("avx2")]] inline unsigned SpeedsAtBy32(const char* pair, bool local_fits) {
  const __m256i words = _mm256_set1_epi64x(static_cast<long long>(WordAround(pair)));
  return KeepLocalWhen(FourTokens(words, 0) | FourTokens(words, 4), local_fits);
}
#endif

/// The speed tokens of the `candidates` of the places at `p`, of which `left`
/// lie in the line.
template <unsigned (*kSpeedsAt)(const char*, bool)>
[[gnu::always_inline]] inline unsigned SpeedsOf(const char* p, std::uint64_t candidates,
                                                std::size_t left) {
  unsigned speeds = 0;
  for (; candidates != 0; candidates &= candidates - 1) {
    const std::size_t place = LowestSetBit(candidates);
    speeds |= kSpeedsAt(p + place, place + 5 <= left);
  }
  return speeds;
}

/// The first of the places `low` (places 0 to 63) and `high` (64 to 95) from
/// `base` on, or kNowhere.
[[gnu::always_inline]] inline std::size_t FirstPlace(std::size_t base, std::uint64_t low,
                                                     std::uint64_t high) {
  const std::size_t place = low != 0 ? std::countr_zero(low) : 64 + std::countr_zero(high);
  return high == 0 && low == 0 ? kNowhere : base + place;
}

/// The marks of a line, 96 places at a time: almost every detail line has up to
/// 96 characters, and then the loop takes one round, which takes no guess. The
/// places past the line are cut off without a branch. Reads 99 bytes from the
/// start of each round.
template <MarkPlaces (*kPlaces)(const char*), std::uint64_t (*kCut)(std::uint64_t, std::size_t),
          unsigned (*kSpeedsAt)(const char*, bool)>
[[gnu::always_inline]] inline DetailMarks ScanLine(const char* line, std::size_t length) {
  DetailMarks found;
  std::size_t base = 0;
  do {
    const char* p = line + base;
    const std::size_t left = length - base, far_left = left > 64 ? left - 64 : 0;
    const MarkPlaces a = kPlaces(p), b = kPlaces(p + 32), c = kPlaces(p + 64);
    const auto near = [](std::uint32_t first, std::uint32_t second) {
      return first | std::uint64_t{second} << 32;
    };
    // A mark counts where its last character lies in the line; only the first
    // " at " and " on " count.
    const std::size_t marks = Fitting(left, 4), far_marks = Fitting(far_left, 4);
    const std::size_t at =
        FirstPlace(base, kCut(near(a.ats, b.ats), marks), kCut(c.ats, far_marks));
    const std::size_t on =
        FirstPlace(base, kCut(near(a.ons, b.ons), marks), kCut(c.ons, far_marks));
    found.at = std::min(found.at, at);
    found.on = std::min(found.on, on);
    found.speeds |=
        SpeedsOf<kSpeedsAt>(p, kCut(near(a.candidates, b.candidates), Fitting(left, 2)), left) |
        SpeedsOf<kSpeedsAt>(p + 64, kCut(c.candidates, Fitting(far_left, 2)), far_left);
    base += 96;
  } while (base < length);
  return found;
}

#if defined(CALLBAR_X86_VECTORS)
// The processors that offer 32-byte blocks also count trailing zeros and cut a
// word in one instruction each, without a branch for a word that has no bit set.
// Each width is a function of its own, so that the choice between them costs the
// call no more than a test.
[[gnu::target("avx2,bmi,bmi2")]] DetailMarks ScanBy32(const char* line, std::size_t length) {
  return ScanLine<PlacesBy32, CutBy32, SpeedsAtBy32>(line, length);
}

[[gnu::noinline]] DetailMarks ScanBy16(const char* line, std::size_t length) {
  return ScanLine<PlacesBy16, Cut, SpeedsAt>(line, length);
}
#endif

}  // namespace

DetailMarks ScanDetail(std::string_view detail) {
#if defined(CALLBAR_X86_VECTORS)
  if (WideVectorsInUse()) return ScanBy32(detail.data(), detail.size());
  return ScanBy16(detail.data(), detail.size());
#else
  return ScanLine<PlacesPlain, Cut, SpeedsAt>(detail.data(), detail.size());
#endif
}
