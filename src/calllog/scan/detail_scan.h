// One look at the detail line of a call: where its time and date marks stand
// and which connect-speed tokens it holds.
#pragma once

#include <cstddef>
#include <string_view>

#include "calllog/call_window.h"

inline constexpr std::size_t kNowhere = std::string_view::npos;

/// Where the time and the date marks first stand (kNowhere when absent), and
/// which speed tokens the line holds, as plain substrings: bit k for row k of
/// kSpeedTokens.
struct DetailMarks {
  std::size_t at = kNowhere;
  std::size_t on = kNowhere;
  unsigned speeds = 0;
};

/// The marks of a detail line of at most 255 characters as the line reader hands
/// it out: kReadAhead bytes behind it and 3 in front of it can be read, and the
/// byte right in front of it is no digit.
DetailMarks ScanDetail(std::string_view detail);

/// ScanDetail in a run with a window of dates: the date that the marks give
/// decides, as CallInWindow, before the speed tokens are looked for. `inside`
/// tells whether the call falls in `window`; when it does not, `speeds` is 0.
DetailMarks ScanDetailInWindow(std::string_view detail, const CallWindow& window, bool& inside);

/// ScanDetail that tells also where the node word first stands in the line
/// (`node`; kNowhere when absent): the scan of a pass that gathers the calendar.
DetailMarks ScanDetailAndNode(std::string_view detail, std::size_t& node);

/// ScanDetailAndNode of the width in use, for a pass that picks it once and then
/// calls it without the choice; it takes the line's bytes and length.
using DetailAndNodeScan = DetailMarks (*)(const char* line, std::size_t length, std::size_t* node);
DetailAndNodeScan DetailAndNodeScanInUse();

/// ScanDetail and ScanDetailInWindow without vector instructions, eight bytes at
/// a time: the scans of every processor without the vector scans, and those the
/// vector scans are held against.
DetailMarks ScanDetailPlain(std::string_view detail);
DetailMarks ScanDetailPlainInWindow(std::string_view detail, const CallWindow& window,
                                    bool& inside);
DetailMarks ScanDetailPlainAndNode(std::string_view detail, std::size_t& node);
