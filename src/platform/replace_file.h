// Replacing the report file as a whole, so that no reader and no failure ever
// meets half a report.
#pragma once

#include <string_view>

/// Replaces the file at `path` with `bytes` so that a reader sees either the old
/// file or the whole new one: written beside it under a temporary name, flushed,
/// closed and renamed over it. A link is followed, a device or pipe written in
/// place (a terminal as the screen is written; a FIFO nobody reads is refused).
/// A failure, or a signal that ends the run, leaves the old file as it was and no
/// temporary file; a directory that refuses to remove files (append-only) gets
/// none, and a new file there is written under its own name. One of the run's own
/// files (platform/file_guard.h) is not replaced: access denied (fatal). An
/// existing file that may be written but not replaced (no temporary file can be
/// made beside it, or the rename is refused) is rewritten in place, locked against
/// other runs: never cut before the new bytes are written over the old ones, cut
/// right after, then flushed; a failure puts the old bytes back, all of them. An
/// old file larger than 1 MiB, which cannot be kept, and contents larger than the
/// file-size limit are not begun. A reader at that moment may see a mix of both.
void ReplaceFileContents(const char* path, std::string_view bytes);
