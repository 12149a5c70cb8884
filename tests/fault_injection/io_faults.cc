// A fault injector for whole-program tests, loaded into callbar with LD_PRELOAD.
//
// It stands between the program and the C library's file calls and makes one chosen
// call fail, the way a failing disk, a full disk or a signal would. It is configured
// by environment variables that only this library reads (the program reads none):
//
//   CALLBAR_FAULT_CALL=N      the Nth counted call fails (1 is the first); 0 or unset: none
//   CALLBAR_FAULT_KIND=K      only calls of kind K are counted: open, read, write, fsync,
//                             close, rename or truncate; unset or "any": every call below
//   CALLBAR_FAULT_ERRNO=E     the error: EIO, ENOSPC, EACCES, EINTR, EDQUOT, EFBIG, EROFS
//                             or a number; EIO when unset
//   CALLBAR_FAULT_PARTIAL=1   a failing write first puts half of its bytes down and
//                             reports that many; the next write on that descriptor fails
//   CALLBAR_FAULT_FILE=text   only calls on a file whose name holds `text` are counted
//   CALLBAR_FAULT_HOLD=N      the Nth counted call waits until a signal handler of the
//                             program has run, then is made as usual; its trace line
//                             ends in " HOLD" and is written when the wait begins
//   CALLBAR_FAULT_TRACE=path  one line per counted call is added to `path`:
//                             "<n>\t<kind>\t<file>\t<detail>\n"; a normal run's trace
//                             has as many lines as the run makes calls
//
// Kinds and the calls behind them: open (open, openat, their 64-bit and checked
// forms, mkostemp, mkstemp), read (read, pread), write (write, pwrite), fsync (fsync,
// fdatasync), close (close), rename (rename, renameat, renameat2), truncate
// (ftruncate). A failed close has closed the descriptor all the same, as on Linux.
// The detail of a close is "written" when bytes were written through the descriptor.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

enum Kind { kOpen, kRead, kWrite, kFsync, kClose, kRename, kTruncate, kAny };

constexpr const char* kKindNames[] = {"open",  "read",   "write",    "fsync",
                                      "close", "rename", "truncate", "any"};

struct ErrorName {
  const char* name;
  int number;
};

constexpr ErrorName kErrorNames[] = {
    {"EIO", EIO},       {"ENOSPC", ENOSPC}, {"EACCES", EACCES}, {"EINTR", EINTR},
    {"EDQUOT", EDQUOT}, {"EFBIG", EFBIG},   {"EROFS", EROFS},   {"EPERM", EPERM},
    {"ENOENT", ENOENT}, {"EMFILE", EMFILE}, {"EAGAIN", EAGAIN},
};

// The file each descriptor was opened under, for the trace.
constexpr int kTrackedDescriptors = 1024;
constexpr size_t kNameCapacity = 512;
char descriptor_names[kTrackedDescriptors][kNameCapacity];
bool descriptor_written[kTrackedDescriptors];

struct Settings {
  bool loaded = false;
  long fail_at = 0;
  long hold_at = 0;
  const char* file = nullptr;
  Kind counted = kAny;
  int error = EIO;
  bool partial = false;
  int trace = -1;
};

Settings settings;
long calls = 0;
int partial_descriptor = -1;  // a half-done write: the next write on it fails

template <typename Function>
Function RealCall(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

#define REAL(name) RealCall<decltype(&name)>(#name)

int ParseError(const char* text) {
  for (const ErrorName& entry : kErrorNames) {
    if (strcmp(entry.name, text) == 0) return entry.number;
  }
  return atoi(text) > 0 ? atoi(text) : EIO;
}

void LoadSettings() {
  if (settings.loaded) return;
  settings.loaded = true;
  if (const char* text = getenv("CALLBAR_FAULT_CALL")) settings.fail_at = atol(text);
  if (const char* text = getenv("CALLBAR_FAULT_HOLD")) settings.hold_at = atol(text);
  settings.file = getenv("CALLBAR_FAULT_FILE");
  if (const char* text = getenv("CALLBAR_FAULT_KIND")) {
    for (int kind = kOpen; kind <= kAny; ++kind) {
      if (strcmp(text, kKindNames[kind]) == 0) settings.counted = static_cast<Kind>(kind);
    }
  }
  if (const char* text = getenv("CALLBAR_FAULT_ERRNO")) settings.error = ParseError(text);
  if (const char* text = getenv("CALLBAR_FAULT_PARTIAL")) settings.partial = strcmp(text, "1") == 0;
  if (const char* text = getenv("CALLBAR_FAULT_TRACE")) {
    settings.trace = REAL(open)(text, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    // Far above the standard descriptors, so that a closed one the program opens
    // again is never the trace.
    const int high = settings.trace >= 0 ? fcntl(settings.trace, F_DUPFD_CLOEXEC, 512) : -1;
    if (high >= 0) {
      REAL(close)(settings.trace);
      settings.trace = high;
    }
  }
  strcpy(descriptor_names[0], "<stdin>");
  strcpy(descriptor_names[1], "<stdout>");
  strcpy(descriptor_names[2], "<stderr>");
}

const char* DescriptorName(int descriptor) {
  if (descriptor < 0 || descriptor >= kTrackedDescriptors) return "<untracked>";
  return descriptor_names[descriptor][0] != '\0' ? descriptor_names[descriptor] : "<unknown>";
}

void NameDescriptor(int descriptor, const char* path) {
  if (descriptor < 0 || descriptor >= kTrackedDescriptors) return;
  snprintf(descriptor_names[descriptor], kNameCapacity, "%s", path);
  descriptor_written[descriptor] = false;
}

void NoteWritten(int descriptor) {
  if (descriptor >= 0 && descriptor < kTrackedDescriptors) descriptor_written[descriptor] = true;
}

bool WasWritten(int descriptor) {
  return descriptor >= 0 && descriptor < kTrackedDescriptors && descriptor_written[descriptor];
}

void ForgetDescriptor(int descriptor) {
  if (descriptor < 0 || descriptor >= kTrackedDescriptors) return;
  descriptor_names[descriptor][0] = '\0';
  descriptor_written[descriptor] = false;
}

// Counts a call of `kind`; true when it is the one to fail. The trace line is
// written before the call is made, so a run that ends in it still shows it.
bool CountCall(Kind kind, const char* file, const char* detail) {
  LoadSettings();
  if (settings.counted != kAny && settings.counted != kind) return false;
  if (settings.file != nullptr && strstr(file, settings.file) == nullptr) return false;
  ++calls;
  const bool fail = calls == settings.fail_at;
  const bool hold = calls == settings.hold_at;
  if (settings.trace >= 0) {
    char line[2 * kNameCapacity + 64];
    const int length = snprintf(line, sizeof line, "%ld\t%s\t%s\t%s%s%s\n", calls, kKindNames[kind],
                                file, detail, fail ? " FAIL" : "", hold ? " HOLD" : "");
    if (length > 0) {
      const size_t size =
          static_cast<size_t>(length) < sizeof line ? static_cast<size_t>(length) : sizeof line - 1;
      // The trace is the test's, not the program's: its writes are never counted.
      if (REAL(write)(settings.trace, line, size) < 0) {
        // A lost trace line shows up as a count that does not match.
      }
    }
  }
  if (hold) pause();  // the test sends a signal now
  return fail;
}

int Fail() {
  errno = settings.error;
  return -1;
}

void DescribeFlags(int flags, char* detail, size_t size) {
  const int access = flags & O_ACCMODE;
  snprintf(detail, size, "%s%s%s%s%s%s",
           access == O_RDONLY   ? "r"
           : access == O_WRONLY ? "w"
                                : "rw",
           flags & O_CREAT ? "+create" : "", flags & O_EXCL ? "+excl" : "",
           flags & O_APPEND ? "+append" : "", flags & O_TRUNC ? "+trunc" : "",
           flags & O_DIRECTORY ? "+directory" : "");
}

// One open of any form: counted, failed or passed on, and its descriptor named.
template <typename Open>
int OpenCounted(const char* path, int flags, Open open_for_real) {
  char detail[64];
  DescribeFlags(flags, detail, sizeof detail);
  if (CountCall(kOpen, path, detail)) return Fail();
  const int descriptor = open_for_real();
  if (descriptor >= 0) NameDescriptor(descriptor, path);
  return descriptor;
}

mode_t ModeArgument(int flags, va_list arguments) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

// The template of a temporary file, with its random part still to come.
template <typename Create>
int CreateCounted(char* name, Create create_for_real) {
  if (CountCall(kOpen, name, "w+create+excl")) return Fail();
  const int descriptor = create_for_real();
  if (descriptor >= 0) NameDescriptor(descriptor, name);
  return descriptor;
}

ssize_t ReadCounted(int descriptor, ssize_t (*read_for_real)(int, void*, size_t), void* bytes,
                    size_t size) {
  if (CountCall(kRead, DescriptorName(descriptor), "")) return Fail();
  return read_for_real(descriptor, bytes, size);
}

// One write of any form, counted and failed or passed on; `write_for_real(count)`
// makes the real call with the first `count` bytes.
template <typename WriteForReal>
ssize_t WriteCounted(int descriptor, size_t size, const char* detail, WriteForReal write_for_real) {
  const bool owed = descriptor == partial_descriptor;
  if (owed) partial_descriptor = -1;
  if (CountCall(kWrite, DescriptorName(descriptor), detail) || owed) {
    if (settings.partial && !owed && size >= 2) {
      // The disk takes half of the bytes, then fills up.
      partial_descriptor = descriptor;
      NoteWritten(descriptor);
      return write_for_real(size / 2);
    }
    return Fail();
  }
  NoteWritten(descriptor);
  return write_for_real(size);
}

// A positioned write, counted and failed as a write is.
template <typename Offset>
ssize_t PwriteCounted(int descriptor, const void* bytes, size_t size, Offset offset,
                      ssize_t (*pwrite_for_real)(int, const void*, size_t, Offset)) {
  char detail[64];
  snprintf(detail, sizeof detail, "%zu@%lld", size, static_cast<long long>(offset));
  return WriteCounted(descriptor, size, detail, [&](size_t count) {
    return pwrite_for_real(descriptor, bytes, count, offset);
  });
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return OpenCounted(path, flags, [&] { return REAL(open)(path, flags, mode); });
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return OpenCounted(path, flags, [&] { return REAL(open64)(path, flags, mode); });
}

int __open_2(const char* path, int flags) {
  return OpenCounted(path, flags, [&] { return REAL(open)(path, flags); });
}

int __open64_2(const char* path, int flags) {
  return OpenCounted(path, flags, [&] { return REAL(open64)(path, flags); });
}

int openat(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return OpenCounted(path, flags, [&] { return REAL(openat)(directory, path, flags, mode); });
}

int openat64(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return OpenCounted(path, flags, [&] { return REAL(openat64)(directory, path, flags, mode); });
}

int mkostemp(char* name, int flags) {
  return CreateCounted(name, [&] { return REAL(mkostemp)(name, flags); });
}

int mkostemp64(char* name, int flags) {
  return CreateCounted(name, [&] { return REAL(mkostemp64)(name, flags); });
}

int mkstemp(char* name) {
  return CreateCounted(name, [&] { return REAL(mkstemp)(name); });
}

ssize_t read(int descriptor, void* bytes, size_t size) {
  return ReadCounted(descriptor, REAL(read), bytes, size);
}

ssize_t __read_chk(int descriptor, void* bytes, size_t size, size_t) {
  return ReadCounted(descriptor, REAL(read), bytes, size);
}

ssize_t pread(int descriptor, void* bytes, size_t size, off_t offset) {
  if (CountCall(kRead, DescriptorName(descriptor), "pread")) return Fail();
  return REAL(pread)(descriptor, bytes, size, offset);
}

ssize_t pread64(int descriptor, void* bytes, size_t size, off64_t offset) {
  if (CountCall(kRead, DescriptorName(descriptor), "pread")) return Fail();
  return REAL(pread64)(descriptor, bytes, size, offset);
}

ssize_t write(int descriptor, const void* bytes, size_t size) {
  char detail[32];
  snprintf(detail, sizeof detail, "%zu", size);
  return WriteCounted(descriptor, size, detail,
                      [&](size_t count) { return REAL(write)(descriptor, bytes, count); });
}

ssize_t pwrite(int descriptor, const void* bytes, size_t size, off_t offset) {
  return PwriteCounted(descriptor, bytes, size, offset, REAL(pwrite));
}

ssize_t pwrite64(int descriptor, const void* bytes, size_t size, off64_t offset) {
  return PwriteCounted(descriptor, bytes, size, offset, REAL(pwrite64));
}

int fsync(int descriptor) {
  if (CountCall(kFsync, DescriptorName(descriptor), "")) return Fail();
  return REAL(fsync)(descriptor);
}

int fdatasync(int descriptor) {
  if (CountCall(kFsync, DescriptorName(descriptor), "data")) return Fail();
  return REAL(fdatasync)(descriptor);
}

int ftruncate(int descriptor, off_t length) {
  char detail[32];
  snprintf(detail, sizeof detail, "%lld", static_cast<long long>(length));
  if (CountCall(kTruncate, DescriptorName(descriptor), detail)) return Fail();
  return REAL(ftruncate)(descriptor, length);
}

int close(int descriptor) {
  const bool fail =
      CountCall(kClose, DescriptorName(descriptor), WasWritten(descriptor) ? "written" : "");
  const int result = REAL(close)(descriptor);
  ForgetDescriptor(descriptor);
  return fail ? Fail() : result;
}

int rename(const char* from, const char* to) {
  if (CountCall(kRename, to, from)) return Fail();
  return REAL(rename)(from, to);
}

int renameat(int from_directory, const char* from, int to_directory, const char* to) {
  if (CountCall(kRename, to, from)) return Fail();
  return REAL(renameat)(from_directory, from, to_directory, to);
}

int renameat2(int from_directory, const char* from, int to_directory, const char* to,
              unsigned flags) {
  if (CountCall(kRename, to, from)) return Fail();
  return REAL(renameat2)(from_directory, from, to_directory, to, flags);
}

}  // extern "C"
