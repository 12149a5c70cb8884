// The scan of a detail line: where " at " and " on " first stand and which
// speed tokens the line holds, in one look at the line.
//
// How: the line is looked at 96 places at a time, in blocks of 32 places. For
// each place a block tells whether a time mark or a date mark begins there, and
// whether one of the two pairs of characters that begin the word of a speed
// token stands there ("00", the end of every number token, and "LO", the start
// of "LOCAL"). At each such pair the eight bytes from three in front of it are
// read as one word and compared with every token's bytes at once. The blocks
// are made 32 or 16 bytes at a time with vector instructions on x86-64, and
// with 64-bit words on every other processor (the plain scan, which the tests
// also hold the vector scans against). Everything the blocks assume of the
// marks and tokens is checked below at compile time, against the record rules.
#include "calllog/scan/detail_scan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "calllog/record_rules.h"
#include "calllog/scan/eight_bytes.h"
#include "calllog/scan/vector_width.h"
#include "platform/line_reader.h"

#if defined(CALLBAR_X86_VECTORS)
#include <immintrin.h>
#endif

namespace {

// ---- What the scans assume of the rules, checked where it is assumed.

/// The bytes of a token's word: three in front of its pair, five from it on.
constexpr std::size_t kWordFront = 3;
constexpr std::size_t kWordBytes = 8;

constexpr bool IsDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

/// Where a token's pair stands in it: a number's last two characters, the
/// first two of any other token.
constexpr std::size_t PairOf(std::string_view token) {
  return IsDigits(token) && token.size() >= 2 ? token.size() - 2 : 0;
}

/// The two pairs the blocks look for, in the order of their last token (the
/// numbers' "00" is tested first, as the fastest order of the tests).
struct Pairs {
  char first[2] = {};
  char second[2] = {};
  int count = 0;
};

constexpr Pairs FindPairs() {
  Pairs pairs;
  for (std::size_t row = kSpeedCount; row-- > 0;) {
    const std::string_view token = kSpeedTokens[row];
    if (token.size() < 2) continue;  // refused below
    const char a = token[PairOf(token)], b = token[PairOf(token) + 1];
    if (pairs.count > 0 && pairs.first[0] == a && pairs.first[1] == b) continue;
    if (pairs.count > 1 && pairs.second[0] == a && pairs.second[1] == b) continue;
    if (pairs.count == 0) {
      pairs.first[0] = pairs.second[0] = a;
      pairs.first[1] = pairs.second[1] = b;
    } else if (pairs.count == 1) {
      pairs.second[0] = a;
      pairs.second[1] = b;
    }
    ++pairs.count;
  }
  return pairs;
}

constexpr Pairs kPairs = FindPairs();

constexpr bool EveryToken(bool (*holds)(std::string_view)) {
  for (std::string_view token : kSpeedTokens) {
    if (!holds(token)) return false;
  }
  return true;
}

static_assert(EveryToken([](std::string_view t) { return t.size() >= 2; }),
              "a speed token has at least two characters: the pair the scans look for first");
static_assert(kPairs.count <= 2,
              "the scans look for two pairs of characters, each a token's first two or, for a "
              "number, its last two; a token whose pair is a third one would never be found");
static_assert(EveryToken([](std::string_view t) { return PairOf(t) <= kWordFront; }),
              "a number token has at most five digits: the scans compare the eight bytes from "
              "three in front of its last two digits");
static_assert(EveryToken([](std::string_view t) {
                return t.size() - PairOf(t) <= kWordBytes - kWordFront;
              }),
              "a token has at most five characters from its pair on: the scans compare the eight "
              "bytes from three in front of the pair");
static_assert(kSpeedCount <= 32, "the tokens a line holds are handed out as the bits of a word");
static_assert(kTimeMark.size() == 4 && kDateMark.size() == 4,
              "the blocks test four bytes at each place: the bytes there and those moved on by "
              "one, two and three places");
static_assert(kTimeMark.front() == kDateMark.front() && kTimeMark.back() == kDateMark.back(),
              "the blocks test the first and the last characters of both marks in one go");
static_assert(kReadBehind >= kWordFront,
              "a token's word is read from three bytes in front of a pair at the line's start");

/// The speed tokens as they stand in the word of the eight bytes from three in
/// front of their pair on, first byte lowest: for each SpeedCount entry the bytes
/// of the word that the token covers, and their values. The rows are filled up to
/// whole blocks of kTokensPerBlock with rows that match no word.
constexpr std::size_t kTokensPerBlock = 4;
constexpr std::size_t kTokenBlocks = (kSpeedCount + kTokensPerBlock - 1) / kTokensPerBlock;

struct TokenWords {
  alignas(32) std::uint64_t masks[kTokenBlocks * kTokensPerBlock] = {};
  alignas(32) std::uint64_t values[kTokenBlocks * kTokensPerBlock] = {};
  /// For each count of bytes from the pair on (two to five), the tokens that have
  /// that many: those of more than two may run on past the line.
  unsigned from_pair[kWordBytes - kWordFront + 1] = {};
};

constexpr TokenWords MakeTokenWords() {
  TokenWords words;
  for (std::size_t row = 0; row < std::size(words.values); ++row) words.values[row] = 1;
  for (std::size_t speed = 0; speed < kSpeedCount; ++speed) {
    const std::string_view token = kSpeedTokens[speed];
    // A token the words cannot hold is refused above, with the reason.
    if (token.size() < 2 || PairOf(token) > kWordFront ||
        token.size() - PairOf(token) > kWordBytes - kWordFront) {
      continue;
    }
    const std::size_t at = kWordFront - PairOf(token);
    words.values[speed] = 0;
    for (std::size_t i = 0; i < token.size(); ++i) {
      words.values[speed] |= std::uint64_t{static_cast<unsigned char>(token[i])} << 8 * (at + i);
      words.masks[speed] |= std::uint64_t{0xFF} << 8 * (at + i);
    }
    words.from_pair[token.size() - PairOf(token)] |= 1u << speed;
  }
  return words;
}

constexpr TokenWords kTokenWords = MakeTokenWords();

// ---- The skeleton every width shares.

/// Where marks begin among 32 places of a line, one bit for each place: the time
/// mark, the date mark, and the token pairs. Places past the line may be set;
/// they are cut off before use.
struct MarkPlaces {
  std::uint32_t ats = 0;
  std::uint32_t ons = 0;
  std::uint32_t candidates = 0;
};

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

/// The word of the eight bytes from three in front of `pair` on, first byte lowest.
/// The three bytes in front of the line can be read and the one right in front is
/// no digit, so the look needs no test of where the line begins.
[[gnu::always_inline]] inline std::uint64_t WordAround(const char* pair) {
  return LoadEightBytes(pair - kWordFront);
}

/// `speeds` without the tokens that run on past the `room` bytes of the line
/// from their pair on.
[[gnu::always_inline]] inline unsigned KeepWithin(unsigned speeds, std::size_t room) {
  // A pair lies in the line, so only tokens that go on past it are tested; the
  // counts that no token has fold away. No branch: a pair at the line's end is rare.
  for (std::size_t bytes = 3; bytes < std::size(kTokenWords.from_pair); ++bytes) {
    speeds &= ~(kTokenWords.from_pair[bytes] & (0u - unsigned{room < bytes}));
  }
  return speeds;
}

/// The SpeedCount entries of the tokens whose pair begins at `pair`, with `room`
/// bytes of the line from there on, read from one word.
[[gnu::always_inline]] inline unsigned SpeedsAt(const char* pair, std::size_t room) {
  const std::uint64_t word = WordAround(pair);
  // Each test is made in full, without a branch: the tokens of a line are few.
  unsigned speeds = 0;
  for (std::size_t speed = 0; speed < kSpeedCount; ++speed) {
    speeds |= static_cast<unsigned>((word & kTokenWords.masks[speed]) == kTokenWords.values[speed])
              << speed;
  }
  return KeepWithin(speeds, room);
}

/// The speed tokens of the `candidates` of the places at `p`, of which `left`
/// lie in the line.
template <unsigned (*kSpeedsAt)(const char*, std::size_t)>
[[gnu::always_inline]] inline unsigned SpeedsOf(const char* p, std::uint64_t candidates,
                                                std::size_t left) {
  unsigned speeds = 0;
  for (; candidates != 0; candidates &= candidates - 1) {
    const std::size_t place = LowestSetBit(candidates);
    speeds |= kSpeedsAt(p + place, left - place);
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

/// The places one round of ScanLine looks at, and the bytes it reads from its start.
constexpr std::size_t kRoundPlaces = 96;
static_assert(kRoundPlaces + kTimeMark.size() - 1 <= kReadAhead,
              "a round reads three bytes past its places, which may lie behind the line");

/// The marks of a line, 96 places at a time: almost every detail line has up to
/// 96 characters, and then the loop takes one round, which takes no guess. The
/// places past the line are cut off without a branch.
template <MarkPlaces (*kPlaces)(const char*), std::uint64_t (*kCut)(std::uint64_t, std::size_t),
          unsigned (*kSpeedsAt)(const char*, std::size_t)>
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
    // time and date marks count.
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
    base += kRoundPlaces;
  } while (base < length);
  return found;
}

// ---- The plain blocks: 64-bit words, eight places at a time.

constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

/// `word` with the bytes that are `c` made 0.
inline std::uint64_t Unlike(std::uint64_t word, char c) {
  return word ^ (kEveryByte * static_cast<unsigned char>(c));
}

/// The high bit of each byte of `word` that is 0, and no other bit. The bytes of
/// several words compared with Unlike are all alike where their OR is 0, so that
/// each test of two or four characters takes one look.
inline std::uint64_t ZeroBytes(std::uint64_t x) {
  // The high bit of (low seven bits + 0x7F) | byte is set for every byte but 0.
  return ~(((x & ~kHighBits) + ~kHighBits) | x) & kHighBits;
}

/// The high bits of the eight bytes of `flags` as eight bits, byte 0 lowest.
inline std::uint32_t Gather(std::uint64_t flags) {
  return static_cast<std::uint32_t>(((flags >> 7) * 0x0102040810204080u) >> 56);
}

MarkPlaces PlacesPlain(const char* p) {
  MarkPlaces places;
  for (unsigned eighth = 0; eighth < 4; ++eighth) {
    const char* q = p + 8 * eighth;
    const std::uint64_t b0 = LoadEightBytes(q), b1 = LoadEightBytes(q + 1),
                        b2 = LoadEightBytes(q + 2), b3 = LoadEightBytes(q + 3);
    const std::uint64_t spaced = Unlike(b0, kTimeMark.front()) | Unlike(b3, kTimeMark.back());
    const unsigned shift = 8 * eighth;
    places.ats |= Gather(ZeroBytes(spaced | Unlike(b1, kTimeMark[1]) | Unlike(b2, kTimeMark[2])))
                  << shift;
    places.ons |= Gather(ZeroBytes(spaced | Unlike(b1, kDateMark[1]) | Unlike(b2, kDateMark[2])))
                  << shift;
    places.candidates |=
        Gather(ZeroBytes(Unlike(b0, kPairs.first[0]) | Unlike(b1, kPairs.first[1])) |
               ZeroBytes(Unlike(b0, kPairs.second[0]) | Unlike(b1, kPairs.second[1])))
        << shift;
  }
  return places;
}

// ---- The vector blocks of x86-64: 16 bytes on every such processor, 32 where
// it offers them.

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
    const __m128i spaced = _mm_and_si128(is(b0, kTimeMark.front()), is(b3, kTimeMark.back()));
    places.ats |=
        bits(_mm_and_si128(spaced, _mm_and_si128(is(b1, kTimeMark[1]), is(b2, kTimeMark[2]))));
    places.ons |=
        bits(_mm_and_si128(spaced, _mm_and_si128(is(b1, kDateMark[1]), is(b2, kDateMark[2]))));
    places.candidates |=
        bits(_mm_or_si128(_mm_and_si128(is(b0, kPairs.first[0]), is(b1, kPairs.first[1])),
                          _mm_and_si128(is(b0, kPairs.second[0]), is(b1, kPairs.second[1]))));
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
  const __m256i spaced = _mm256_and_si256(Is32(b0, kTimeMark.front()), Is32(b3, kTimeMark.back()));
  return {Bits32(_mm256_and_si256(
              spaced, _mm256_and_si256(Is32(b1, kTimeMark[1]), Is32(b2, kTimeMark[2])))),
          Bits32(_mm256_and_si256(
              spaced, _mm256_and_si256(Is32(b1, kDateMark[1]), Is32(b2, kDateMark[2])))),
          Bits32(_mm256_or_si256(
              _mm256_and_si256(Is32(b0, kPairs.first[0]), Is32(b1, kPairs.first[1])),
              _mm256_and_si256(Is32(b0, kPairs.second[0]), Is32(b1, kPairs.second[1]))))};
}

/// Cut in one instruction, on the processors that offer 32-byte blocks.
[[gnu::target("bmi2")]] inline std::uint64_t CutBy32(std::uint64_t bits, std::size_t places) {
  return _bzhi_u64(bits, static_cast<unsigned>(places));
}

/// SpeedsAt with the tests made kTokensPerBlock at a time, one 32-byte block of
/// token words after the other.
static_assert(kTokensPerBlock * sizeof(std::uint64_t) == sizeof(__m256i),
              "a 32-byte block holds four token words");

[[gnu::target("avx2")]] inline unsigned SpeedsAtBy32(const char* pair, std::size_t room) {
  const __m256i words = _mm256_set1_epi64x(static_cast<long long>(WordAround(pair)));
  unsigned speeds = 0;
  for (std::size_t first = 0; first < kTokenBlocks * kTokensPerBlock; first += kTokensPerBlock) {
    const __m256i masks =
        _mm256_load_si256(reinterpret_cast<const __m256i*>(kTokenWords.masks + first));
    const __m256i values =
        _mm256_load_si256(reinterpret_cast<const __m256i*>(kTokenWords.values + first));
    const __m256i equal = _mm256_cmpeq_epi64(_mm256_and_si256(words, masks), values);
    speeds |= static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(equal))) << first;
  }
  return KeepWithin(speeds, room);
}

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

DetailMarks ScanDetailPlain(std::string_view detail) {
  return ScanLine<PlacesPlain, Cut, SpeedsAt>(detail.data(), detail.size());
}

DetailMarks ScanDetail(std::string_view detail) {
#if defined(CALLBAR_X86_VECTORS)
  if (WideVectorsInUse()) return ScanBy32(detail.data(), detail.size());
  return ScanBy16(detail.data(), detail.size());
#else
  return ScanDetailPlain(detail);
#endif
}
