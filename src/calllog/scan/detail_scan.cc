// The scan of a detail line: where " at " and " on " first stand and which
// speed tokens the line holds, in one look at the line.
//
// How: the places of the line are told where one of the two pairs of characters
// that begin the word of a speed token stands ("00", the end of every number
// token, and "LO", the start of "LOCAL"); at each such pair the eight bytes from
// three in front of it are read as one word and compared with the tokens that
// the pair's first byte and the byte in front of it allow (one or two). For
// the marks, a line of up to 96 characters (almost every detail line) is told
// in one round of three blocks of 32 places where each mark begins, which takes
// neither a guess nor a loop; a longer one, in chunks of 64 places, only where
// two blanks stand three apart, as they do in both marks, and the few such
// places are compared with the marks. The marks are looked for only until both
// have been found, the pairs to the line's end. With vector instructions on
// x86-64 the places are told 32 or 16 bytes at a time; on every other processor
// 64-bit words tell eight places at a time, as in a long line (the plain scan,
// which the tests also hold the vector scans against).
// Everything the scans assume of the marks and tokens is checked below at
// compile time, against the record rules. The variant of a pass that gathers
// the calendar tally looks for the node word too, with the kernel of its width
// (calllog/scan/node_word.h), in the same call.
#include "calllog/scan/detail_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "calllog/call_lines.h"
#include "calllog/call_window.h"
#include "calllog/record_rules.h"
#include "calllog/scan/eight_bytes.h"
#include "calllog/scan/node_word.h"
#include "calllog/scan/vector_width.h"
#include "calllog/scan/word_bytes.h"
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
  /// For each byte, the tokens whose pair begins with it, and those that have it
  /// right in front of their pair or begin at their pair: the tokens a place can
  /// hold, told by two of its bytes, before its word is compared with them.
  unsigned at_pair[256] = {};
  unsigned in_front[256] = {};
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
    words.at_pair[static_cast<unsigned char>(token[PairOf(token)])] |= 1u << speed;
    for (unsigned byte = 0; byte < 256; ++byte) {
      if (PairOf(token) == 0 || static_cast<unsigned char>(token[PairOf(token) - 1]) == byte) {
        words.in_front[byte] |= 1u << speed;
      }
    }
  }
  return words;
}

constexpr TokenWords kTokenWords = MakeTokenWords();

// ---- What every width shares.

/// The bytes of the time and the date marks as words, first byte lowest.
constexpr auto kTimeWord = static_cast<std::uint32_t>(WordOfBytes(kTimeMark));
constexpr auto kDateWord = static_cast<std::uint32_t>(WordOfBytes(kDateMark));

/// How many places, from `base` on, a mark of `size` characters can begin at
/// and end within the line of `length` characters: fewer than 256, as a line has
/// at most 255 characters.
[[gnu::always_inline]] inline std::size_t Fitting(std::size_t left, std::size_t size) {
  // No branch: whether a line reaches a block's end differs from line to line.
  const std::ptrdiff_t places = static_cast<std::ptrdiff_t>(left + 1 - size);
  return static_cast<std::size_t>(places & ~(places >> 63));
}

/// The bits of the first `places` places of a block (of the vector scans only:
/// unused in the plain build).
[[gnu::always_inline, maybe_unused]] inline std::uint64_t Cut(std::uint64_t bits,
                                                              std::size_t places) {
  return bits & LowBits(places);
}

/// Takes the mark that may begin at `place` of `line`, where two blanks stand
/// three apart, as the first of its kind when it is one: the places are tested
/// in their order, so the least place found is the first.
[[gnu::always_inline]] inline void NoteMarkAt(const char* line, std::size_t place,
                                              DetailMarks& found) {
  const auto word = static_cast<std::uint32_t>(LoadEightBytes(line + place));
  found.at = std::min(found.at, word == kTimeWord ? place : kNowhere);
  found.on = std::min(found.on, word == kDateWord ? place : kNowhere);
}

/// Both marks found: neither changes again (kNowhere has every bit set).
[[gnu::always_inline]] inline bool MarksSettled(const DetailMarks& found) {
  return (found.at | found.on) != kNowhere;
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
  // Only the tokens that the pair's first byte and the byte in front of it allow
  // (one or two) are compared in full.
  unsigned speeds = 0;
  for (unsigned maybe = kTokenWords.at_pair[static_cast<unsigned char>(pair[0])] &
                        kTokenWords.in_front[static_cast<unsigned char>(pair[-1])];
       maybe != 0; maybe &= maybe - 1) {
    const unsigned speed = LowestSetBit(maybe);
    speeds |= static_cast<unsigned>((word & kTokenWords.masks[speed]) == kTokenWords.values[speed])
              << speed;
  }
  return KeepWithin(speeds, room);
}

/// The speed tokens at the `pairs` of the places at `p`, of which `left` lie in
/// the line.
template <unsigned (*kSpeedsAt)(const char*, std::size_t)>
[[gnu::always_inline]] inline unsigned SpeedsOf(const char* p, std::uint64_t pairs,
                                                std::size_t left) {
  unsigned speeds = 0;
  for (; pairs != 0; pairs &= pairs - 1) {
    const std::size_t place = LowestSetBit(pairs);
    speeds |= kSpeedsAt(p + place, left - place);
  }
  return speeds;
}

// ---- A short line, of up to 96 characters, as almost every detail line is: one
// round of three blocks of 32 places, in which each place is told whether a mark
// or a token's pair begins there, which takes neither a guess nor a loop.

/// Where marks begin among the 32 places of a block of a line, one bit for each
/// place: the time mark, the date mark, and the token pairs. Places past the
/// line may be set; they are cut off before use.
struct MarkPlaces {
  // Words of 64 bits, of which the lower 32 are used, as the scan combines them.
  std::uint64_t ats = 0;
  std::uint64_t ons = 0;
  std::uint64_t pairs = 0;
};

/// The places of a round, and of the longest line ScanShortLine takes.
constexpr std::size_t kRoundPlaces = 96;
static_assert(kRoundPlaces + kTimeMark.size() - 1 <= kReadAhead,
              "a round reads three bytes past its places, which may lie behind the line");

/// The first of the places `low` (places 0 to 63) and `high` (64 to 95), or
/// kNowhere (of the vector scans only: unused in the plain build).
[[gnu::always_inline, maybe_unused]] inline std::size_t FirstPlace(std::uint64_t low,
                                                                   std::uint64_t high) {
  const std::size_t place = low != 0 ? std::countr_zero(low) : 64 + std::countr_zero(high);
  return high == 0 && low == 0 ? kNowhere : place;
}

/// The marks of a line of at most kRoundPlaces characters. With a `window`
/// (kWindowed), the date the marks give decides, as `inside` tells, whether the
/// tokens are looked for.
template <MarkPlaces (*kPlaces)(const char*), std::uint64_t (*kCut)(std::uint64_t, std::size_t),
          unsigned (*kSpeedsAt)(const char*, std::size_t), bool kWindowed>
[[gnu::always_inline]] inline DetailMarks ScanShortLine(const char* line, std::size_t length,
                                                        const CallWindow* window, bool* inside) {
  const MarkPlaces a = kPlaces(line), b = kPlaces(line + 32), c = kPlaces(line + 64);
  const auto near = [](std::uint64_t first, std::uint64_t second) { return first | second << 32; };
  // A mark counts where its last character lies in the line; a token's pair too.
  const std::size_t far_left = length > 64 ? length - 64 : 0;
  const std::size_t marks = Fitting(length, kTimeMark.size());
  const std::size_t far_marks = Fitting(far_left, kTimeMark.size());
  DetailMarks found;
  found.at = FirstPlace(kCut(near(a.ats, b.ats), marks), kCut(c.ats, far_marks));
  found.on = FirstPlace(kCut(near(a.ons, b.ons), marks), kCut(c.ons, far_marks));
  if constexpr (kWindowed) {
    *inside = CallInWindow(*window, AfterMark(std::string_view(line, length), found.on));
    if (!*inside) return found;
  }
  // With a window the pairs are worked out only now, for a call inside it; the
  // compiler drops the pairs of the blocks above, which are not used then.
  const MarkPlaces pa = kWindowed ? kPlaces(line) : a;
  const MarkPlaces pb = kWindowed ? kPlaces(line + 32) : b;
  const MarkPlaces pc = kWindowed ? kPlaces(line + 64) : c;
  found.speeds =
      SpeedsOf<kSpeedsAt>(line, kCut(near(pa.pairs, pb.pairs), Fitting(length, 2)), length) |
      SpeedsOf<kSpeedsAt>(line + 64, kCut(pc.pairs, Fitting(far_left, 2)), far_left);
  return found;
}

// ---- A long line: chunks of 64 places, in which only the few places where two
// blanks stand three apart, as they do in both marks, are compared with the
// marks, until both are found.

/// Where two blanks stand three apart and where token pairs begin, among the 64
/// places of a chunk of a line, one bit for each place. Places past the line may
/// be set; they are cut off before use.
struct ChunkPlaces {
  std::uint64_t spaced = 0;
  std::uint64_t pairs = 0;
};

/// The places of a chunk, and the bytes a chunk reads from its start.
constexpr std::size_t kChunkPlaces = 64;
static_assert(kChunkPlaces + kTimeMark.size() - 1 <= kReadAhead,
              "a chunk reads three bytes past its places, which may lie behind the line");

/// The marks of a line of more than kRoundPlaces characters: the blanks are
/// looked for only until both marks are found (only the first of each counts),
/// the pairs to the line's end. With a `window` (kWindowed), the date the marks
/// give decides, as `inside` tells, whether the tokens are looked for: until then
/// only the blanks are looked for, and the pairs of the chunks read are worked out
/// again only for a call that falls in the window (most of a narrow window's calls
/// fall outside it).
template <ChunkPlaces (*kPlaces)(const char*), std::uint64_t (*kCut)(std::uint64_t, std::size_t),
          unsigned (*kSpeedsAt)(const char*, std::size_t), bool kWindowed>
[[gnu::always_inline]] inline DetailMarks ScanLongLine(const char* line, std::size_t length,
                                                       const CallWindow* window, bool* inside) {
  DetailMarks found;
  std::size_t base = 0;
  do {
    const ChunkPlaces places = kPlaces(line + base);
    const std::size_t left = length - base;
    for (std::uint64_t spaced = kCut(places.spaced, Fitting(left, kTimeMark.size())); spaced != 0;
         spaced &= spaced - 1) {
      NoteMarkAt(line, base + LowestSetBit(spaced), found);
    }
    // With a window the pairs are not used here: the compiler drops their work.
    if constexpr (!kWindowed) {
      found.speeds |= SpeedsOf<kSpeedsAt>(line + base, kCut(places.pairs, Fitting(left, 2)), left);
    }
    base += kChunkPlaces;
  } while (base < length && !MarksSettled(found));
  if constexpr (kWindowed) {
    *inside = CallInWindow(*window, AfterMark(std::string_view(line, length), found.on));
    if (!*inside) return found;
    base = 0;
  }
  for (; base < length; base += kChunkPlaces) {
    // What kPlaces works out of a chunk and is not used costs nothing: the
    // compiler drops that work.
    const std::size_t left = length - base;
    found.speeds |=
        SpeedsOf<kSpeedsAt>(line + base, kCut(kPlaces(line + base).pairs, Fitting(left, 2)), left);
  }
  return found;
}

// ---- The plain blocks: 64-bit words, eight places at a time.

/// Where two blanks stand three apart (`spaced`, when looked for) and where
/// token pairs begin (`pairs`, when looked for) among the eight places of a word,
/// as the high bits of their bytes.
struct WordPlaces {
  std::uint64_t spaced = 0;
  std::uint64_t pairs = 0;
};

template <bool kMarks, bool kSpeeds>
[[gnu::always_inline]] inline WordPlaces PlacesOfWord(const char* q) {
  WordPlaces places;
  const std::uint64_t b0 = LoadEightBytes(q);
  if constexpr (kMarks) {
    places.spaced =
        ZeroBytes(Unlike(b0, kTimeMark.front()) | Unlike(LoadEightBytes(q + 3), kTimeMark.back()));
  }
  if constexpr (kSpeeds) {
    const std::uint64_t b1 = LoadEightBytes(q + 1);
    places.pairs = ZeroBytes(Unlike(b0, kPairs.first[0]) | Unlike(b1, kPairs.first[1])) |
                   ZeroBytes(Unlike(b0, kPairs.second[0]) | Unlike(b1, kPairs.second[1]));
  }
  return places;
}

/// Compares the `places` of the word at place `base` of `line`, of which `left`
/// lie in the line, with the marks and the tokens.
[[gnu::always_inline]] inline void NotePlacesOfWord(const char* line, std::size_t base,
                                                    std::size_t left, WordPlaces places,
                                                    DetailMarks& found) {
  for (; places.spaced != 0; places.spaced &= places.spaced - 1) {
    NoteMarkAt(line, base + ByteOf(places.spaced), found);
  }
  for (; places.pairs != 0; places.pairs &= places.pairs - 1) {
    const std::size_t place = ByteOf(places.pairs);
    found.speeds |= SpeedsAt(line + base + place, left - place);
  }
}

/// The places of a word whose marks and pairs lie whole in the line when `left`
/// of its characters lie in it.
constexpr std::size_t kWholeWord = 8 + kTimeMark.size() - 1;

/// The places of a word kept when fewer than kWholeWord of its characters lie in
/// the line, by that count: a mark counts where its last character lies in the
/// line, a token's pair too.
constexpr auto kLastWords = [] {
  std::array<WordPlaces, kWholeWord> cuts{};
  for (std::size_t left = 0; left < kWholeWord; ++left) {
    for (std::size_t place = 0; place < 8; ++place) {
      const std::uint64_t high_bit = std::uint64_t{0x80} << 8 * place;
      if (place + kTimeMark.size() <= left) cuts[left].spaced |= high_bit;
      if (place + 2 <= left) cuts[left].pairs |= high_bit;
    }
  }
  return cuts;
}();

/// The words of ScanPlain from place `base` on, for the marks when `kMarks`
/// (until both are found) and for the tokens when `kSpeeds`: one word a step
/// while it lies whole in the line, most of which hold neither blanks three
/// apart nor a pair and cost one test, then the last one or two with the places
/// past the line cut off. Where the marks are found, the rest is left; the place
/// after the last word looked at is returned.
template <bool kMarks, bool kSpeeds>
[[gnu::always_inline]] inline std::size_t ScanWords(const char* line, std::size_t length,
                                                    std::size_t base, DetailMarks& found) {
  // The words from `whole` on reach past the line. One word a step, not two:
  // where the blanks of a line's words stand three apart, most steps of two
  // would find a place to compare, and the steps to the marks would be longer.
  const std::size_t whole = Fitting(length, kWholeWord);
  for (; base < whole; base += 8) {
    const WordPlaces places = PlacesOfWord<kMarks, kSpeeds>(line + base);
    if ((places.spaced | places.pairs) == 0) continue;
    NotePlacesOfWord(line, base, length - base, places, found);
    if (kMarks && MarksSettled(found)) return base + 8;
  }
  for (; base < length; base += 8) {
    // The last word or two, whose marks or pairs may reach past the line.
    WordPlaces places = PlacesOfWord<kMarks, kSpeeds>(line + base);
    places.spaced &= kLastWords[length - base].spaced;
    places.pairs &= kLastWords[length - base].pairs;
    NotePlacesOfWord(line, base, length - base, places, found);
    if (kMarks && MarksSettled(found)) return base + 8;
  }
  return base;
}

/// The marks of a line, eight places at a time, as ScanLongLine finds them: the
/// marks where two blanks stand three apart, until both are found, the tokens
/// at their pairs to the line's end. With a `window` (kWindowed), the tokens are
/// looked for from the line's start again once the date the marks give falls in
/// it, as `inside` then tells.
template <bool kWindowed>
[[gnu::always_inline]] inline DetailMarks ScanPlain(const char* line, std::size_t length,
                                                    const CallWindow* window, bool* inside) {
  static_assert(kWholeWord <= kReadAhead,
                "a word reads three bytes past its places, which may lie behind the line");
  DetailMarks found;
  std::size_t base = ScanWords<true, !kWindowed>(line, length, 0, found);
  if constexpr (kWindowed) {
    *inside = CallInWindow(*window, AfterMark(std::string_view(line, length), found.on));
    if (!*inside) return found;
    base = 0;
  }
  ScanWords<false, true>(line, length, base, found);
  return found;
}

// ---- The vector blocks of x86-64: 16 bytes on every such processor, 32 where
// it offers them.

#if defined(CALLBAR_X86_VECTORS)

/// A byte repeated over a 32-byte block, which a comparison reads from memory:
/// held in a register each, the bytes sought outnumber the registers.
struct alignas(32) ByteRow {
  char bytes[32];
};

template <char kByte>
constexpr ByteRow kRowOf = [] {
  ByteRow row{};
  for (char& byte : row.bytes) byte = kByte;
  return row;
}();

/// The places of `bytes` that hold `kByte`.
template <char kByte>
[[gnu::always_inline]] inline __m128i Is16(__m128i bytes) {
  return _mm_cmpeq_epi8(bytes, _mm_load_si128(reinterpret_cast<const __m128i*>(&kRowOf<kByte>)));
}

/// The places of 16 bytes that begin a token's pair, from the blocks of the
/// bytes at each place (`b0`) and one on (`b1`).
[[gnu::always_inline]] inline __m128i PairsBy16(__m128i b0, __m128i b1) {
  return _mm_or_si128(_mm_and_si128(Is16<kPairs.first[0]>(b0), Is16<kPairs.first[1]>(b1)),
                      _mm_and_si128(Is16<kPairs.second[0]>(b0), Is16<kPairs.second[1]>(b1)));
}

[[gnu::always_inline]] inline MarkPlaces MarksBy16(const char* p) {
  MarkPlaces places;
  for (unsigned half = 0; half < 2; ++half) {
    const char* q = p + 16 * half;
    const auto load = [q](int offset) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + offset));
    };
    const __m128i b0 = load(0), b1 = load(1), b2 = load(2), b3 = load(3);
    const auto bits = [half](__m128i mask) {
      return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(mask))} << (16 * half);
    };
    const __m128i spaced = _mm_and_si128(Is16<kTimeMark.front()>(b0), Is16<kTimeMark.back()>(b3));
    places.ats |=
        bits(_mm_and_si128(spaced, _mm_and_si128(Is16<kTimeMark[1]>(b1), Is16<kTimeMark[2]>(b2))));
    places.ons |=
        bits(_mm_and_si128(spaced, _mm_and_si128(Is16<kDateMark[1]>(b1), Is16<kDateMark[2]>(b2))));
    places.pairs |= bits(PairsBy16(b0, b1));
  }
  return places;
}

[[gnu::always_inline]] inline ChunkPlaces PlacesBy16(const char* p) {
  ChunkPlaces places;
  for (unsigned block = 0; block < kChunkPlaces / 16; ++block) {
    const char* q = p + 16 * block;
    const auto load = [q](int offset) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + offset));
    };
    const __m128i b0 = load(0), b1 = load(1), b3 = load(3);
    const auto bits = [block](__m128i mask) {
      return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(mask))} << (16 * block);
    };
    places.spaced |= bits(_mm_and_si128(Is16<kTimeMark.front()>(b0), Is16<kTimeMark.back()>(b3)));
    places.pairs |= bits(PairsBy16(b0, b1));
  }
  return places;
}

[[gnu::target("avx2")]] inline __m256i Load32(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

template <char kByte>
[[gnu::target("avx2")]] inline __m256i Is32(__m256i bytes) {
  return _mm256_cmpeq_epi8(bytes,
                           _mm256_load_si256(reinterpret_cast<const __m256i*>(&kRowOf<kByte>)));
}

[[gnu::target("avx2")]] inline std::uint32_t Bits32(__m256i mask) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(mask));
}

/// PairsBy16 of 32 bytes.
[[gnu::target("avx2")]] inline __m256i PairsBy32(__m256i b0, __m256i b1) {
  return _mm256_or_si256(_mm256_and_si256(Is32<kPairs.first[0]>(b0), Is32<kPairs.first[1]>(b1)),
                         _mm256_and_si256(Is32<kPairs.second[0]>(b0), Is32<kPairs.second[1]>(b1)));
}

[[gnu::target("avx2")]] inline MarkPlaces MarksBy32(const char* p) {
  const __m256i b0 = Load32(p), b1 = Load32(p + 1), b2 = Load32(p + 2), b3 = Load32(p + 3);
  const __m256i spaced = _mm256_and_si256(Is32<kTimeMark.front()>(b0), Is32<kTimeMark.back()>(b3));
  return {Bits32(_mm256_and_si256(
              spaced, _mm256_and_si256(Is32<kTimeMark[1]>(b1), Is32<kTimeMark[2]>(b2)))),
          Bits32(_mm256_and_si256(
              spaced, _mm256_and_si256(Is32<kDateMark[1]>(b1), Is32<kDateMark[2]>(b2)))),
          Bits32(PairsBy32(b0, b1))};
}

[[gnu::target("avx2")]] inline ChunkPlaces PlacesBy32(const char* p) {
  ChunkPlaces places;
  for (unsigned block = 0; block < kChunkPlaces / 32; ++block) {
    const char* q = p + 32 * block;
    const __m256i b0 = Load32(q), b1 = Load32(q + 1), b3 = Load32(q + 3);
    const std::uint64_t spaced =
        Bits32(_mm256_and_si256(Is32<kTimeMark.front()>(b0), Is32<kTimeMark.back()>(b3)));
    const std::uint64_t pairs = Bits32(PairsBy32(b0, b1));
    places.spaced |= spaced << (32 * block);
    places.pairs |= pairs << (32 * block);
  }
  return places;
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
// Each width, for short lines and long, with a window and without, is a function
// of its own, so that the choice between them costs the call no more than a test.
template <bool kWindowed>
[[gnu::target("avx2,bmi,bmi2"), gnu::noinline]] DetailMarks ShortBy32(const char* line,
                                                                      std::size_t length,
                                                                      const CallWindow* window,
                                                                      bool* inside) {
  return ScanShortLine<MarksBy32, CutBy32, SpeedsAtBy32, kWindowed>(line, length, window, inside);
}

template <bool kWindowed>
[[gnu::target("avx2,bmi,bmi2"), gnu::noinline]] DetailMarks LongBy32(const char* line,
                                                                     std::size_t length,
                                                                     const CallWindow* window,
                                                                     bool* inside) {
  return ScanLongLine<PlacesBy32, CutBy32, SpeedsAtBy32, kWindowed>(line, length, window, inside);
}

template <bool kWindowed>
[[gnu::noinline]] DetailMarks ShortBy16(const char* line, std::size_t length,
                                        const CallWindow* window, bool* inside) {
  return ScanShortLine<MarksBy16, Cut, SpeedsAt, kWindowed>(line, length, window, inside);
}

template <bool kWindowed>
[[gnu::noinline]] DetailMarks LongBy16(const char* line, std::size_t length,
                                       const CallWindow* window, bool* inside) {
  return ScanLongLine<PlacesBy16, Cut, SpeedsAt, kWindowed>(line, length, window, inside);
}

// The scans of each width that tell also where the node word first stands: a
// short line scanned in the same call, a long one by the long line's scan.
[[gnu::target("avx2,bmi,bmi2")]] DetailMarks ScanAndNodeBy32(const char* line, std::size_t length,
                                                             std::size_t* node) {
  const DetailMarks marks =
      length > kRoundPlaces
          ? LongBy32<false>(line, length, nullptr, nullptr)
          : ScanShortLine<MarksBy32, CutBy32, SpeedsAtBy32, false>(line, length, nullptr, nullptr);
  *node = FirstNodeWordBy32(line, length);
  return marks;
}

DetailMarks ScanAndNodeBy16(const char* line, std::size_t length, std::size_t* node) {
  const DetailMarks marks = length > kRoundPlaces ? LongBy16<false>(line, length, nullptr, nullptr)
                                                  : ScanShortLine<MarksBy16, Cut, SpeedsAt, false>(
                                                        line, length, nullptr, nullptr);
  *node = FirstNodeWordBy16(line, length);
  return marks;
}

#endif

template <bool kWindowed>
[[gnu::noinline]] DetailMarks ScanPlainLine(const char* line, std::size_t length,
                                            const CallWindow* window, bool* inside) {
  return ScanPlain<kWindowed>(line, length, window, inside);
}

DetailMarks ScanPlainAndNode(const char* line, std::size_t length, std::size_t* node) {
  *node = FirstNodeWordPlain(line, length);
  return ScanPlain<false>(line, length, nullptr, nullptr);
}

/// The marks of a detail line at the widest width in use.
template <bool kWindowed>
[[gnu::always_inline]] inline DetailMarks ScanAtWidth(std::string_view detail,
                                                      const CallWindow* window, bool* inside) {
#if defined(CALLBAR_X86_VECTORS)
  const char* line = detail.data();
  const std::size_t length = detail.size();
  // Whether lines are short or long seldom changes from one call to the next.
  const bool long_line = length > kRoundPlaces;
  if (VectorBytesInUse() >= 32) {
    return long_line ? LongBy32<kWindowed>(line, length, window, inside)
                     : ShortBy32<kWindowed>(line, length, window, inside);
  }
  return long_line ? LongBy16<kWindowed>(line, length, window, inside)
                   : ShortBy16<kWindowed>(line, length, window, inside);
#else
  // With one width there is nothing to choose: the scan is made in the call itself.
  return ScanPlain<kWindowed>(detail.data(), detail.size(), window, inside);
#endif
}

}  // namespace

DetailMarks ScanDetail(std::string_view detail) {
  return ScanAtWidth<false>(detail, nullptr, nullptr);
}

DetailMarks ScanDetailInWindow(std::string_view detail, const CallWindow& window, bool& inside) {
  return ScanAtWidth<true>(detail, &window, &inside);
}

DetailMarks ScanDetailAndNode(std::string_view detail, std::size_t& node) {
  return DetailAndNodeScanInUse()(detail.data(), detail.size(), &node);
}

DetailAndNodeScan DetailAndNodeScanInUse() {
#if defined(CALLBAR_X86_VECTORS)
  return VectorBytesInUse() >= 32 ? ScanAndNodeBy32 : ScanAndNodeBy16;
#else
  return ScanPlainAndNode;
#endif
}

DetailMarks ScanDetailPlainAndNode(std::string_view detail, std::size_t& node) {
  return ScanPlainAndNode(detail.data(), detail.size(), &node);
}

DetailMarks ScanDetailPlain(std::string_view detail) {
  return ScanPlainLine<false>(detail.data(), detail.size(), nullptr, nullptr);
}

DetailMarks ScanDetailPlainInWindow(std::string_view detail, const CallWindow& window,
                                    bool& inside) {
  return ScanPlainLine<true>(detail.data(), detail.size(), &window, &inside);
}
