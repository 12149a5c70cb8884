// What the lines of a caller record say: the tests a record's lines are put to,
// and the caller number, hour and date read from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "util/short_text.h"
#include "util/text_ops.h"

/// Adds 1 to a counter; past 2147483647 it wraps to -2147483648.
inline void AddOne(std::int32_t& counter) {
  counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
}

/// The mark of a header line; its '#' is the byte sought first.
inline constexpr std::string_view kCallerMarkText = "CALLER #";
inline constexpr std::size_t kCallerMarkAnchor = 7;

/// True when `line` is a header: it holds "CALLER #".
inline bool HoldsCallerMark(std::string_view line) {
  return line.find(kCallerMarkText) != std::string_view::npos;
}

/// True when `line` tells of an error-correcting connect. The common answers are
/// read directly: a line too short to hold the text, and one that begins with it.
inline bool HoldsErrorCorrection(std::string_view line) {
  constexpr std::string_view kText = "Error Correction";
  if (line.size() < kText.size()) return false;
  return std::memcmp(line.data(), kText.data(), kText.size()) == 0 ||
         line.find(kText) != std::string_view::npos;
}

/// True when `line`, behind which 19 bytes can be read, tells of ANSI graphics.
/// A line of at most 16 characters, as a line of graphics is, is looked at all at
/// once, "ANSI" at every place.
inline bool HoldsAnsi(std::string_view line) {
  if (line.size() < 4) return false;
#if defined(__SSE2__)
  if (line.size() <= 16) {
    const auto is = [&line](int offset, char c) {
      return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + offset)),
                            _mm_set1_epi8(c));
    };
    const unsigned places = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
        _mm_and_si128(is(0, 'A'), is(1, 'N')), _mm_and_si128(is(2, 'S'), is(3, 'I')))));
    return (places & ((1u << (line.size() - 3)) - 1)) != 0;  // "ANSI" wholly in the line
  }
#endif
  return line.find("ANSI") != std::string_view::npos;
}

/// True when `detail`, behind which 15 bytes can be read, holds `marker` ("Node "
/// and the node text) at a place where no decimal digit follows it, so that node 1
/// does not take the calls of nodes 10 to 19.
bool HoldsNodeMarker(std::string_view detail, std::string_view marker);

/// The line without its leading blanks; most lines have none and cost one test.
inline std::string_view StripBlanks(std::string_view line) {
  return line.empty() || !InBlankSet(line.front()) ? line : StripLeadingView(line);
}

/// The caller number of a header: its text from the ninth character on, after
/// the header's leading blanks, as a number. Eight bytes behind the header can be
/// read, as behind every line the line reader hands out.
std::int32_t CallerNumberOf(std::string_view header);

/// What follows a mark of four characters that first stands at `at` of a detail
/// line; without one, the line from its fourth character on.
inline std::string_view AfterMark(std::string_view detail, std::size_t at) {
  const std::size_t cut = at == std::string_view::npos ? 3 : at + 4;
  return CharsFrom(detail, cut);
}

/// The hour of a call: the first two characters of `piece`, as a number.
std::int32_t CutCallHourByRule(std::string_view piece);

/// CutCallHour with its common case, two digits, read directly.
inline std::int32_t CutCallHour(std::string_view piece) {
  if (piece.size() >= 2) {
    const unsigned tens = static_cast<unsigned char>(piece[0]) - unsigned{'0'};
    const unsigned ones = static_cast<unsigned char>(piece[1]) - unsigned{'0'};
    if (tens <= 9 && ones <= 9) return static_cast<std::int32_t>(tens * 10 + ones);
  }
  return CutCallHourByRule(piece);
}

/// The date text of a call: the first eight characters of `piece` with the
/// century put in front of the seventh (or after a shorter piece). Years 00 to
/// 68 are of this century, every other piece of the last.
ShortText CutCallDate(std::string_view piece);
