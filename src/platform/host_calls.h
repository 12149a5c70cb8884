// Host calls made the one way the platform makes them: a call that a signal
// interrupted is made again, and a write goes on until every byte is down.
//
// The run's signal handlers are installed with SA_RESTART and either end the run
// themselves or note the signal for later (platform/signals.h), so they never
// make a call fail. A call can still come back with EINTR after the process was
// stopped and continued, or from a call the host never restarts; RetryInterrupted
// is the one place that takes care of it.
#pragma once

#include <errno.h>
#include <sys/types.h>

#include <cstddef>

/// Makes `call` (a host call returning a count or a descriptor, negative on
/// failure) again for as long as it fails with EINTR, and gives its result.
template <typename Call>
auto RetryInterrupted(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

/// Opens `path` with `flags` and O_CLOEXEC; -1 with errno set.
int OpenRetrying(const char* path, int flags, mode_t mode = 0);

/// Closes a descriptor whose close result does not matter (the run is failing, or
/// nothing was written through it). Keeps errno for the caller's report.
void DiscardDescriptor(int descriptor);

/// Closes a descriptor; false with errno set. On Linux an interrupted close has
/// still closed it, which counts as closed.
bool CloseDescriptor(int descriptor);

/// Cuts or extends an open file to `length` bytes; false with errno set.
bool TruncateTo(int descriptor, off_t length);

/// Flushes an open file to the disk; false with errno set.
bool FlushFile(int descriptor);

/// Makes writes through `descriptor`, opened without waiting (a FIFO, which must
/// have a reader at once), wait again as usual for a full pipe; false with errno set.
bool WaitOnWrites(int descriptor);

/// The reason a FIFO that no program reads is refused for writing.
inline constexpr char kNoFifoReader[] = "no program reads the FIFO";

/// Holds the file for this run alone, so that runs on several nodes never mix
/// their writes. A file system without locks is used without one; any other
/// failure is fatal, reported for `path`.
void LockWholeFile(int descriptor, const char* path);

/// Writes all `size` bytes at the descriptor's position; false with errno set
/// (0 for a write that took nothing). Safe in a signal handler.
bool WriteAll(int descriptor, const char* bytes, std::size_t size);

/// Writes all `size` bytes at `offset`; false with errno set as WriteAll. `done`
/// is the number of bytes put down, also when the write failed part of the way.
bool WriteAllAt(int descriptor, const char* bytes, std::size_t size, off_t offset,
                std::size_t& done);
