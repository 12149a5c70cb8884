// Host calls made the one way: retried when interrupted, writes until every byte is down.
#include "platform/host_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/fatal.h"

// Failures come back as false or -1 with the cause left in errno, to be read before another call
// changes it; a failed lock goes to FailIo instead. Short writes continue from where they stopped,
// whereas closing is tried once.
bool WriteAll(int descriptor, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = RetryInterrupted([&] { return write(descriptor, bytes, size); });
    if (written < 0) return false;
    if (written == 0) {
      // A zero return sets no errno, so a leftover value would pass for the cause.
      errno = 0;
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool WriteAllAt(int descriptor, const char* bytes, std::size_t size, off_t offset,
                std::size_t& done) {
  done = 0;
  while (done < size) {
    const ssize_t written = RetryInterrupted([&] {
      // With offset 100, size 10 and 4 bytes taken, the next call asks for 6 at 104.
      return pwrite(descriptor, bytes + done, size - done, offset + static_cast<off_t>(done));
    });
    if (written < 0) return false;
    if (written == 0) {
      errno = 0;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

int OpenRetrying(const char* path, int flags, mode_t mode) {
  return RetryInterrupted([&] { return open(path, flags | O_CLOEXEC, mode); });
}

void DiscardDescriptor(int descriptor) {
  const int saved = errno;
  close(descriptor);
  errno = saved;
}

// Repeating an interrupted close could hit another file since given the same number.
bool CloseDescriptor(int descriptor) { return close(descriptor) == 0 || errno == EINTR; }

bool TruncateTo(int descriptor, off_t length) {
  return RetryInterrupted([&] { return ftruncate(descriptor, length); }) == 0;
}

bool FlushFile(int descriptor) {
  return RetryInterrupted([&] { return fsync(descriptor); }) == 0;
}

void LockWholeFile(int descriptor, const char* path) {
  // Without LOCK_NB this waits until the other holder lets go.
  const int result = RetryInterrupted([&] { return flock(descriptor, LOCK_EX); });
  if (result != 0 && errno != ENOLCK && errno != EOPNOTSUPP && errno != EINVAL) {
    FailIo(errno, IoOperation::kOther, path);
  }
}

bool WaitOnWrites(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL);
  // F_SETFL replaces the status flags, so the current ones are passed back.
  return flags >= 0 && fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0;
}
