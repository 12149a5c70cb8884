// The caller logs of a run: CALLERS.LOG in the current directory, or the logs
// named on the command line in the order given, "-" standing for standard input.
// Every log is opened before any is read, so that one that cannot be opened
// leaves nothing counted; each is then read as a text of its own, with its own
// line ends and its own end.
#pragma once

#include <cstddef>

#include "calllog/calendar_tally.h"
#include "calllog/call_tally.h"
#include "calllog/call_window.h"
#include "platform/files.h"
#include "platform/line_reader.h"
#include "run/command_line.h"
#include "settings/run_settings.h"

/// The board's caller log, looked for in the current directory when no log is named.
inline constexpr char kCallerLogName[] = "CALLERS.LOG";

struct CallerLogs {
  FileHandle files[kMostLogs];
  const char* paths[kMostLogs];  // named in the report of a failed read
  int count = 0;
};

/// Opens the caller logs of `line`; false when one cannot be opened, with the
/// logs opened before it closed again and the one that failed noted for
/// LastOpenFailure. A log the open-file limit keeps closed, once the limit is
/// raised as far as the host allows, ends the run as too many open files.
bool OpenCallerLogs(const CommandLine& line, CallerLogs& logs);

/// Two logs read out of order, as indexes of CallerLogs: `later` is the first log
/// whose first dated call lies before the last counted call of the logs before
/// it, which `earlier` holds; both -1 when the logs were named oldest first.
struct LogOrder {
  int later = -1;
  int earlier = -1;
};

/// Reads the open logs one after the other through `reader`, with `buffer` of
/// `size` bytes, into `tally`, each as ReadCallerLog reads a log, counting the
/// calls inside `window`, and into `calendar` when it is not null; then ends the
/// progress line. Gives the first two logs read out of order. `into_history`: each
/// record goes to the open history too, and each log is read from where the
/// history read it to, when it still begins as it did.
LogOrder ReadCallerLogs(CallerLogs& logs, TextReader& reader, char* buffer, std::size_t size,
                        const RunSettings& settings, const CallWindow& window, CallTally& tally,
                        CalendarTally* calendar, bool into_history = false);

/// Warns on standard error that the logs are named newest first, naming the two
/// logs ReadCallerLogs gave; nothing when they were named oldest first.
void WarnAboutLogOrder(const CallerLogs& logs, const LogOrder& order);
