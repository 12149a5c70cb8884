// Adding lines to the error log; every call is made through RetryInterrupted.
#include "platform/append_text.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fatal.h"
#include "platform/file_guard.h"
#include "platform/file_identity.h"
#include "platform/files.h"
#include "platform/host_calls.h"
#include "platform/letter_case.h"
#include "platform/path_text.h"
#include "platform/signals.h"

namespace {

// How much of an existing text file's end is searched for an end-of-file mark.
constexpr off_t kMarkWindow = 128;

// Creating a file that another run creates at the same moment is retried this often.
constexpr int kCreateAttempts = 16;

// Opens an existing text file for adding lines: read access is wanted to find
// an end-of-file mark, but a file we may only write is still appended to.
// Returns the descriptor, or -1 with errno set.
int OpenForAppending(const char* path, bool& readable) {
  readable = true;
  int descriptor = OpenRetrying(path, O_RDWR | O_APPEND);
  if (descriptor < 0 && errno == EACCES) {
    readable = false;
    descriptor = OpenRetrying(path, O_WRONLY | O_APPEND);
  }
  return descriptor;
}

// Removes an end-of-file mark found in the last 128 bytes, with all that follows it.
void CutEndOfFileMark(int descriptor, const char* path) {
  struct stat status;
  if (fstat(descriptor, &status) != 0) FailIo(errno, IoOperation::kRead, path);
  if (!S_ISREG(status.st_mode) || status.st_size == 0) return;
  const off_t start = status.st_size > kMarkWindow ? status.st_size - kMarkWindow : 0;
  char tail[kMarkWindow];
  const std::size_t wanted = static_cast<std::size_t>(status.st_size - start);
  std::size_t got = 0;
  while (got < wanted) {
    const ssize_t count = RetryInterrupted([&] {
      return pread(descriptor, tail + got, wanted - got, start + static_cast<off_t>(got));
    });
    if (count < 0) FailIo(errno, IoOperation::kRead, path);
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  const void* mark = memchr(tail, kEndOfTextMark, got);
  if (mark == nullptr) return;
  // Whole lines behind the mark were added by a run that could only write the
  // file and so could not find the mark; they stay, and the mark with them.
  const char* after = static_cast<const char*>(mark) + 1;
  if (memmem(after, static_cast<std::size_t>(tail + got - after), "\r\n", 2) != nullptr) return;
  const off_t length = start + (static_cast<const char*>(mark) - tail);
  // An append-only file refuses to be cut: the line then follows the mark.
  if (!TruncateTo(descriptor, length) && errno != EPERM) FailIo(errno, IoOperation::kWrite, path);
}

// Removes the file open on `descriptor` under the name the host knows it by.
void RemoveOpenFile(int descriptor) {
  char link[32];
  snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
  char target[kPathCapacity + 1];
  const ssize_t length = readlink(link, target, sizeof target);
  // A name that fills the room may have been cut: another file's name, left alone.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return;
  target[length] = '\0';
  unlink(target);
}

// Opened for reading and writing, a FIFO never keeps the open waiting, but with
// no other program reading it the line would go to this run alone and be lost
// when the file is closed. So the FIFO open on `descriptor` is opened again for
// writing alone, once the old descriptor is closed: that fails at once when
// nobody reads it. The new descriptor takes the old one's place.
int WriteEndOfFifo(int descriptor, const struct stat& status, const char* path, const char* name) {
  DiscardDescriptor(descriptor);  // it reads the FIFO itself
  const int write_end = OpenRetrying(path, O_WRONLY | O_APPEND | O_NONBLOCK);
  const int saved = errno;
  if (write_end < 0 && saved == ENXIO) {
    FailIoWithReason(ENXIO, IoOperation::kWrite, name, kNoFifoReader);
  }
  if (write_end < 0) FailIo(saved, IoOperation::kOpen, name);
  // Only the FIFO that was checked against the run's files takes the line.
  FileIdentity again;
  if (!FindDescriptorIdentity(write_end, again) || !SameIdentity(again, IdentityOf(status))) {
    FailIoWithReason(EACCES, IoOperation::kOpen, name, "the error log changed while opened");
  }
  // The line itself is written the usual way: a full pipe is waited for.
  if (!WaitOnWrites(write_end)) FailIo(errno, IoOperation::kOpen, name);
  return write_end;
}

}  // namespace

void AppendToTextFile(const char* name, std::string_view bytes) {
  int descriptor = -1;
  bool readable = false;
  bool created_through_link = false;
  PathText path;  // the name the file was found under
  for (int attempt = 0; descriptor < 0; ++attempt) {
    StorePath(path, name);
    descriptor = OpenForAppending(name, readable);
    if (descriptor >= 0) break;
    if (errno != ENOENT) FailIo(errno, IoOperation::kOpen, name);
    int other_error = 0;
    ScanForOtherCase("", name, [&](const PathText& other) {
      descriptor = OpenForAppending(other.chars, readable);
      if (descriptor < 0) {
        other_error = errno;
        return false;
      }
      path = other;
      return true;
    });
    if (descriptor >= 0) break;
    if (other_error != 0 && other_error != ENOENT) FailIo(other_error, IoOperation::kOpen, name);
    // No such file in any letter case: create it, unless another run just did.
    // A link to a missing file stands for the log, which is created where it points.
    struct stat link_status;
    const bool link = lstat(name, &link_status) == 0 && S_ISLNK(link_status.st_mode);
    descriptor = OpenRetrying(name, O_RDWR | O_APPEND | O_CREAT | (link ? 0 : O_EXCL), 0666);
    created_through_link = link;
    if (descriptor >= 0) break;
    if (link || errno != EEXIST || attempt + 1 == kCreateAttempts) {
      FailIo(errno, IoOperation::kCreate, name);
    }
  }

  // A link to one of the files the run reads is no error log: nothing is added to it.
  struct stat status;
  if (fstat(descriptor, &status) != 0) FailIo(errno, IoOperation::kOpen, path.chars);
  if (IsGuardedFileRead(IdentityOf(status))) {
    // One just made through a link where a file the run reads is missing goes again.
    if (created_through_link && status.st_size == 0) RemoveOpenFile(descriptor);
    DiscardDescriptor(descriptor);
    FailIoWithReason(EACCES, IoOperation::kOpen, name, "the error log is a file this run reads");
  }

  if (S_ISFIFO(status.st_mode)) descriptor = WriteEndOfFifo(descriptor, status, path.chars, name);

  LockWholeFile(descriptor, path.chars);
  // The mark is cut and the line added as one step, which no signal splits.
  DeferEndingSignals();
  if (readable) CutEndOfFileMark(descriptor, path.chars);
  const off_t end = lseek(descriptor, 0, SEEK_END);
  if (!WriteAll(descriptor, bytes.data(), bytes.size())) {
    // Takes a part of the line back, so that the log holds whole lines only.
    const int saved = errno;
    if (end >= 0) TruncateTo(descriptor, end);  // the write's failure is the one reported
    DiscardDescriptor(descriptor);
    FailIo(saved, IoOperation::kWrite, path.chars);
  }
  if (!CloseDescriptor(descriptor)) FailIo(errno, IoOperation::kClose, path.chars);
  AllowEndingSignals();
}
