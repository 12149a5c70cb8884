// The fatal input/output rule: a failed operation ends the run at once with a
// one-line report on standard output, repeated on standard error when that is
// another file, and the failure's code as exit status. The
// report's temporary file, if one is being written, is removed first.
#pragma once

/// What the failed operation was doing; a few errors map differently on writes.
enum class IoOperation { kOpen, kCreate, kRead, kWrite, kClose, kRename, kOther };

/// The exit code for a host error number: 2 file not found, 3 path not found,
/// 4 too many open files, 5 access denied, 100 read fault, 101 write fault.
int ExitCodeForError(int error_number, IoOperation operation);

/// The exit code of a write that put fewer bytes on the disk than it was given.
inline constexpr int kShortWriteCode = 101;

/// Reports the failure on standard output (and standard error, when it is another
/// file) and ends the run with its code.
/// `error_number` 0 stands for a short write.
[[noreturn]] void FailIo(int error_number, IoOperation operation, const char* path);

/// As FailIo, with `reason` in place of the host's text for the error.
[[noreturn]] void FailIoWithReason(int error_number, IoOperation operation, const char* path,
                                   const char* reason);

/// Sets what a fatal end does on standard error ahead of its report: the lines
/// the run has added to its error log, which would otherwise be lost with the run.
/// Called at most once, whatever fails while it runs.
void SetBeforeFatalReport(void (*before)());
