/*
 * Turns the outcome of work on the history into a message and an exit status, and writes the
 * history's counters out as a metrics file. Both public reporters share one message builder and
 * differ only in their closing words. The metrics are counted first, then composed whole in
 * memory, and only then put in place of the old file, so a count that fails leaves that file as it
 * was.
 */
#include "run/history_outputs.h"

#include <string_view>

#include "calllog/call_origin.h"
#include "platform/replace_file.h"
#include "platform/standard_streams.h"
#include "report/output_text.h"

namespace {

// Without a default label, a compiler that checks switches can point out an outcome added later;
// until it gets a case, it would end in 101 like kFailed.
int StatusOfOutcome(HistoryOutcome outcome) {
  switch (outcome) {
    case HistoryOutcome::kDone:
      return 0;
    case HistoryOutcome::kOtherNode:
      return 1;
    case HistoryOutcome::kReadOnly:
      return 5;
    case HistoryOutcome::kNotHistory:
    case HistoryOutcome::kNewerSchema:
    case HistoryOutcome::kCorrupt:
      return 6;
    case HistoryOutcome::kBusy:
      return 7;
    case HistoryOutcome::kNoLibrary:
      return 8;
    case HistoryOutcome::kFailed:
      break;
  }
  return 101;
}

// Each phrase reads on from the quoted path, as in "callbar: history 'x' busy: ", so it takes no
// capital and no full stop.
std::string_view WhatOf(HistoryOutcome outcome) {
  switch (outcome) {
    case HistoryOutcome::kOtherNode:
      return "made for another node";
    case HistoryOutcome::kReadOnly:
      return "read-only";
    case HistoryOutcome::kNotHistory:
      return "not a history";
    case HistoryOutcome::kNewerSchema:
      return "of a newer version";
    case HistoryOutcome::kCorrupt:
      return "damaged";
    case HistoryOutcome::kBusy:
      return "busy";
    case HistoryOutcome::kNoLibrary:
      return "not opened";
    case HistoryOutcome::kDone:
    case HistoryOutcome::kFailed:
      break;
  }
  return "not written";
}

/// A metric's help and type lines.
void AddFamily(OutputText& out, std::string_view name, std::string_view help,
               std::string_view type) {
  // The name goes in twice, once per line. The help text is copied without escaping, so it must
  // hold no backslash or line feed.
  for (std::string_view piece :
       {std::string_view("# HELP "), name, std::string_view(" "), help,
        std::string_view("\n# TYPE "), name, std::string_view(" "), type, std::string_view("\n")}) {
    AddBytes(out, piece);
  }
}

/// The message of a problem with the history, ended by what the run has done.
int ReportProblem(const char* path, const HistoryStatus& status, const char* what_was_done) {
  WriteStandardError("callbar: history '");
  WriteShown(path);
  WriteStandardError("' ");
  WriteStandardError(WhatOf(status.outcome));
  WriteStandardError(": ");
  WriteShown(TextView(status.reason));
  // Nothing is added after this text, so it must bring its own separator and the line feed that
  // ends the message.
  WriteStandardError(what_was_done);
  return StatusOfOutcome(status.outcome);
}

}  // namespace

int ReportHistoryProblem(const char* path, const HistoryStatus& status) {
  return ReportProblem(path, status, "; nothing was added to it and no report was written\n");
}

int ReportMetricsProblem(const char* path, const HistoryStatus& status) {
  // The status equals that of the same outcome met before the report, so only these words tell the
  // two cases apart.
  return ReportProblem(path, status,
                       "; the run's calls were added and the report written, but not the "
                       "metrics\n");
}

HistoryStatus WriteMetrics(const char* path, std::int64_t now) {
  static HistoryCounters counters;
  const HistoryStatus status = CountHistory(counters);
  if (status.outcome != HistoryOutcome::kDone) return status;
  OutputText out;
  AddFamily(out, "callbar_calls_total",
            "Calls in the history, by the node the call names and the hour it began.", "counter");
  // One sample per row: node 3, hour 14 and 25 calls give callbar_calls_total{node="3",hour="14"}
  // 25.
  for (int i = 0; i < counters.count; ++i) {
    const HistoryCounters::Row& row = counters.rows[i];
    AddBytes(out, "callbar_calls_total{node=\"");
    if (row.node == kUnknownNode) {
      AddBytes(out, "unknown");
    } else {
      AddNumber(out, row.node);
    }
    AddBytes(out, "\",hour=\"");
    // A negative hour stands for no hour, kept apart from hour 0, which is a real one.
    if (row.hour < 0) {
      AddBytes(out, "none");
    } else {
      AddNumber(out, row.hour);
    }
    AddBytes(out, "\"} ");
    AddNumber(out, row.calls);
    AddBytes(out, "\n");
  }
  // Without a last call the whole family is left out, since a sample of 0 would read as a moment
  // in 1970.
  if (counters.has_last_call) {
    AddFamily(out, "callbar_last_call_timestamp_seconds",
              "The latest day and time a call in the history names, on the local clock.", "gauge");
    AddBytes(out, "callbar_last_call_timestamp_seconds ");
    AddNumber(out, counters.last_call_seconds);
    AddBytes(out, "\n");
  }
  AddFamily(out, "callbar_run_timestamp_seconds", "When the run that wrote this file ended.",
            "gauge");
  AddBytes(out, "callbar_run_timestamp_seconds ");
  AddNumber(out, now);
  AddBytes(out, "\n");
  ReplaceFileContents(path, OutputView(out));
  // Released only after the replacement, which still reads the composed bytes through the view.
  ReleaseOutput(out);
  return HistoryStatus{};
}
