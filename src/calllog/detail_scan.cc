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

/// Where marks begin among 64 places of a line, one bit for each place: " at ",
/// " on ", and the candidates of a speed token, "00" (every number token ends in
/// it) and "LO" (the start of "LOCAL"), which are told afterwards. Places past the
/// line may be set; they are cleared before use.
struct MarkPlaces {
  std::uint64_t ats = 0;
  std::uint64_t ons = 0;
  std::uint64_t candidates = 0;
};

// The places of the 64 bytes at `p` of which `left` (1 or more) lie in the line,
// one way for each width of vector the processor may offer: each looks at the
// bytes and at the bytes moved on by one, two and three places, so that a mark of
// up to four characters is told at every place at once. They read 67 bytes.

#if defined(CALLBAR_X86_VECTORS)

MarkPlaces PlacesBy16(const char* p, std::size_t left) {
  MarkPlaces places;
  for (unsigned part = 0; part < 4 && 16 * part < left; ++part) {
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

[[gnu::target("avx2")]] inline std::uint64_t Bits32(__m256i mask) {
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(mask))};
}

/// The places of the 32 bytes at `p`, as the low bits of each.
[[gnu::target("avx2")]] inline MarkPlaces PlacesOf32(const char* p) {
  const __m256i b0 = Load32(p), b1 = Load32(p + 1), b2 = Load32(p + 2), b3 = Load32(p + 3);
  const __m256i spaced = _mm256_and_si256(Is32(b0, ' '), Is32(b3, ' '));
  return {Bits32(_mm256_and_si256(spaced, _mm256_and_si256(Is32(b1, 'a'), Is32(b2, 't')))),
          Bits32(_mm256_and_si256(spaced, _mm256_and_si256(Is32(b1, 'o'), Is32(b2, 'n')))),
          Bits32(_mm256_or_si256(_mm256_and_si256(Is32(b0, '0'), Is32(b1, '0')),
                                 _mm256_and_si256(Is32(b0, 'L'), Is32(b1, 'O'))))};
}

/// The second 32 bytes are looked at only when the line reaches into them.
[[gnu::target("avx2")]] inline MarkPlaces PlacesBy32(const char* p, std::size_t left) {
  const MarkPlaces low = PlacesOf32(p);
  if (left <= 32) return low;
  const MarkPlaces high = PlacesOf32(p + 32);
  return {low.ats | high.ats << 32, low.ons | high.ons << 32,
          low.candidates | high.candidates << 32};
}

#else

MarkPlaces PlacesPlain(const char* p, std::size_t left) {
  MarkPlaces places;
  for (unsigned k = 0; k < 64 && k < left; ++k) {
    const char* q = p + k;
    const bool spaced = q[0] == ' ' && q[3] == ' ';
    places.ats |= std::uint64_t{spaced && q[1] == 'a' && q[2] == 't'} << k;
    places.ons |= std::uint64_t{spaced && q[1] == 'o' && q[2] == 'n'} << k;
    places.candidates |= std::uint64_t{(q[0] == '0' && q[1] == '0') || (q[0] == 'L' && q[1] == 'O')}
                         << k;
  }
  return places;
}

#endif

/// The places of a word where a mark of `size` characters that begins there ends
/// within the `left` characters of the line from the word on.
[[gnu::always_inline]] inline std::uint64_t Fitting(std::size_t left, std::size_t size) {
  const std::ptrdiff_t places = static_cast<std::ptrdiff_t>(left - size + 1);
  return LowBits(static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(places, 0, 64)));
}

/// The bytes of `text`, the characters in front of a "00", as they stand in the
/// word of the three bytes in front of the pair and its first '0', first byte lowest.
constexpr std::uint32_t Front(std::string_view text) {
  std::uint32_t bytes = 0;
  for (const char c : text) bytes = bytes >> 8 | std::uint32_t{static_cast<unsigned char>(c)} << 16;
  return bytes;
}

/// The SpeedCount entries of the number token whose "00" begins at `pair`: every
/// number token ends in "00", and the characters in front tell which. The three
/// bytes in front of the line can be read and the one right in front is no
/// digit, so the look needs no test of where the line begins.
[[gnu::always_inline]] inline unsigned SpeedsEndingAt(const char* pair) {
  std::uint32_t word;
  std::memcpy(&word, pair - 3, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap32(word);
  const std::uint32_t one = word & 0x00FF0000u, two = word & 0x00FFFF00u;
  const std::uint32_t three = word & 0x00FFFFFFu;
  // Each test is made in full, without a branch: the tokens of a line are few.
  const auto bit = [](bool holds, int speed) { return static_cast<unsigned>(holds) << speed; };
  return bit(one == Front("3"), k300) | bit(two == Front("12"), k1200) |
         bit(two == Front("24"), k2400) | bit(two == Front("48"), k4800) |
         bit(two == Front("96"), k9600) | bit(three == Front("144"), k14400) |
         bit(three == Front("168"), k16800);
}

/// The speed tokens whose "00" or "LO" begins at the `candidates` of a word at
/// `word`, of which `left` characters lie in the line.
[[gnu::always_inline]] inline unsigned SpeedsAt(const char* word, std::uint64_t candidates,
                                                std::size_t left) {
  unsigned speeds = 0;
  for (; candidates != 0; candidates &= candidates - 1) {
    const std::size_t place = LowestSetBit(candidates);
    const char* p = word + place;
    if (p[0] == '0') {
      speeds |= SpeedsEndingAt(p);
    } else if (place + 5 <= left && p[2] == 'C' && p[3] == 'A' && p[4] == 'L') {
      speeds |= 1u << kLocal;
    }
  }
  return speeds;
}

/// The marks of a line, 64 places at a time.
template <MarkPlaces (*kPlaces)(const char*, std::size_t)>
[[gnu::always_inline]] inline DetailMarks ScanLine(const char* line, std::size_t length) {
  DetailMarks found;
  // Two words at least: almost every detail line has up to 128 characters, and
  // then the loop always takes two rounds, which takes no guess.
  const std::size_t words = length > 128 ? (length + 63) / 64 : 2;
  for (std::size_t base = 0; base < 64 * words; base += 64) {
    const std::size_t left = std::max(length, base) - base;  // no branch: lines differ
    const MarkPlaces places = kPlaces(line + base, left);
    // A mark counts where its last character lies in the line; only the first
    // " at " and " on " count.
    const std::uint64_t ats = places.ats & Fitting(left, 4), ons = places.ons & Fitting(left, 4);
    const std::size_t at_here = base + static_cast<std::size_t>(std::countr_zero(ats));
    const std::size_t on_here = base + static_cast<std::size_t>(std::countr_zero(ons));
    found.at = std::min(found.at, ats != 0 ? at_here : kNowhere);
    found.on = std::min(found.on, ons != 0 ? on_here : kNowhere);
    found.speeds |= SpeedsAt(line + base, places.candidates & Fitting(left, 2), left);
  }
  return found;
}

#if defined(CALLBAR_X86_VECTORS)
// The processors that offer 32-byte blocks also count trailing zeros in one
// instruction, without a branch for a word that has no bit set.
[[gnu::target("avx2,bmi")]] DetailMarks ScanBy32(const char* line, std::size_t length) {
  return ScanLine<PlacesBy32>(line, length);
}
#endif

}  // namespace

DetailMarks ScanDetail(std::string_view detail) {
#if defined(CALLBAR_X86_VECTORS)
  if (WideVectorsInUse()) return ScanBy32(detail.data(), detail.size());
  return ScanLine<PlacesBy16>(detail.data(), detail.size());
#else
  return ScanLine<PlacesPlain>(detail.data(), detail.size());
#endif
}
