// File services of the host; every call is made through RetryInterrupted.
#include "platform/files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fatal.h"
#include "platform/host_calls.h"
#include "platform/path_text.h"
#include "platform/signals.h"

namespace {

// How much of an existing text file's end is searched for an end-of-file mark.
constexpr off_t kMarkWindow = 128;

// Creating a file that another run creates at the same moment is retried this often.
constexpr int kCreateAttempts = 16;

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  return RetryInterrupted([&] { return open(path, flags | O_CLOEXEC, mode); });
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

// Cuts or extends an open file to `length` bytes; false with errno set.
bool TruncateTo(int descriptor, off_t length) {
  return RetryInterrupted([&] { return ftruncate(descriptor, length); }) == 0;
}

// Flushes an open file to the disk; false with errno set.
bool FlushFile(int descriptor) {
  return RetryInterrupted([&] { return fsync(descriptor); }) == 0;
}

// The program's locale stays "C", so only the ASCII letters match in either case.
bool SameIgnoringCase(std::string_view left, std::string_view right) {
  return left.size() == right.size() && strncasecmp(left.data(), right.data(), left.size()) == 0;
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

// --- The run's own files ----------------------------------------------------

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

FileIdentity IdentityOf(const struct stat& status) { return {status.st_dev, status.st_ino}; }

bool SameFile(const FileIdentity& left, const FileIdentity& right) {
  return left.device == right.device && left.inode == right.inode;
}

// The files the run read. Each is held open by a descriptor of its own, so that
// its identity cannot pass to a new file while the run lasts; the oldest gives
// way when all are taken (a run reads three).
constexpr int kHeldFiles = 8;
struct HeldFile {
  int descriptor = -1;
  bool noted = false;
  FileIdentity identity;
};
HeldFile held_files[kHeldFiles];
int next_held_file = 0;

void HoldFileRead(int descriptor, const struct stat& status) {
  HeldFile& held = held_files[next_held_file];
  next_held_file = (next_held_file + 1) % kHeldFiles;
  if (held.descriptor >= 0) DiscardDescriptor(held.descriptor);
  held.descriptor = fcntl(descriptor, F_DUPFD_CLOEXEC, 3);  // -1: the identity alone
  held.identity = IdentityOf(status);
  held.noted = true;
}

// Other files of the run (the error log), noted just before the report.
constexpr int kNotedFiles = 8;
FileIdentity noted_files[kNotedFiles];
int noted_file_count = 0;

void NoteIdentity(const char* path) {
  struct stat status;
  if (noted_file_count < kNotedFiles && stat(path, &status) == 0) {
    noted_files[noted_file_count++] = IdentityOf(status);
  }
}

// True when `status` is one of the run's own files, or the program itself.
bool IsRunFile(const struct stat& status) {
  const FileIdentity identity = IdentityOf(status);
  for (const HeldFile& held : held_files) {
    if (held.noted && SameFile(held.identity, identity)) return true;
  }
  for (int i = 0; i < noted_file_count; ++i) {
    if (SameFile(noted_files[i], identity)) return true;
  }
  struct stat program;
  return stat("/proc/self/exe", &program) == 0 && SameFile(IdentityOf(program), identity);
}

// --- The error log ----------------------------------------------------------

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

// Holds the file for this run alone, so that runs on several nodes never mix
// their lines. A file system without locks is used without one.
void LockWholeFile(int descriptor, const char* path) {
  const int result = RetryInterrupted([&] { return flock(descriptor, LOCK_EX); });
  if (result != 0 && errno != ENOLCK && errno != EOPNOTSUPP && errno != EINVAL) {
    FailIo(errno, IoOperation::kOther, path);
  }
}

// --- The report -------------------------------------------------------------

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
  return std::string_view(path.data(), slash == std::string_view::npos ? 0 : slash + 1);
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

// Writes `bytes` into a device or a pipe, which cannot be replaced and takes
// the bytes as they come; it is opened under `name`.
void WriteThrough(const char* name, std::string_view bytes, const char* path) {
  const int descriptor = OpenRetrying(name, O_WRONLY);
  if (descriptor < 0) FailIo(errno, IoOperation::kCreate, path);
  if (!WriteAll(descriptor, bytes.data(), bytes.size())) {
    DiscardDescriptor(descriptor);
    FailIo(errno, IoOperation::kWrite, path);
  }
  if (!CloseDescriptor(descriptor)) FailIo(errno, IoOperation::kClose, path);
}

// The old bytes of a file rewritten where it is, kept to be put back if the
// rewrite fails. A report is about 2 KB.
constexpr std::size_t kKeptBytes = 8192;
char kept_bytes[kKeptBytes];

// Ends the run after a failed rewrite in place, with the kept bytes and the old
// length put back first; if that fails too, the first failure is reported.
[[noreturn]] void FailRewrite(int descriptor, std::size_t kept, off_t old_length,
                              IoOperation operation, const char* path) {
  const int saved = errno;
  std::size_t done = 0;
  WriteAllAt(descriptor, kept_bytes, kept, 0, done);
  TruncateTo(descriptor, old_length);
  FlushFile(descriptor);
  FailIo(saved, operation, path);
}

// Rewrites the regular file `name` where it is, for a file that cannot be
// replaced. It is never cut before the new bytes are down: the old bytes are
// kept, the new ones written over them and the file cut to their length right
// after, so that a reader meets a mix of both for as short a time as may be;
// then it is flushed. A failure on the way puts the old bytes back.
void RewriteInPlace(const char* name, std::string_view bytes, const char* path) {
  // A file-size limit would stop the write part of the way: refused before any byte.
  struct rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      bytes.size() > limit.rlim_cur) {
    FailIo(EFBIG, IoOperation::kWrite, path);
  }
  const int descriptor = OpenRetrying(name, O_RDWR);
  if (descriptor < 0) FailIo(errno, IoOperation::kCreate, path);
  LockWholeFile(descriptor, path);  // another node's run rewrites it after this one
  DeferEndingSignals();
  struct stat status;
  if (fstat(descriptor, &status) != 0) FailIo(errno, IoOperation::kRead, path);
  const off_t old_length = status.st_size;
  // Only the first 8 KiB can be put back: all of a report.
  const std::size_t wanted = static_cast<std::size_t>(old_length) < kKeptBytes
                                 ? static_cast<std::size_t>(old_length)
                                 : kKeptBytes;
  std::size_t kept = 0;
  while (kept < wanted) {
    const ssize_t count = RetryInterrupted([&] {
      return pread(descriptor, kept_bytes + kept, wanted - kept, static_cast<off_t>(kept));
    });
    if (count < 0) FailIo(errno, IoOperation::kRead, path);
    if (count == 0) break;
    kept += static_cast<std::size_t>(count);
  }

  std::size_t done = 0;
  const off_t new_length = static_cast<off_t>(bytes.size());
  if (!WriteAllAt(descriptor, bytes.data(), bytes.size(), 0, done) ||
      (new_length < old_length && !TruncateTo(descriptor, new_length)) || !FlushFile(descriptor)) {
    FailRewrite(descriptor, kept, old_length, IoOperation::kWrite, path);
  }
  if (!CloseDescriptor(descriptor)) FailIo(errno, IoOperation::kClose, path);
  AllowEndingSignals();
}

// Creates a new, uniquely named file beside `target`; -1 with errno set.
int CreateTemporary(const PathText& target, PathText& temporary) {
  const std::string_view directory = DirectoryPart(PathView(target));
  const std::string_view name(target.chars + directory.size(), target.length - directory.size());
  // The temporary's name tells what it stands for, while the name is short enough.
  const bool named = name.size() <= 200 && StorePath(temporary, directory) &&
                     JoinPath(temporary, ".") && JoinPath(temporary, name) &&
                     JoinPath(temporary, ".XXXXXX");
  if (!named && !(StorePath(temporary, directory) && JoinPath(temporary, ".callbar.XXXXXX"))) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const PathText pattern = temporary;
  return RetryInterrupted([&] {
    temporary = pattern;
    return mkostemp(temporary.chars, O_CLOEXEC);
  });
}

// Ends the run after a failure on the temporary file, which the fatal end removes.
[[noreturn]] void FailTemporary(int descriptor, IoOperation operation, const char* path) {
  const int saved = errno;
  if (descriptor >= 0) close(descriptor);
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
  FlushFile(descriptor);
  close(descriptor);
}

}  // namespace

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
  if (descriptor < 0) return false;
  struct stat status;
  if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
    close(descriptor);
    return false;
  }
  HoldFileRead(descriptor, status);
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

void NoteRunFiles(std::string_view name) {
  PathText path;
  if (!StorePath(path, name)) return;
  NoteIdentity(path.chars);
  ScanForOtherCase("", name, [](const PathText& other) {
    NoteIdentity(other.chars);
    return false;  // every one of them
  });
}

namespace {

// Where a path leads: the file when it exists, else the directory and the name
// it would be made under.
struct FilePlace {
  bool exists = false;
  FileIdentity file;
  bool directory_found = false;
  FileIdentity directory;
  PathText name;
};

void FindPlace(const char* path, FilePlace& place) {
  struct stat status;
  if (stat(path, &status) == 0) {
    place.exists = true;
    place.file = IdentityOf(status);
    return;
  }
  PathText target;
  ResolveLinks(path, target);
  const std::string_view directory = DirectoryPart(PathView(target));
  StorePath(place.name,
            std::string_view(target.chars + directory.size(), target.length - directory.size()));
  PathText directory_path;
  if (!StorePath(directory_path, directory.empty() ? std::string_view(".") : directory)) return;
  if (stat(directory_path.chars, &status) == 0) {
    place.directory_found = true;
    place.directory = IdentityOf(status);
  }
}

}  // namespace

bool NamesFileOfAnyCase(const char* path, std::string_view name) {
  PathText target;
  ResolveLinks(path, target);
  const std::string_view directory = DirectoryPart(PathView(target));
  const std::string_view last(target.chars + directory.size(), target.length - directory.size());
  if (last.size() != name.size() || strncasecmp(last.data(), name.data(), name.size()) != 0) {
    return false;
  }
  PathText directory_path;
  if (!StorePath(directory_path, directory.empty() ? std::string_view(".") : directory)) {
    return false;
  }
  struct stat here;
  struct stat there;
  return stat(".", &here) == 0 && stat(directory_path.chars, &there) == 0 &&
         SameFile(IdentityOf(here), IdentityOf(there));
}

bool NamesRunFile(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && IsRunFile(status);
}

bool NameSameFile(const char* first, const char* second) {
  FilePlace one;
  FilePlace two;
  FindPlace(first, one);
  FindPlace(second, two);
  if (one.exists || two.exists) return one.exists && two.exists && SameFile(one.file, two.file);
  return one.directory_found && two.directory_found && SameFile(one.directory, two.directory) &&
         PathView(one.name) == PathView(two.name);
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
  if (exists && IsRunFile(status)) {
    FailIoWithReason(EACCES, IoOperation::kCreate, path,
                     "the report would overwrite a file this run uses");
  }

  // An existing file we may not write stays as it is, even in a writable directory.
  int existing = -1;
  if (exists) {
    existing = OpenRetrying(target.chars, O_WRONLY);
    if (existing < 0) FailIo(errno, IoOperation::kCreate, path);
  }

  // The temporary file is noted in the same step that makes it, so that a signal
  // can never leave it behind.
  PathText temporary;
  DeferEndingSignals();
  int descriptor = CreateTemporary(target, temporary);
  if (descriptor >= 0) NoteTemporaryFile(temporary.chars);
  AllowEndingSignals();
  if (existing >= 0) DiscardDescriptor(existing);
  if (descriptor < 0) {
    if (!exists) FailIo(errno, IoOperation::kCreate, path);
    // No room for a second file beside it: the old file is rewritten where it is.
    RewriteInPlace(target.chars, bytes, path);
    return;
  }

  if (!WriteAll(descriptor, bytes.data(), bytes.size())) {
    FailTemporary(descriptor, IoOperation::kWrite, path);
  }
  if (exists) KeepOwner(descriptor, status);
  const mode_t mode = exists ? (status.st_mode & 07777) : NewFileMode();
  if (fchmod(descriptor, mode) != 0) FailTemporary(descriptor, IoOperation::kWrite, path);
  if (!FlushFile(descriptor)) FailTemporary(descriptor, IoOperation::kWrite, path);
  const int closing = descriptor;
  descriptor = -1;
  if (!CloseDescriptor(closing)) FailTemporary(-1, IoOperation::kClose, path);

  DeferEndingSignals();
  const int result = RetryInterrupted([&] { return rename(temporary.chars, target.chars); });
  const int rename_error = errno;
  if (result == 0) ForgetTemporaryFile();
  AllowEndingSignals();
  if (result != 0 && exists &&
      (rename_error == EPERM || rename_error == EACCES || rename_error == EBUSY ||
       rename_error == EXDEV)) {
    // A file we may write but not replace: another owner's file in a sticky
    // directory, a file mounted on its own. It is rewritten where it is.
    RemoveTemporaryFile();
    RewriteInPlace(target.chars, bytes, path);
    return;
  }
  errno = rename_error;
  if (result != 0) FailTemporary(-1, IoOperation::kRename, path);
  FlushDirectory(target);
}
