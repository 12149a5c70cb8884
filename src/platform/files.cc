// Opening and reading the board's files; every call is made through RetryInterrupted.
#include "platform/files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fatal.h"
#include "platform/file_guard.h"
#include "platform/file_identity.h"
#include "platform/host_calls.h"
#include "platform/letter_case.h"
#include "platform/open_failure.h"
#include "platform/path_text.h"

namespace {

// Standard input was closed when the run began: /dev/null stands in its place,
// which is no caller log.
bool standard_input_closed = false;

}  // namespace

void OpenClosedStandardStreams() {
  for (int standard = STDIN_FILENO; standard <= STDERR_FILENO; ++standard) {
    if (fcntl(standard, F_GETFD) >= 0 || errno != EBADF) continue;
    if (standard == STDIN_FILENO) standard_input_closed = true;
    // The lower descriptors are open, so the new one is the closed one itself.
    const int descriptor = RetryInterrupted(
        [&] { return open("/dev/null", standard == STDIN_FILENO ? O_RDONLY : O_WRONLY); });
    if (descriptor < 0) FailIo(errno, IoOperation::kOpen, "/dev/null");
    if (descriptor != standard) {
      dup2(descriptor, standard);
      close(descriptor);
    }
  }
}

namespace {

// Takes an open descriptor for reading into `file`: refused, and closed, when it
// is a directory or its status cannot be had; `name` is noted as the file that
// could not be opened then.
bool TakeFileRead(int descriptor, FileHandle& file, std::string_view name, bool name_is_path) {
  struct stat status;
  const bool examined = fstat(descriptor, &status) == 0;
  if (!examined || S_ISDIR(status.st_mode)) {
    NoteOpenFailure(name, examined ? EISDIR : errno, name_is_path);
    close(descriptor);
    return false;
  }
  // A standard input closed at the start, reached by a name such as /dev/stdin,
  // is closed still: what stands in its place is not read.
  FileIdentity input;
  if (standard_input_closed && FindDescriptorIdentity(STDIN_FILENO, input) &&
      SameIdentity(input, IdentityOf(status))) {
    NoteOpenFailure(name, EBADF, name_is_path);
    close(descriptor);
    return false;
  }
  NoteFileRead(descriptor, IdentityOf(status));
  file.descriptor = descriptor;
  return true;
}

}  // namespace

bool OpenForReading(const char* path, FileHandle& file) {
  int descriptor = OpenRetrying(path, O_RDONLY);
  // Every log is open before any is read: the files read so far give back
  // the descriptors that hold them first.
  if (descriptor < 0 && errno == EMFILE && ReleaseKeptDescriptors()) {
    descriptor = OpenRetrying(path, O_RDONLY);
  }
  if (descriptor < 0) {
    NoteOpenFailure(path, errno);
    return false;
  }
  return TakeFileRead(descriptor, file, path, true);
}

bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) != 0; }

bool PathIsTerminal(const char* path) {
  struct stat status;
  if (RetryInterrupted([&] { return stat(path, &status); }) != 0) return false;
  if (!S_ISCHR(status.st_mode)) return false;
  const int descriptor =
      RetryInterrupted([&] { return open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); });
  if (descriptor < 0) return false;
  const bool terminal = isatty(descriptor) != 0;
  close(descriptor);
  return terminal;
}

bool OpenStandardInput(FileHandle& file) {
  if (standard_input_closed) {
    NoteOpenFailure(kStandardInputName, EBADF, false);
    return false;
  }
  const int descriptor = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  if (descriptor < 0) {
    NoteOpenFailure(kStandardInputName, errno, false);
    return false;
  }
  return TakeFileRead(descriptor, file, kStandardInputName, false);
}

void WidenPipe(FileHandle file, std::size_t size) {
  struct stat status;
  if (fstat(file.descriptor, &status) != 0 || !S_ISFIFO(status.st_mode)) return;
  // Past the host's limit for pipes the pipe stays as it is, which only costs time.
  fcntl(file.descriptor, F_SETPIPE_SZ, static_cast<int>(size));
}

void AllowOpenFiles() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  // A hard limit the kernel does not take as it stands (no limit) leaves the
  // soft one; the logs past it end the run as too many open files.
  setrlimit(RLIMIT_NOFILE, &limit);
}

long OpenFileLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return -1;
  return static_cast<long>(limit.rlim_cur);
}

bool OpenFailedForLimit() {
  const int error_number = LastOpenErrorNumber();
  return error_number == EMFILE || error_number == ENFILE;
}

bool OpenFixedName(std::string_view directory, std::string_view name, FileHandle& file) {
  PathText path;
  if (!StorePath(path, directory) || !JoinPath(path, name)) {
    NoteOpenFailure(directory, ENAMETOOLONG);
    return false;
  }
  if (OpenForReading(path.chars, file)) return true;
  return ScanForOtherCase(directory, name, [&file](const PathText& other) {
    return OpenForReading(other.chars, file);
  });
}

std::size_t ReadFileBytes(FileHandle file, char* bytes, std::size_t size, const char* path) {
  const ssize_t count = RetryInterrupted([&] { return read(file.descriptor, bytes, size); });
  if (count < 0) FailIo(errno, IoOperation::kRead, path);
  return static_cast<std::size_t>(count);
}

void CloseFile(FileHandle& file, const char* path) {
  const int descriptor = file.descriptor;
  file.descriptor = -1;
  if (descriptor >= 0 && !CloseDescriptor(descriptor)) FailIo(errno, IoOperation::kClose, path);
}

void WriteStandardOutput(std::string_view bytes) {
  if (!WriteAll(STDOUT_FILENO, bytes.data(), bytes.size())) {
    FailIo(errno, IoOperation::kWrite, "standard output");
  }
}

bool IsFileEntry(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && !S_ISDIR(status.st_mode);
}
