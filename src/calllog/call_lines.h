// What the lines of a caller record say: the tests a record's lines are put to
// and what a call adds to the tally. Shared by the line-by-line pass and the
// reading of records in place in the read buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "calllog/call_tally.h"
#include "calllog/detail_scan.h"
#include "util/byte_words.h"
#include "util/text_ops.h"

/// Adds 1 to a counter; past 2147483647 it wraps to -2147483648.
inline void AddOne(std::int32_t& counter) {
  counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
}

/// Adds 1 to a counter when `counts`, without a branch on it.
inline void AddOneIf(std::int32_t& counter, bool counts) {
  counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + unsigned{counts});
}

/// The mark of a header line; its '#' is the byte sought first.
inline constexpr std::string_view kCallerMarkText = "CALLER #";
inline constexpr std::size_t kCallerMarkAnchor = 7;

/// True when `line` is a header: it holds "CALLER #".
bool HoldsCallerMark(std::string_view line);

/// True when `line` tells of an error-correcting connect.
bool HoldsErrorCorrection(std::string_view line);

/// True when `line` tells of ANSI graphics.
bool HoldsAnsi(std::string_view line);

/// True when `detail` holds `marker` ("Node " and the node text) at a place where
/// no decimal digit follows it, so that node 1 does not take the calls of nodes 10 to 19.
bool HoldsNodeMarker(std::string_view detail, std::string_view marker);

/// The line without its leading blanks; most lines have none and cost one test.
inline std::string_view StripBlanks(std::string_view line) {
  return line.empty() || !InBlankSet(line.front()) ? line : StripLeadingView(line);
}

/// The caller number of a header: its text from the ninth character on, after
/// the header's leading blanks, as a number.
std::int32_t CallerNumberOf(std::string_view header);

/// CallerNumberOf for a header read in place in the read buffer, with at least
/// eight readable bytes behind it. The common form, "CALLER # " and one to
/// eight digits, is read as one word: the digits are moved to its top, '0's
/// put in front of them, and all eight are checked and added up at once.
inline std::int32_t CallerNumberInPlace(std::string_view header) {
  const std::size_t digits = header.size() - 9;
  if (header.size() < 10 || digits > 8 || InBlankSet(header[0]) || header[8] != ' ') {
    return CallerNumberOf(header);
  }
  std::uint64_t word = LoadWord64(header.data() + 9);
  constexpr std::uint64_t kZeros = 0x3030303030303030u;
  const unsigned unused = 8 * static_cast<unsigned>(8 - digits);  // bits behind the digits
  const std::uint64_t front = ~(~std::uint64_t{0} << unused);
  word = (word << unused) | (kZeros & front);
  // Every byte '0' to '9': its high half is 3, and adding 6 keeps it 3.
  constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0u;
  if ((word & kHighHalves) != kZeros || ((word + 0x0606060606060606u) & kHighHalves) != kZeros) {
    return CallerNumberOf(header);
  }
  word = (word & 0x0F0F0F0F0F0F0F0Fu) * (10 * 256 + 1) >> 8;              // pairs of digits
  word = (word & 0x00FF00FF00FF00FFu) * (100 * 65536 + 1) >> 16;          // fours
  word = (word & 0x0000FFFF0000FFFFu) * (10000 * 4294967296u + 1) >> 32;  // all eight
  return static_cast<std::int32_t>(word);
}

/// Adds the call to the SpeedCount entry of each speed token its detail line holds.
inline void CountSpeeds(unsigned speeds, CallTally& tally) {
  for (; speeds != 0; speeds &= speeds - 1) AddOne(tally.SpeedCount[__builtin_ctz(speeds)]);
}

/// Counts one call from its stripped detail line and the marks found in it: its
/// hour, its date as the first or latest date, its speeds.
void CountDetail(std::string_view detail, const DetailMarks& marks, CallTally& tally);

/// Rewrites the progress line in one write. Without a terminal nothing is
/// formatted; only a pending Ctrl-Break is acted on.
void RefreshProgressLine(const CallTally& tally);
