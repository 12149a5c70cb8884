#include "run/standard_stream_check.h"

#include <cerrno>

#include "platform/fatal.h"
#include "platform/file_identity.h"
#include "platform/standard_streams.h"
#include "run/run_files.h"

namespace {

/// True when the report path leads to the regular file of `identity`: one the
/// report replaces, so that a line written there lands in the old report.
bool IsReportFile(const char* report_path, const FileIdentity& identity) {
  return identity.regular && report_path != nullptr && *report_path != '\0' &&
         LeadsTo(report_path, identity);
}

}  // namespace

void CheckStandardStreams(const char* report_path) {
  FileIdentity output;
  FileIdentity error;
  const bool output_known = FindStreamIdentity(1, output);
  const bool error_known = FindStreamIdentity(2, error);
  const bool output_own = output_known && IsOwnFile(output);
  const bool error_own = error_known && IsOwnFile(error);

  // A stream that is the report file would take the fatal line into the old
  // report, which a failed run keeps.
  const bool output_report = output_known && IsReportFile(report_path, output);
  const bool error_report = error_known && IsReportFile(report_path, error);
  BarStandardStreams(output_own || output_report, error_own || error_report);
  if (output_own) {
    FailIoWithReason(EACCES, IoOperation::kOpen, "standard output",
                     "standard output is a file this run uses");
  }
  if (error_own) {
    FailIoWithReason(EACCES, IoOperation::kOpen, "standard error",
                     "standard error is a file this run uses");
  }
}
