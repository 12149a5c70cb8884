// What the lines of a caller record say: the tests a record's lines are put to,
// and the caller number, hour and date read from them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "util/conversions.h"
#include "util/short_text.h"
#include "util/text_ops.h"

/// Adds 1 to a counter; past 2147483647 it wraps to -2147483648.
inline void AddOne(std::int32_t& counter) {
  counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
}

/// Adds 1 to a counter when `yes`, as AddOne, without a branch: for an answer
/// that differs from call to call.
inline void AddOneWhen(std::int32_t& counter, bool yes) {
  counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + unsigned{yes});
}

/// The mark of a header line; its '#' is the byte sought first.
inline constexpr std::string_view kCallerMarkText = "CALLER #";
inline constexpr std::size_t kCallerMarkAnchor = 7;

/// True when `line` is a header: it holds "CALLER #".
inline bool HoldsCallerMark(std::string_view line) {
  return line.find(kCallerMarkText) != std::string_view::npos;
}

/// True when `text` (not empty) stands in `line` at a place that `fits` accepts.
/// Behind the line 15 bytes can be read, as behind every line the line reader
/// hands out: sixteen places are looked at a time, those where the text's first
/// and last characters both stand (few, even for a text such as "Node 2" that
/// begins as a word of every detail line does), and only those are compared in full.
/// std::string_view::find, called for each line, took a third of a one-node run.
template <typename Fits>
[[gnu::always_inline]] inline bool HoldsTextWhere(std::string_view line, std::string_view text,
                                                  Fits fits) {
  if (text.size() > line.size()) return false;
  const std::size_t places = line.size() - text.size() + 1;
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(text.front()), last = _mm_set1_epi8(text.back());
  const auto load = [](const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  };
  for (std::size_t block = 0; block < places; block += 16) {
    const char* p = line.data() + block;
    unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
        _mm_cmpeq_epi8(load(p), first), _mm_cmpeq_epi8(load(p + text.size() - 1), last))));
    if (places - block < 16) found &= (1u << (places - block)) - 1;
    for (; found != 0; found &= found - 1) {
      const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(found));
      if (std::memcmp(line.data() + at, text.data(), text.size()) == 0 && fits(at)) return true;
    }
  }
#else
  for (std::size_t at = line.find(text); at != std::string_view::npos && at < places;
       at = line.find(text, at + 1)) {
    if (fits(at)) return true;
  }
#endif
  return false;
}

/// True when `text` stands anywhere in `line`, as HoldsTextWhere reads it.
inline bool HoldsText(std::string_view line, std::string_view text) {
  return HoldsTextWhere(line, text, [](std::size_t) { return true; });
}

/// True when `line` tells of an error-correcting connect. The common answers cost
/// a test or two: a line too short to hold the text, and one that begins with it.
inline bool HoldsErrorCorrection(std::string_view line) {
  constexpr std::string_view kText = "Error Correction";
  if (line.size() < kText.size()) return false;
  return std::memcmp(line.data(), kText.data(), kText.size()) == 0 || HoldsText(line, kText);
}

/// True when `line`, behind which 15 bytes can be read, tells of ANSI graphics.
/// "ANSI" is sought at sixteen places at a time, all four characters at once, and
/// the answer is taken from the places without a branch: whether a caller chose
/// graphics cannot be guessed.
inline bool HoldsAnsi(std::string_view line) {
  constexpr std::string_view kText = "ANSI";
#if defined(__SSE2__)
  if (line.size() < kText.size()) return false;
  const std::size_t places = line.size() - kText.size() + 1;
  unsigned found = 0;
  for (std::size_t block = 0; block < places; block += 16) {
    const auto is = [p = line.data() + block](int offset, char c) {
      return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + offset)),
                            _mm_set1_epi8(c));
    };
    const unsigned here = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
        _mm_and_si128(is(0, 'A'), is(1, 'N')), _mm_and_si128(is(2, 'S'), is(3, 'I')))));
    found |= places - block < 16 ? here & ((1u << (places - block)) - 1) : here;
  }
  return found != 0;
#else
  return line.find(kText) != std::string_view::npos;
#endif
}

/// True when `detail` holds `marker` ("Node " and the node text) at a place where
/// no decimal digit follows it, so that node 1 does not take the calls of nodes
/// 10 to 19.
inline bool HoldsNodeMarker(std::string_view detail, std::string_view marker) {
  return HoldsTextWhere(detail, marker, [detail, marker](std::size_t at) {
    const std::size_t after = at + marker.size();
    return after == detail.size() || !IsDecimalDigit(detail[after]);
  });
}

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

/// True when the year of a call's date piece, its seventh and eighth characters,
/// is 00 to 68: a year of this century. Every other piece, a shorter one too, is
/// of the last.
inline bool IsOfThisCentury(std::string_view piece) {
  return piece.size() >= 8 && IsDecimalDigit(piece[6]) && IsDecimalDigit(piece[7]) &&
         (piece[6] - '0') * 10 + (piece[7] - '0') <= 68;
}

/// The date text of a call: the first eight characters of `piece` with the
/// century put in front of the seventh (or after a shorter piece), as
/// IsOfThisCentury tells it.
ShortText CutCallDate(std::string_view piece);
