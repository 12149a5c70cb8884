// What the lines of a caller record say: the tests a record's lines are put to,
// and the caller number, hour and date read from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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

/// True when `line` tells of an error-correcting connect.
inline bool HoldsErrorCorrection(std::string_view line) {
  return line.find("Error Correction") != std::string_view::npos;
}

/// True when `line` tells of ANSI graphics.
inline bool HoldsAnsi(std::string_view line) { return line.find("ANSI") != std::string_view::npos; }

/// True when `detail` holds `marker` ("Node " and the node text) at a place where
/// no decimal digit follows it, so that node 1 does not take the calls of nodes 10 to 19.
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
std::int32_t CutCallHour(std::string_view piece);

/// The date text of a call: the first eight characters of `piece` with the
/// century put in front of the seventh (or after a shorter piece). Years 00 to
/// 68 are of this century, every other piece of the last.
ShortText CutCallDate(std::string_view piece);
