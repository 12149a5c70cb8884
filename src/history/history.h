// The history (--history=FILE): an SQLite database that keeps every call counted
// by earlier runs, a row for each day's calls, so that a run reads only what is new in its
// logs and makes its report from all the calls the history holds. Each run is one
// transaction: a run that ends at any instant leaves the history as it was.
#pragma once

#include <cstdint>
#include <string_view>

#include "calllog/call_tally.h"
#include "calllog/kept_record.h"
#include "platform/files.h"
#include "settings/run_settings.h"
#include "util/calendar.h"
#include "util/short_text.h"

/// What became of a step of the history.
enum class HistoryOutcome {
  kDone,
  kOtherNode,   // the history counts another node than the settings do
  kNotHistory,  // no database, or a database of another program
  kNewerSchema,
  kReadOnly,
  kCorrupt,
  kBusy,       // another run held the history longer than the wait allowed
  kFailed,     // an input/output error, a full disk
  kNoLibrary,  // the SQLite library cannot be loaded
};

struct HistoryStatus {
  HistoryOutcome outcome = HistoryOutcome::kDone;
  ShortText reason;  // what is wrong, for the message
};

/// Opens the history at `path`, or creates it, and begins the run's transaction,
/// waiting up to `wait_ms` milliseconds for another run that holds it. A new
/// history takes the counting settings of `settings`; an old one must have them.
/// On any outcome but kDone the file is as it was and the history is closed.
HistoryStatus OpenHistory(const char* path, const RunSettings& settings, int wait_ms);

/// Where to begin reading an open log, which is a log the history knows when the
/// file still begins with the bytes read before: the offset and the line end the
/// text was read with (0: not known yet); 0 and 0 for a log read whole.
struct LogStart {
  std::uint64_t offset = 0;
  char line_end = 0;
};
LogStart StartHistoryLog(FileHandle file, const char* path);

/// The keeper the pass hands each record of the current log to.
RecordKeeper& HistoryKeeper();

/// Notes how far the current log was read and its last record, which may still
/// grow; `line_end` is the line end its text was read with.
void EndHistoryLog(char line_end);

/// Commits what the run added; on any outcome but kDone nothing was added.
HistoryStatus CommitHistory();

/// Makes `tally` what a run without history counts over every call the history
/// holds inside `window`, for all nodes or one, after a commit.
HistoryStatus TallyHistory(const DateWindow& window, bool all_nodes, CallTally& tally);

/// Counts into `calendar`, made ready by StartCalendarTally for `window`, every
/// call the history holds as the pass would count it in a run over them all.
struct CalendarTally;
HistoryStatus CountCalendarOfHistory(const DateWindow& window, CalendarTally& calendar);

/// What the dashboards' counters show: every call of the history, by node and
/// hour (kUnknownNode for the calls that name no node, hour -1 for those the
/// hours leave out), and the latest day and time a call names.
struct HistoryCounters {
  static constexpr int kMostRows = 25 * 256;
  struct Row {
    std::int32_t node;
    std::int32_t hour;
    std::int64_t calls;
  };
  Row rows[kMostRows];
  int count = 0;
  bool has_last_call = false;
  std::int64_t last_call_seconds = 0;
};
HistoryStatus CountHistory(HistoryCounters& counters);

/// Closes the history; a transaction not committed is rolled back.
void CloseHistory();
