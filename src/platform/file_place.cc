/*
 * Lets a reader return to an open file by telling its identity and size, reading at an offset,
 * moving its position or duplicating its handle. Failed host calls go to FailIo, where `path`
 * serves only the report.
 */
#include "platform/file_place.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fatal.h"
#include "platform/file_identity.h"
#include "platform/host_calls.h"

FilePlace PlaceOfFile(FileHandle file, const char* path) {
  struct stat status;
  if (fstat(file.descriptor, &status) != 0) FailIo(errno, IoOperation::kRead, path);
  FilePlace identity;
  identity.regular = S_ISREG(status.st_mode);
  identity.device = static_cast<std::uint64_t>(status.st_dev);
  identity.inode = static_cast<std::uint64_t>(status.st_ino);
  identity.size = identity.regular ? static_cast<std::uint64_t>(status.st_size) : 0;
  return identity;
}

std::size_t ReadFileBytesAt(FileHandle file, char* bytes, std::size_t size, std::uint64_t offset,
                            const char* path) {
  std::size_t got = 0;
  // pread may give less than asked: with 100 bytes wanted and 60 read, the next call asks for 40
  // at offset + 60. A count of 0 is the end of the file.
  while (got < size) {
    const ssize_t count = RetryInterrupted([&] {
      return pread(file.descriptor, bytes + got, size - got, static_cast<off_t>(offset + got));
    });
    if (count < 0) FailIo(errno, IoOperation::kRead, path);
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  return got;
}

void SeekFile(FileHandle file, std::uint64_t offset, const char* path) {
  if (lseek(file.descriptor, static_cast<off_t>(offset), SEEK_SET) < 0) {
    FailIo(errno, IoOperation::kRead, path);
  }
}

FileHandle DuplicateFile(FileHandle file, const char* path) {
  // The duplicate shares its file position with the original, so SeekFile or a plain read through
  // one moves both.
  const int descriptor = HoldDescriptor(file.descriptor);
  if (descriptor < 0) FailIo(errno, IoOperation::kOpen, path);
  return FileHandle{descriptor};
}
