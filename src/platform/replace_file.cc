// Replacing the report file; every call is made through RetryInterrupted.
#include "platform/replace_file.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/console.h"
#include "platform/fatal.h"
#include "platform/file_guard.h"
#include "platform/file_identity.h"
#include "platform/host_calls.h"
#include "platform/link_target.h"
#include "platform/path_text.h"
#include "platform/signals.h"

namespace {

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

// Writes `bytes` into a device or a pipe, which cannot be replaced and takes
// the bytes as they come; it is opened under `name`. The open never waits: a
// FIFO that no program reads is refused at once. A terminal is written as the
// screen is, so that no byte of the report acts on it; it never becomes the
// run's controlling terminal.
void WriteThrough(const char* name, std::string_view bytes, const char* path) {
  const int descriptor = OpenRetrying(name, O_WRONLY | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) {
    struct stat status;
    if (errno == ENXIO && stat(name, &status) == 0 && S_ISFIFO(status.st_mode)) {
      FailIoWithReason(ENXIO, IoOperation::kCreate, path, kNoFifoReader);
    }
    FailIo(errno, IoOperation::kCreate, path);
  }
  // The bytes themselves are written the usual way: a full pipe is waited for.
  if (!WaitOnWrites(descriptor)) {
    DiscardDescriptor(descriptor);
    FailIo(errno, IoOperation::kCreate, path);
  }
  if (!WriteTextIfTerminal(descriptor, bytes, path) &&
      !WriteAll(descriptor, bytes.data(), bytes.size())) {
    DiscardDescriptor(descriptor);
    FailIo(errno, IoOperation::kWrite, path);
  }
  if (!CloseDescriptor(descriptor)) FailIo(errno, IoOperation::kClose, path);
}

// The old bytes of a file rewritten where it is, all of them, kept to be put back
// if the rewrite fails. A report is about 2 KB; a larger old file is not
// rewritten in place. The pages are only taken when a large file is kept.
constexpr std::size_t kKeptBytes = 1024 * 1024;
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
  off_t old_length = status.st_size;
  // Every old byte must be kept to be put back: a file too large for that is
  // left untouched.
  if (static_cast<std::size_t>(old_length) > kKeptBytes) {
    FailIoWithReason(EFBIG, IoOperation::kWrite, path,
                     "the old file is too large to be kept while it is rewritten in place");
  }
  const std::size_t wanted = static_cast<std::size_t>(old_length);
  std::size_t kept = 0;
  while (kept < wanted) {
    const ssize_t count = RetryInterrupted([&] {
      return pread(descriptor, kept_bytes + kept, wanted - kept, static_cast<off_t>(kept));
    });
    if (count < 0) FailIo(errno, IoOperation::kRead, path);
    if (count == 0) break;
    kept += static_cast<std::size_t>(count);
  }
  old_length = static_cast<off_t>(kept);  // a file cut meanwhile is put back as it was read

  std::size_t done = 0;
  const off_t new_length = static_cast<off_t>(bytes.size());
  if (!WriteAllAt(descriptor, bytes.data(), bytes.size(), 0, done) ||
      (new_length < old_length && !TruncateTo(descriptor, new_length)) || !FlushFile(descriptor)) {
    FailRewrite(descriptor, kept, old_length, IoOperation::kWrite, path);
  }
  if (!CloseDescriptor(descriptor)) FailIo(errno, IoOperation::kClose, path);
  AllowEndingSignals();
}

// Writes the report that does not exist yet straight under its name, for a
// directory that would keep a temporary file for ever. A failure may leave the
// new report partly written: that directory refuses its removal as well.
void CreateInPlace(const char* name, std::string_view bytes, const char* path) {
  DeferEndingSignals();
  const int descriptor = OpenRetrying(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (descriptor < 0) FailIo(errno, IoOperation::kCreate, path);
  if (!WriteAll(descriptor, bytes.data(), bytes.size()) || !FlushFile(descriptor)) {
    DiscardDescriptor(descriptor);
    FailIo(errno, IoOperation::kWrite, path);
  }
  if (!CloseDescriptor(descriptor)) FailIo(errno, IoOperation::kClose, path);
  AllowEndingSignals();
}

// True when the directory that holds `target` lets files be made but never
// removed or renamed (append-only, chattr +a). A directory whose flags cannot be
// read is taken to allow both.
bool DirectoryKeepsFiles(const PathText& target) {
  PathText directory;
  if (!StorePath(directory, DirectoryPart(PathView(target)))) return false;
  if (directory.length == 0) StorePath(directory, ".");
  const int descriptor = OpenRetrying(directory.chars, O_RDONLY | O_DIRECTORY | O_NONBLOCK);
  if (descriptor < 0) return false;
  int flags = 0;
  const bool append_only =
      ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
  DiscardDescriptor(descriptor);
  return append_only;
}

// Ends the run for a report path that names one of the run's own files.
[[noreturn]] void FailRunFile(const char* path) {
  FailIoWithReason(EACCES, IoOperation::kCreate, path,
                   "the report would overwrite a file this run uses");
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

// Makes a finished rename last across a crash. A directory that cannot be opened,
// or whose file system flushes no directory, is left as it is; a flush that fails
// is a write fault of `path`, whose new file is in place already.
void FlushDirectory(const PathText& target, const char* path) {
  PathText directory;
  if (!StorePath(directory, DirectoryPart(PathView(target)))) return;
  if (directory.length == 0) StorePath(directory, ".");
  const int descriptor = OpenRetrying(directory.chars, O_RDONLY | O_DIRECTORY);
  if (descriptor < 0) return;
  const bool flushed = FlushFile(descriptor);
  const int error = errno;
  close(descriptor);
  if (flushed || error == EINVAL || error == ENOTSUP || error == ENOSYS) return;
  char reason[160];
  snprintf(reason, sizeof reason, "%s; the new file is in place, but its directory was not flushed",
           strerror(error));
  FailIoWithReason(error, IoOperation::kWrite, path, reason);
}

}  // namespace

void ReplaceFileContents(const char* path, std::string_view bytes) {
  if (*path == '\0') FailIo(ENOENT, IoOperation::kCreate, path);
  if (NamesGuardedPlace(path)) FailRunFile(path);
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
  if ((exists && IsGuardedRunFile(IdentityOf(status))) || NamesGuardedPlace(PathView(target))) {
    FailRunFile(path);
  }

  // An existing file we may not write stays as it is, even in a writable directory.
  int existing = -1;
  if (exists) {
    existing = OpenRetrying(target.chars, O_WRONLY);
    if (existing < 0) FailIo(errno, IoOperation::kCreate, path);
  }

  // A directory that keeps every file made in it gets no temporary file.
  if (DirectoryKeepsFiles(target)) {
    if (existing >= 0) DiscardDescriptor(existing);
    if (exists) {
      RewriteInPlace(target.chars, bytes, path);
    } else {
      CreateInPlace(target.chars, bytes, path);
    }
    return;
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
  FlushDirectory(target, path);
}
