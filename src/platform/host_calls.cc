// Writes that go on until every byte is down.
#include "platform/host_calls.h"

#include <unistd.h>

bool WriteAll(int descriptor, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = RetryInterrupted([&] { return write(descriptor, bytes, size); });
    if (written < 0) return false;
    if (written == 0) {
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
