// One look at the detail line of a call: where its time and date marks stand
// and which connect-speed tokens it holds.
#pragma once

#include <cstddef>
#include <string_view>

#include "util/vector_width.h"

inline constexpr std::size_t kNowhere = std::string_view::npos;

/// Where " at " and " on " first stand (kNowhere when absent), and which speed
/// tokens ("LOCAL", "300", "1200", "2400", "4800", "9600", "14400", "16800") the
/// line holds, as plain substrings: bit k for SpeedCount entry k.
struct DetailMarks {
  std::size_t at = kNowhere;
  std::size_t on = kNowhere;
  unsigned speeds = 0;
};

/// The marks of a line wherever it is held: a copy of it between line ends is
/// looked at as a line in the read buffer is (a longer line than 255, plainly).
DetailMarks ScanDetail(std::string_view detail);

/// The same, one place at a time: the reference the fast form must agree with.
DetailMarks ScanDetailPlain(std::string_view detail);

/// Finds the marks of a detail line of at most 255 characters read in place in
/// the read buffer: the byte in front of it is the end of the line before, the
/// three bytes in front of it and at least 67 bytes behind it can be read.
using DetailScanner = DetailMarks (*)(const char* line, std::size_t length);

/// The scanner that looks at blocks of `width`, which the processor must offer.
DetailScanner DetailScannerFor(VectorWidth width);

/// The marks of a detail line in place, with the widest blocks this processor offers.
inline DetailMarks ScanDetailInPlace(const char* line, std::size_t length) {
  static const DetailScanner scan = DetailScannerFor(PreferredVectorWidth());
  return scan(line, length);
}
