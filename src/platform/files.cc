// Opening and reading the board's files; every call is made through RetryInterrupted.
#include "platform/files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fatal.h"
#include "platform/host_calls.h"
#include "platform/letter_case.h"
#include "platform/open_failure.h"
#include "platform/path_text.h"
#include "platform/run_files.h"

void OpenClosedStandardStreams() {
  for (int standard = STDIN_FILENO; standard <= STDERR_FILENO; ++standard) {
    if (fcntl(standard, F_GETFD) >= 0 || errno != EBADF) continue;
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

bool OpenForReading(const char* path, FileHandle& file) {
  const int descriptor = OpenRetrying(path, O_RDONLY);
  if (descriptor < 0) {
    NoteOpenFailure(path, errno);
    return false;
  }
  struct stat status;
  const bool examined = fstat(descriptor, &status) == 0;
  if (!examined || S_ISDIR(status.st_mode)) {
    NoteOpenFailure(path, examined ? EISDIR : errno);
    close(descriptor);
    return false;
  }
  HoldFileRead(descriptor, status);
  file.descriptor = descriptor;
  return true;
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
