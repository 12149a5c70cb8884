// The one translation of host error numbers into the program's exit codes, and
// the one-line report of a fatal failure.
#include "platform/fatal.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <cstddef>

#include "platform/file_identity.h"
#include "platform/host_calls.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "platform/standard_streams.h"

namespace {

struct ErrorCode {
  int error_number;
  int code;
};

// Errors whose code does not depend on the operation. ENOENT, EIO and the
// default are decided by the operation below.
constexpr ErrorCode kFixedCodes[] = {
    {ENOTDIR, 3},  {ENAMETOOLONG, 3}, {ELOOP, 3},   {EMFILE, 4},  {ENFILE, 4},
    {EACCES, 5},   {EPERM, 5},        {EROFS, 5},   {EISDIR, 5},  {ETXTBSY, 5},
    {ENOSPC, 101}, {EDQUOT, 101},     {EFBIG, 101}, {EPIPE, 101},
};

bool IsReadOperation(IoOperation operation) {
  return operation == IoOperation::kOpen || operation == IoOperation::kRead;
}

const char* CodeName(int code) {
  switch (code) {
    case 2:
      return "file not found";
    case 3:
      return "path not found";
    case 4:
      return "too many open files";
    case 5:
      return "access denied";
    case 100:
      return "read fault";
    default:
      return "write fault";
  }
}

const char* OperationName(IoOperation operation) {
  switch (operation) {
    case IoOperation::kOpen:
      return "opening";
    case IoOperation::kCreate:
      return "creating";
    case IoOperation::kRead:
      return "reading";
    case IoOperation::kWrite:
      return "writing";
    case IoOperation::kClose:
      return "closing";
    case IoOperation::kRename:
      return "renaming";
    case IoOperation::kOther:
      break;
  }
  return "handling";
}

// The longest report line, CR LF included; a longer one is cut before its line end.
constexpr std::size_t kReportLineSize = 1024;

// A path is the user's text: what would steer a terminal is shown as '?' so that
// the report stays one line on the screen. An empty path is shown as "".
void ShowPath(const char* path, char* shown, std::size_t size) {
  if (path == nullptr || *path == '\0') path = "\"\"";
  shown[ShowSafely(path, shown, size - 1)] = '\0';
}

// True when standard error is the file standard output is (a terminal, cron's one
// pipe, a file both are sent to), so that the report is shown there once.
bool ErrorIsOutput() {
  FileIdentity output;
  FileIdentity error;
  return FindDescriptorIdentity(STDOUT_FILENO, output) &&
         FindDescriptorIdentity(STDERR_FILENO, error) && SameIdentity(output, error);
}

// What goes to standard error ahead of the report; null once it has been called.
void (*before_report)() = nullptr;

[[noreturn]] void Fail(int error_number, IoOperation operation, const char* path,
                       const char* reason) {
  // Nothing of an unfinished replacement stays, and a signal may end the run again.
  RemoveTemporaryFile();
  AllowEndingSignals();
  const int code = ExitCodeForError(error_number, operation);
  if (void (*before)() = before_report) {
    before_report = nullptr;
    before();
  }
  char shown[kReportLineSize];
  ShowPath(path, shown, sizeof(shown));
  char line[kReportLineSize];
  const int formatted = snprintf(line, sizeof(line) - 1, "callbar: fatal error %d (%s) %s %s: %s",
                                 code, CodeName(code), OperationName(operation), shown, reason);
  std::size_t length = formatted < 0 ? 0 : static_cast<std::size_t>(formatted);
  if (length > sizeof(line) - 2) length = sizeof(line) - 2;
  line[length++] = '\r';
  line[length++] = '\n';
  // The run is ending: a failure to report is not reported again. Standard output
  // may be a file nobody looks at, or gone (a closed pipe): standard error, when it
  // is another file, gets the line too, with the line end of its other lines.
  const bool to_output = !IsStandardStreamBarred(STDOUT_FILENO);
  if (to_output) WriteAll(STDOUT_FILENO, line, length);
  if ((!to_output || !ErrorIsOutput()) && !IsStandardStreamBarred(STDERR_FILENO)) {
    line[length - 2] = '\n';
    WriteAll(STDERR_FILENO, line, length - 1);
  }
  EndRun(code);
}

}  // namespace

int ExitCodeForError(int error_number, IoOperation operation) {
  if (error_number == 0) return kShortWriteCode;
  for (const ErrorCode& entry : kFixedCodes) {
    if (entry.error_number == error_number) return entry.code;
  }
  // A missing file is "file not found" when an existing file was to be opened;
  // when a file is being created, only a missing directory can cause it.
  if (error_number == ENOENT) return operation == IoOperation::kOpen ? 2 : 3;
  return IsReadOperation(operation) ? 100 : 101;
}

void FailIo(int error_number, IoOperation operation, const char* path) {
  Fail(error_number, operation, path,
       error_number == 0 ? "fewer bytes written than given" : strerror(error_number));
}

void FailIoWithReason(int error_number, IoOperation operation, const char* path,
                      const char* reason) {
  Fail(error_number, operation, path, reason);
}

void SetBeforeFatalReport(void (*before)()) { before_report = before; }
