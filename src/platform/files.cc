// File services of the host, with every call retried when a signal interrupts it.
#include "platform/files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fatal.h"
#include "platform/path_text.h"

namespace {

// How much of an existing text file's end is searched for an end-of-file mark.
constexpr off_t kMarkWindow = 128;
constexpr char kEndOfFileMark = 26;

// Creating a file that another run creates at the same moment is retried this often.
constexpr int kCreateAttempts = 16;

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int descriptor;
  do {
    descriptor = open(path, flags | O_CLOEXEC, mode);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

// Closes a descriptor whose close result does not matter (the run is failing,
// or nothing was written through it). Keeps errno for the caller's report.
void DiscardDescriptor(int descriptor) {
  const int saved = errno;
  close(descriptor);
  errno = saved;
}

// Closes a descriptor; on Linux an interrupted close has still closed it.
bool CloseDescriptor(int descriptor) { return close(descriptor) == 0 || errno == EINTR; }

// Writes all bytes; false with errno set (0 for a write that stopped short).
bool WriteAll(int descriptor, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(descriptor, bytes, size);
    if (written < 0 && errno == EINTR) continue;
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

// Cuts or extends an open file to `length` bytes; false with errno set.
bool TruncateTo(int descriptor, off_t length) {
  int result;
  do {
    result = ftruncate(descriptor, length);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

char LowerAscii(char byte) { return byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte; }

bool SameIgnoringCase(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (LowerAscii(left[i]) != LowerAscii(right[i])) return false;
  }
  return true;
}

// Calls `try_entry(path)` for each entry of `directory` ("" or ending in "/")
// whose name is `name` in another letter case, until it returns true.
template <typename TryEntry>
bool ScanForOtherCase(std::string_view directory, std::string_view name, TryEntry try_entry) {
  PathText folder;
  if (!StorePath(folder, directory.empty() ? std::string_view("./") : directory)) return false;
  DIR* listing = opendir(folder.chars);
  if (listing == nullptr) return false;
  bool found = false;
  while (!found) {
    const dirent* entry = readdir(listing);
    if (entry == nullptr) break;
    const std::string_view entry_name(entry->d_name);
    if (entry_name == name || !SameIgnoringCase(entry_name, name)) continue;
    PathText path;
    if (StorePath(path, directory) && JoinPath(path, entry_name)) found = try_entry(path);
  }
  closedir(listing);
  return found;
}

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
    const ssize_t count =
        pread(descriptor, tail + got, wanted - got, start + static_cast<off_t>(got));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) FailIo(errno, IoOperation::kRead, path);
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  const void* mark = memchr(tail, kEndOfFileMark, got);
  if (mark == nullptr) return;
  // Whole lines behind the mark were added by a run that could only write the
  // file and so could not find the mark; they stay, and the mark with them.
  const char* after = static_cast<const char*>(mark) + 1;
  if (memmem(after, static_cast<std::size_t>(tail + got - after), "\r\n", 2) != nullptr) return;
  const off_t length = start + (static_cast<const char*>(mark) - tail);
  if (!TruncateTo(descriptor, length)) FailIo(errno, IoOperation::kWrite, path);
}

// Holds the file for this run alone, so that runs on several nodes never mix
// their lines. A file system without locks is used without one.
void LockWholeFile(int descriptor, const char* path) {
  int result;
  do {
    result = flock(descriptor, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  if (result != 0 && errno != ENOLCK && errno != EOPNOTSUPP && errno != EINVAL) {
    FailIo(errno, IoOperation::kOther, path);
  }
}

// Gives the replacement the old file's owner where the host lets us; a file
// replaced by its owner needs nothing.
void KeepOwner(int descriptor, const struct stat& old) {
  if (old.st_uid == geteuid() && old.st_gid == getegid()) return;
  if (fchown(descriptor, old.st_uid, old.st_gid) != 0) return;  // not ours to give away
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The directory part of `path`: empty, or ending in "/".
std::string_view DirectoryPart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // An empty part still points into `path`: a null view must never reach memcpy.
  return path.substr(0, slash == std::string_view::npos ? 0 : slash + 1);
}

// Follows symbolic links from `path` to the file they end at, which need not
// exist. The links themselves are left as they are.
void ResolveLinks(const char* path, PathText& target) {
  if (!StorePath(target, path)) FailIo(ENAMETOOLONG, IoOperation::kCreate, path);
  for (int hops = 0;; ++hops) {
    struct stat status;
    if (lstat(target.chars, &status) != 0 || !S_ISLNK(status.st_mode)) return;
    if (hops == 40) FailIo(ELOOP, IoOperation::kCreate, path);
    char link[kPathCapacity + 1];
    const ssize_t length = readlink(target.chars, link, sizeof(link));
    if (length < 0) FailIo(errno, IoOperation::kCreate, path);
    if (static_cast<std::size_t>(length) >= sizeof(link)) {
      FailIo(ENAMETOOLONG, IoOperation::kCreate, path);
    }
    if (length == 0) FailIo(ENOENT, IoOperation::kCreate, path);
    const std::string_view text(link, static_cast<std::size_t>(length));
    PathText next;
    // A relative link is taken from the directory that holds the link.
    const bool fits = text.front() == '/' ? StorePath(next, text)
                                          : StorePath(next, DirectoryPart(PathView(target))) &&
                                                JoinPath(next, text);
    if (!fits) FailIo(ENAMETOOLONG, IoOperation::kCreate, path);
    target = next;
  }
}

// Writes `bytes` over the contents of an open file from its start.
void WriteInPlace(int descriptor, std::string_view bytes, const char* path) {
  if (!WriteAll(descriptor, bytes.data(), bytes.size())) {
    DiscardDescriptor(descriptor);
    FailIo(errno, IoOperation::kWrite, path);
  }
  if (!CloseDescriptor(descriptor)) FailIo(errno, IoOperation::kClose, path);
}

// Writes `bytes` into a device or a pipe, which cannot be replaced and takes
// the bytes as they come; it is opened under `name`.
void WriteThrough(const char* name, std::string_view bytes, const char* path) {
  const int descriptor = OpenRetrying(name, O_WRONLY);
  if (descriptor < 0) FailIo(errno, IoOperation::kCreate, path);
  WriteInPlace(descriptor, bytes, path);
}

// Writes `bytes` over the regular file `name` where it is, flushed to the disk.
void RewriteInPlace(const char* name, std::string_view bytes, const char* path) {
  const int descriptor = OpenRetrying(name, O_WRONLY | O_TRUNC);
  if (descriptor < 0) FailIo(errno, IoOperation::kCreate, path);
  bool written = WriteAll(descriptor, bytes.data(), bytes.size());
  if (written) {
    int result;
    do {
      result = fsync(descriptor);
    } while (result != 0 && errno == EINTR);
    written = result == 0;
  }
  if (!written) {
    DiscardDescriptor(descriptor);
    FailIo(errno, IoOperation::kWrite, path);
  }
  if (!CloseDescriptor(descriptor)) FailIo(errno, IoOperation::kClose, path);
}

// Empties an open regular file before it is written in place.
void EmptyOpenFile(int descriptor, const char* path) {
  if (!TruncateTo(descriptor, 0)) {
    DiscardDescriptor(descriptor);
    FailIo(errno, IoOperation::kWrite, path);
  }
}

// Creates a new, uniquely named file beside `target`; -1 with errno set.
int CreateTemporary(const PathText& target, PathText& temporary) {
  const std::string_view directory = DirectoryPart(PathView(target));
  const std::string_view name = PathView(target).substr(directory.size());
  // The temporary's name tells what it stands for, while the name is short enough.
  const bool named = name.size() <= 200 && StorePath(temporary, directory) &&
                     JoinPath(temporary, ".") && JoinPath(temporary, name) &&
                     JoinPath(temporary, ".XXXXXX");
  if (!named && !(StorePath(temporary, directory) && JoinPath(temporary, ".callbar.XXXXXX"))) {
    errno = ENAMETOOLONG;
    return -1;
  }
  int descriptor;
  const PathText pattern = temporary;
  do {
    temporary = pattern;
    descriptor = mkostemp(temporary.chars, O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

// Ends the run after a failure on the temporary file, which is removed first.
[[noreturn]] void FailTemporary(int descriptor, const PathText& temporary, IoOperation operation,
                                const char* path) {
  const int saved = errno;
  if (descriptor >= 0) close(descriptor);
  unlink(temporary.chars);
  FailIo(saved, operation, path);
}

// Makes a finished rename last across a crash; a directory that cannot be
// flushed does not undo the replacement.
void FlushDirectory(const PathText& target) {
  PathText directory;
  if (!StorePath(directory, DirectoryPart(PathView(target)))) return;
  if (directory.length == 0) StorePath(directory, ".");
  const int descriptor = OpenRetrying(directory.chars, O_RDONLY | O_DIRECTORY);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

}  // namespace

bool OpenForReading(const char* path, FileHandle& file) {
  const int descriptor = OpenRetrying(path, O_RDONLY);
  if (descriptor < 0) return false;
  struct stat status;
  if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
    close(descriptor);
    return false;
  }
  file.descriptor = descriptor;
  return true;
}

bool OpenFixedName(std::string_view directory, std::string_view name, FileHandle& file) {
  PathText path;
  if (!StorePath(path, directory) || !JoinPath(path, name)) return false;
  if (OpenForReading(path.chars, file)) return true;
  return ScanForOtherCase(directory, name, [&file](const PathText& other) {
    return OpenForReading(other.chars, file);
  });
}

std::size_t ReadFileBytes(FileHandle file, char* bytes, std::size_t size, const char* path) {
  for (;;) {
    const ssize_t count = read(file.descriptor, bytes, size);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) FailIo(errno, IoOperation::kRead, path);
  }
}

void CloseFile(FileHandle& file, const char* path) {
  const int descriptor = file.descriptor;
  file.descriptor = -1;
  if (descriptor >= 0 && !CloseDescriptor(descriptor)) FailIo(errno, IoOperation::kClose, path);
}

void AppendToTextFile(const char* name, std::string_view bytes) {
  int descriptor = -1;
  bool readable = false;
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
    if (descriptor >= 0) break;
    if (link || errno != EEXIST || attempt + 1 == kCreateAttempts) {
      FailIo(errno, IoOperation::kCreate, name);
    }
  }

  LockWholeFile(descriptor, path.chars);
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
}

void WriteStandardOutput(std::string_view bytes) {
  if (!WriteAll(STDOUT_FILENO, bytes.data(), bytes.size())) {
    FailIo(errno, IoOperation::kWrite, "standard output");
  }
}

void ReplaceFileContents(const char* path, std::string_view bytes) {
  if (*path == '\0') FailIo(ENOENT, IoOperation::kCreate, path);
  // What the path ends at is asked of the path itself: a link such as
  // /dev/stdout may lead to a pipe, whose link text names no file.
  struct stat status;
  bool exists = stat(path, &status) == 0;
  if (!exists && errno != ENOENT && errno != ENOTDIR) FailIo(errno, IoOperation::kCreate, path);
  if (exists && S_ISDIR(status.st_mode)) FailIo(EISDIR, IoOperation::kCreate, path);

  if (exists && !S_ISREG(status.st_mode)) {
    WriteThrough(path, bytes, path);
    return;
  }

  // A regular file, or none yet: the links are followed to the name it has or
  // will have, so that the replacement is made in that file's directory.
  PathText target;
  ResolveLinks(path, target);
  exists = stat(target.chars, &status) == 0;
  if (!exists && errno != ENOENT && errno != ENOTDIR) FailIo(errno, IoOperation::kCreate, path);
  if (exists && S_ISDIR(status.st_mode)) FailIo(EISDIR, IoOperation::kCreate, path);
  if (exists && !S_ISREG(status.st_mode)) {  // it changed since it was looked at
    WriteThrough(target.chars, bytes, path);
    return;
  }

  // An existing file we may not write stays as it is, even in a writable directory.
  int existing = -1;
  if (exists) {
    existing = OpenRetrying(target.chars, O_WRONLY);
    if (existing < 0) FailIo(errno, IoOperation::kCreate, path);
  }

  PathText temporary;
  int descriptor = CreateTemporary(target, temporary);
  if (descriptor < 0) {
    if (existing < 0) FailIo(errno, IoOperation::kCreate, path);
    // No room for a second file beside it: the old file is rewritten where it is.
    EmptyOpenFile(existing, path);
    WriteInPlace(existing, bytes, path);
    return;
  }
  if (existing >= 0) DiscardDescriptor(existing);

  if (!WriteAll(descriptor, bytes.data(), bytes.size())) {
    FailTemporary(descriptor, temporary, IoOperation::kWrite, path);
  }
  if (exists) KeepOwner(descriptor, status);
  const mode_t mode = exists ? (status.st_mode & 07777) : NewFileMode();
  if (fchmod(descriptor, mode) != 0) {
    FailTemporary(descriptor, temporary, IoOperation::kWrite, path);
  }
  int result;
  do {
    result = fsync(descriptor);
  } while (result != 0 && errno == EINTR);
  if (result != 0) FailTemporary(descriptor, temporary, IoOperation::kWrite, path);
  const int closing = descriptor;
  descriptor = -1;
  if (!CloseDescriptor(closing)) FailTemporary(-1, temporary, IoOperation::kClose, path);
  do {
    result = rename(temporary.chars, target.chars);
  } while (result != 0 && errno == EINTR);
  if (result != 0 && exists &&
      (errno == EPERM || errno == EACCES || errno == EBUSY || errno == EXDEV)) {
    // A file we may write but not replace: another owner's file in a sticky
    // directory, a file mounted on its own. It is rewritten where it is.
    unlink(temporary.chars);
    RewriteInPlace(target.chars, bytes, path);
    return;
  }
  if (result != 0) FailTemporary(-1, temporary, IoOperation::kRename, path);
  FlushDirectory(target);
}
