// What the run does with the history beyond the pass: the message and exit
// status of a history that cannot be used, and the dashboards' counters.
#pragma once

#include "history/history.h"

/// How long a run waits for another run that holds the history.
inline constexpr int kHistoryWaitMs = 60 * 1000;

/// Writes the message of a problem with the history at `path` to standard error
/// and gives the run's exit status for it: 1 another node, 5 read-only, 6 not a
/// history of this program, newer or damaged, 7 held by another run too long,
/// 101 a failed write (a full disk too).
int ReportHistoryProblem(const char* path, const HistoryStatus& status);

/// The same for a problem met reading the history for the metrics, once its
/// calls are committed and the report and outputs written: the message says so.
int ReportMetricsProblem(const char* path, const HistoryStatus& status);

/// Replaces the file at `path` with the counters of the open history in the
/// text format of a node exporter's textfile collector, as of `now`.
HistoryStatus WriteMetrics(const char* path, std::int64_t now);
