// One look at the detail line of a call: where its time and date marks stand
// and which connect-speed tokens it holds.
#pragma once

#include <cstddef>
#include <string_view>

inline constexpr std::size_t kNowhere = std::string_view::npos;

/// Where the time and the date marks first stand (kNowhere when absent), and
/// which speed tokens the line holds, as plain substrings: bit k for row k of
/// kSpeedTokens.
struct DetailMarks {
  std::size_t at = kNowhere;
  std::size_t on = kNowhere;
  unsigned speeds = 0;
};

/// What a scan looks for: everything, only the two marks (the speeds left 0),
/// or only the speed tokens (the marks left kNowhere). A run with a window of
/// dates looks for the marks first, and for the speeds only of a call the date
/// lets count.
enum class DetailParts { kMarksAndSpeeds, kMarks, kSpeeds };

/// The marks of a detail line of at most 255 characters as the line reader hands
/// it out: kReadAhead bytes behind it and 3 in front of it can be read, and the
/// byte right in front of it is no digit.
DetailMarks ScanDetail(std::string_view detail, DetailParts parts = DetailParts::kMarksAndSpeeds);

/// ScanDetail without vector instructions, eight bytes at a time: the scan of
/// every processor without the vector scans, and the one they are held against.
DetailMarks ScanDetailPlain(std::string_view detail,
                            DetailParts parts = DetailParts::kMarksAndSpeeds);
