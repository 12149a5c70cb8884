// The detail line of a record read in place in the read buffer, looked at 64
// places at a time in blocks of the widest width the processor offers.
#include <cstdint>

#include "calllog/call_tally.h"
#include "calllog/detail_scan.h"
#include "util/byte_words.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

/// The places in 64 bytes of a line where marks can begin, one bit per place:
/// " at ", " on ", and those of "00" (every number token ends in it) and of
/// "LO", which are told afterwards.
struct MarkPlaces {
  std::uint64_t ats = 0;
  std::uint64_t ons = 0;
  std::uint64_t candidates = 0;
};

/// The bytes in front of a "00", as they stand in the word of the three bytes
/// in front of it and its first '0'.
constexpr std::uint32_t InFront(char a, char b) {
  return std::uint32_t{static_cast<unsigned char>(a)} << 8 |
         std::uint32_t{static_cast<unsigned char>(b)} << 16;
}
constexpr std::uint32_t InFront(char c, char a, char b) {
  return std::uint32_t{static_cast<unsigned char>(c)} | InFront(a, b);
}

/// The speed token whose "00" begins at `pair`. The byte in front of the line
/// is the end of the line before, which no token holds, so the three bytes in
/// front of the pair are read without a test of where the line begins. Told
/// without branches: which token stands here is as varied as the calls.
[[gnu::always_inline]] inline unsigned SpeedEndingAt(const char* pair) {
  const std::uint32_t word = LoadWord32(pair - 3);
  const std::uint32_t one = word & 0x00FF0000u, two = word & 0x00FFFF00u,
                      three = word & 0x00FFFFFFu;
  const auto bit = [](bool holds, SpeedIndex speed) { return unsigned{holds} << speed; };
  return bit(one == InFront('\0', '3'), k300) | bit(two == InFront('1', '2'), k1200) |
         bit(two == InFront('2', '4'), k2400) | bit(two == InFront('4', '8'), k4800) |
         bit(two == InFront('9', '6'), k9600) | bit(three == InFront('1', '4', '4'), k14400) |
         bit(three == InFront('1', '6', '8'), k16800);
}

/// The places of `places` in front of place `end` of its 64, which lies in 1 to 64.
[[gnu::always_inline]] inline MarkPlaces PlacesBefore(MarkPlaces places, std::size_t end) {
  const std::uint64_t inside = ~std::uint64_t{0} >> (64 - end);
  return {places.ats & inside, places.ons & inside, places.candidates & inside};
}

/// The speed tokens whose places of "00" or "LO" from `base` on are `candidates`.
[[gnu::always_inline]] inline unsigned SpeedsAt(const char* line, std::size_t base,
                                                std::uint64_t candidates) {
  unsigned speeds = 0;
  for (; candidates != 0; candidates &= candidates - 1) {
    const char* p = line + base + __builtin_ctzll(candidates);
    if (p[0] == '0') {
      speeds |= SpeedEndingAt(p);
    } else if (p[2] == 'C' && p[3] == 'A' && p[4] == 'L') {
      speeds |= 1u << kLocal;
    }
  }
  return speeds;
}

/// Takes the marks whose places in the 64 bytes from `base` are given; `base`
/// lies before `length`. The places from the line's end on are cut off first: a
/// mark that runs into the end meets the carriage return, which none holds.
[[gnu::always_inline]] inline void TakeMarks(const char* line, std::size_t length, std::size_t base,
                                             MarkPlaces places, DetailMarks& found) {
  places = PlacesBefore(places, length - base < 64 ? length - base : 64);
  // The first " at " and " on " are the lowest bits.
  if (found.at == kNowhere && places.ats != 0) {
    found.at = base + static_cast<unsigned>(__builtin_ctzll(places.ats));
  }
  if (found.on == kNowhere && places.ons != 0) {
    found.on = base + static_cast<unsigned>(__builtin_ctzll(places.ons));
  }
  found.speeds |= SpeedsAt(line, base, places.candidates);
}

/// The line looked at 64 places at a time; `Places` gives the places of 64 bytes.
/// Most detail lines are of 40 to 128 characters: their one or two chunks are
/// taken together, the first " at " and " on " from the two at once.
template <MarkPlaces (*Places)(const char*)>
[[gnu::always_inline]] inline DetailMarks ScanByChunks(const char* line, std::size_t length) {
  DetailMarks found;
  if (length == 0 || length > 128) {
    for (std::size_t base = 0; base < length; base += 64) {
      TakeMarks(line, length, base, Places(line + base), found);
    }
    return found;
  }
  const MarkPlaces low = PlacesBefore(Places(line), length < 64 ? length : 64);
  MarkPlaces high;
  if (length > 64) high = PlacesBefore(Places(line + 64), length - 64);
  const auto first = [](std::uint64_t low_bits, std::uint64_t high_bits) {
    if (low_bits != 0) return std::size_t{static_cast<unsigned>(__builtin_ctzll(low_bits))};
    if (high_bits != 0) return 64 + std::size_t{static_cast<unsigned>(__builtin_ctzll(high_bits))};
    return kNowhere;
  };
  found.at = first(low.ats, high.ats);
  found.on = first(low.ons, high.ons);
  found.speeds = SpeedsAt(line, 0, low.candidates) | SpeedsAt(line, 64, high.candidates);
  return found;
}

#if defined(__SSE2__)

/// The places of 16 bytes, with four loads at the block and one, two and three
/// places on: " at " and " on " are compared whole, "00" and "LO" by their two bytes.
[[gnu::always_inline]] inline MarkPlaces PlacesOf16(const char* block) {
  const auto load = [](const char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  };
  const auto is = [](__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
  const __m128i b0 = load(block), b1 = load(block + 1), b2 = load(block + 2), b3 = load(block + 3);
  const __m128i spaced = _mm_and_si128(is(b0, ' '), is(b3, ' '));
  const __m128i at = _mm_and_si128(spaced, _mm_and_si128(is(b1, 'a'), is(b2, 't')));
  const __m128i on = _mm_and_si128(spaced, _mm_and_si128(is(b1, 'o'), is(b2, 'n')));
  const __m128i marks = _mm_or_si128(_mm_and_si128(is(b0, '0'), is(b1, '0')),
                                     _mm_and_si128(is(b0, 'L'), is(b1, 'O')));
  const auto bits = [](__m128i v) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v)));
  };
  return {bits(at), bits(on), bits(marks)};
}

[[gnu::always_inline]] inline MarkPlaces PlacesOf64By16(const char* chunk) {
  MarkPlaces places;
  for (unsigned k = 0; k < 4; ++k) {
    const MarkPlaces block = PlacesOf16(chunk + 16 * k);
    places.ats |= block.ats << (16 * k);
    places.ons |= block.ons << (16 * k);
    places.candidates |= block.candidates << (16 * k);
  }
  return places;
}

DetailMarks ScanBy16(const char* line, std::size_t length) {
  return ScanByChunks<PlacesOf64By16>(line, length);
}

#endif

#if defined(__x86_64__)

/// The places of 32 bytes, as PlacesOf16.
[[gnu::target("avx2"), gnu::always_inline]] inline MarkPlaces PlacesOf32(const char* block) {
  const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
  const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 1));
  const __m256i b2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 2));
  const __m256i b3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 3));
  const __m256i spaced = _mm256_and_si256(_mm256_cmpeq_epi8(b0, _mm256_set1_epi8(' ')),
                                          _mm256_cmpeq_epi8(b3, _mm256_set1_epi8(' ')));
  const __m256i at =
      _mm256_and_si256(spaced, _mm256_and_si256(_mm256_cmpeq_epi8(b1, _mm256_set1_epi8('a')),
                                                _mm256_cmpeq_epi8(b2, _mm256_set1_epi8('t'))));
  const __m256i on =
      _mm256_and_si256(spaced, _mm256_and_si256(_mm256_cmpeq_epi8(b1, _mm256_set1_epi8('o')),
                                                _mm256_cmpeq_epi8(b2, _mm256_set1_epi8('n'))));
  const __m256i marks =
      _mm256_or_si256(_mm256_and_si256(_mm256_cmpeq_epi8(b0, _mm256_set1_epi8('0')),
                                       _mm256_cmpeq_epi8(b1, _mm256_set1_epi8('0'))),
                      _mm256_and_si256(_mm256_cmpeq_epi8(b0, _mm256_set1_epi8('L')),
                                       _mm256_cmpeq_epi8(b1, _mm256_set1_epi8('O'))));
  return {static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(at))),
          static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(on))),
          static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(marks)))};
}

[[gnu::target("avx2")]] inline MarkPlaces PlacesOf64By32(const char* chunk) {
  const MarkPlaces low = PlacesOf32(chunk), high = PlacesOf32(chunk + 32);
  return {low.ats | high.ats << 32, low.ons | high.ons << 32,
          low.candidates | high.candidates << 32};
}

[[gnu::target("avx2")]] DetailMarks ScanBy32(const char* line, std::size_t length) {
  return ScanByChunks<PlacesOf64By32>(line, length);
}

/// The places of `c` in the 64 bytes of `bytes`.
[[gnu::target("avx512bw"), gnu::always_inline]] inline std::uint64_t Is(__m512i bytes, char c) {
  return static_cast<std::uint64_t>(_mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(c)));
}

/// The places of 64 bytes in one block: each comparison gives its 64 bits directly.
[[gnu::target("avx512bw")]] inline MarkPlaces PlacesOf64By64(const char* chunk) {
  const __m512i b0 = _mm512_loadu_si512(chunk), b1 = _mm512_loadu_si512(chunk + 1);
  const __m512i b2 = _mm512_loadu_si512(chunk + 2), b3 = _mm512_loadu_si512(chunk + 3);
  const std::uint64_t spaced = Is(b0, ' ') & Is(b3, ' ');
  return {spaced & Is(b1, 'a') & Is(b2, 't'), spaced & Is(b1, 'o') & Is(b2, 'n'),
          (Is(b0, '0') & Is(b1, '0')) | (Is(b0, 'L') & Is(b1, 'O'))};
}

[[gnu::target("avx512bw")]] DetailMarks ScanBy64(const char* line, std::size_t length) {
  return ScanByChunks<PlacesOf64By64>(line, length);
}

#endif

[[maybe_unused]] DetailMarks ScanPlain(const char* line, std::size_t length) {
  return ScanDetailPlain(std::string_view(line, length));
}

}  // namespace

DetailScanner DetailScannerFor(VectorWidth width) {
#if defined(__x86_64__)
  if (width == VectorWidth::k64) return ScanBy64;
  if (width == VectorWidth::k32) return ScanBy32;
#endif
#if defined(__SSE2__)
  (void)width;
  return ScanBy16;
#else
  (void)width;
  return ScanPlain;
#endif
}
