// What a reader of a log that grows needs of the file beside its bytes: which file
// it is (its device and inode stay with it across a rename), how long it is, its
// bytes at a place, and a start further on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/files.h"

struct FilePlace {
  bool regular = false;  // false for a pipe, a terminal, a device: no place to go back to
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
};

/// The identity of an open file; a failure is fatal.
FilePlace PlaceOfFile(FileHandle file, const char* path);

/// Reads up to `size` bytes at `offset` without moving the file's own place; the
/// bytes read, fewer at the end of the file. A failed read is fatal.
std::size_t ReadFileBytesAt(FileHandle file, char* bytes, std::size_t size, std::uint64_t offset,
                            const char* path);

/// Makes the next read of a regular file begin at `offset`; a failure is fatal.
void SeekFile(FileHandle file, std::uint64_t offset, const char* path);

/// A second handle on an open file, which stays open when the first is closed;
/// a failure is fatal.
FileHandle DuplicateFile(FileHandle file, const char* path);
