// The outputs beside the report: their paths checked before the report is
// written, their bytes composed whole and written after it.
#include "run/write_outputs.h"

#include <cerrno>
#include <string_view>

#include "platform/fatal.h"
#include "platform/file_identity.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "report/ansi_output.h"
#include "report/html_output.h"
#include "report/json_output.h"
#include "report/output_text.h"
#include "report/run_facts.h"
#include "report/statistics_block.h"
#include "report/write_report.h"
#include "run/caller_logs.h"
#include "run/run_files.h"
#include "util/calendar.h"

namespace {

// The caller log read when the command line names none.
const char* const kDefaultLogs[] = {kCallerLogName};

// No system call has failed at this point, so the error code is passed in explicitly. As this
// never returns, the checks need no exit of their own.
[[noreturn]] void RefusePath(const char* path, const char* reason) {
  FailIoWithReason(EACCES, IoOperation::kCreate, path, reason);
}

/// Writes an output's bytes to its file or to standard output, and gives its memory back.
void PutOutput(const char* path, OutputText& out) {
  if (NamesStandardStream(path)) {
    WriteStandardOutput(OutputView(out));
  } else {
    ReplaceFileContents(path, OutputView(out));
  }
  ReleaseOutput(out);
}

}  // namespace

void CheckOutputPaths(const CommandLine& line, const char* report_path) {
  // Standard output as a file, whatever names it: "-", /dev/stdout, /dev/fd/1, the
  // file it was sent to, or standard error when both are one file.
  FileIdentity output;
  const bool output_known = FindStreamIdentity(1, output);
  const auto reaches_output = [&](const char* path) {
    return NamesStandardStream(path) || (output_known && LeadsTo(path, output));
  };
  bool standard_output_taken =
      report_path != nullptr && (report_path[0] == '\0' || reaches_output(report_path));
  const char* checked[4];
  int checked_count = 0;
  for (const char* path : {line.json_path, line.html_path, line.ansi_path, line.metrics_path}) {
    if (path == nullptr) continue;
    if (reaches_output(path)) {
      if (standard_output_taken) RefusePath(path, "standard output already takes another output");
      standard_output_taken = true;
      if (NamesStandardStream(path)) continue;
    }
    if (NamesRunFile(path)) {
      RefusePath(path, "the output would overwrite a file this run uses");
    }
    if (report_path != nullptr && report_path[0] != '\0' && NameSameFile(path, report_path)) {
      RefusePath(path, "the output would overwrite the report file");
    }
    for (int i = 0; i < checked_count; ++i) {
      if (NameSameFile(path, checked[i])) RefusePath(path, "two outputs name the same file");
    }
    checked[checked_count++] = path;
  }
}

bool AsksForOutputs(const CommandLine& line) {
  return line.json_path != nullptr || line.html_path != nullptr || line.ansi_path != nullptr;
}

bool ShowsCalendar(const CommandLine& line) {
  return line.json_path != nullptr || line.html_path != nullptr;
}

void WriteOutputs(const CommandLine& line, const DateWindow& window, CivilDay today,
                  const RunSettings& settings, const ReportFacts& facts,
                  const CalendarTally& calendar, const Canvas& canvas,
                  const StatisticsBlock& block) {
  if (!AsksForOutputs(line)) return;
  RunFacts run;
  run.today = today;
  run.window = window;
  run.logs = line.log_count > 0 ? line.logs : kDefaultLogs;
  run.log_count = line.log_count > 0 ? line.log_count : 1;

  OutputText out;
  if (line.json_path != nullptr) {
    ComposeJson(settings, facts, calendar, run, out);
    PutOutput(line.json_path, out);
  }
  if (line.html_path != nullptr) {
    ComposeHtml(settings, facts, calendar, run, out);
    PutOutput(line.html_path, out);
  }
  if (line.ansi_path != nullptr) {
    ComposeAnsi(settings, canvas, block, out);
    PutOutput(line.ansi_path, out);
  }
}
