// The one translation of host error numbers into the program's exit codes, and
// the one-line report of a fatal failure.
#include "platform/fatal.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <cstddef>

#include "platform/process.h"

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

// A line built piece by piece in a fixed buffer; what does not fit is cut.
struct ReportLine {
  char chars[1024];
  std::size_t length = 0;
};

void AddPiece(ReportLine& line, const char* piece) {
  for (; *piece != '\0' && line.length < sizeof(line.chars) - 2; ++piece) {
    line.chars[line.length++] = *piece;
  }
}

// A path is the user's text: its control bytes are shown as '?' so that the
// report stays one line on the screen.
void AddPath(ReportLine& line, const char* path) {
  for (; *path != '\0' && line.length < sizeof(line.chars) - 2; ++path) {
    const unsigned char byte = static_cast<unsigned char>(*path);
    line.chars[line.length++] = byte < 32 || byte == 127 ? '?' : *path;
  }
}

void AddNumber(ReportLine& line, int number) {
  char digits[12];
  std::size_t count = 0;
  unsigned value = number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (number < 0) AddPiece(line, "-");
  while (count > 0) {
    const char digit[2] = {digits[--count], '\0'};
    AddPiece(line, digit);
  }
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
  const int code = ExitCodeForError(error_number, operation);
  ReportLine line;
  AddPiece(line, "callbar: fatal error ");
  AddNumber(line, code);
  AddPiece(line, " (");
  AddPiece(line, CodeName(code));
  AddPiece(line, ") ");
  AddPiece(line, OperationName(operation));
  AddPiece(line, " ");
  if (path == nullptr || *path == '\0') {
    AddPiece(line, "\"\"");
  } else {
    AddPath(line, path);
  }
  AddPiece(line, ": ");
  AddPiece(line, error_number == 0 ? "fewer bytes written than given" : strerror(error_number));
  line.chars[line.length++] = '\r';
  line.chars[line.length++] = '\n';
  // The run is ending: a failure to report is not reported again.
  std::size_t done = 0;
  while (done < line.length) {
    const ssize_t written = write(STDOUT_FILENO, line.chars + done, line.length - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    done += static_cast<std::size_t>(written);
  }
  EndRun(code);
}
