// A caller record as the pass hands it to a keeper of calls (the history): where
// it begins in its log, the lines the pass read of it and what it counted. The
// pass fills one only when a keeper is given; a run without one does no more.
#pragma once

#include <cstdint>

#include "util/short_text.h"

/// The most lines of a record the pass reads: the header, the detail line, the
/// third line and, after an error-correcting connect, the fourth.
inline constexpr int kMostRecordLines = 4;

struct KeptRecord {
  std::uint64_t start = 0;  // the offset of its header in the log; kUnplaced when not known
  ShortText lines[kMostRecordLines];  // as read; the detail line without its leading blanks
  int line_count = 0;
  bool counted = false;     // the rest is filled only for a counted call
  std::int32_t caller = 0;  // the caller number of its header
  std::int32_t hour = 0;    // as CutCallHour reads it: 0 to 23 count in the hours
  unsigned speeds = 0;      // bit k for row k of kSpeedTokens
  bool error_correction = false;
  bool ansi = false;
  ShortText date_piece;  // the first eight characters after " on ", or fewer
};

/// Takes the records of a pass, one at a time, in the order of the log.
struct RecordKeeper {
  void (*keep)(void* context, const KeptRecord& record) = nullptr;
  void* context = nullptr;
  KeptRecord record;  // filled by the pass
};
