// What the lines of a caller record say: the tests a record's lines are put to,
// and the caller number, hour and date read from them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "calllog/record_rules.h"
#include "calllog/scan/text_finds.h"
#include "util/number_parsing.h"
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

/// True when `line` is a header: it holds "CALLER #".
inline bool HoldsCallerMark(std::string_view line) {
  return line.find(kCallerMark) != std::string_view::npos;
}

/// True when `text` stands anywhere in `line`, as HoldsTextWhere reads it.
inline bool HoldsText(std::string_view line, std::string_view text) {
  return HoldsTextWhere(line, text, [](std::size_t) { return true; });
}

/// True when `line` tells of an error-correcting connect. The common answers cost
/// a test or two: a line too short to hold the text, and one that begins with it.
inline bool HoldsErrorCorrection(std::string_view line) {
  constexpr std::string_view kText = kErrorCorrectionText;
  if (line.size() < kText.size()) return false;
  return std::memcmp(line.data(), kText.data(), kText.size()) == 0 || HoldsText(line, kText);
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

/// What follows a time or date mark that first stands at `at` of a detail line;
/// without one, the line from the mark's length on (the place 0 counted as the
/// mark's, as a search that gives 0 for "not found" would have it).
inline std::string_view AfterMark(std::string_view detail, std::size_t at) {
  constexpr std::size_t kMarkSize = kTimeMark.size();
  const std::size_t cut = at == std::string_view::npos ? kMarkSize - 1 : at + kMarkSize;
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

/// The last two-digit year of a call's date that is of this century: 00 to 68
/// are 2000 to 2068, 69 to 99 are 1969 to 1999.
inline constexpr int kLastYearOfThisCentury = 68;

/// The year of a call's two-digit year (0 to 99).
constexpr int YearOfTwoDigits(int two_digits) {
  return (two_digits <= kLastYearOfThisCentury ? 2000 : 1900) + two_digits;
}

/// True when the year of a call's date piece, its seventh and eighth characters,
/// is of this century. Every other piece, a shorter one too, is of the last.
bool IsOfThisCentury(std::string_view piece);

/// The date text of a call: the first eight characters of `piece` with the
/// century put in front of the seventh (or after a shorter piece), as
/// IsOfThisCentury tells it.
ShortText CutCallDate(std::string_view piece);
