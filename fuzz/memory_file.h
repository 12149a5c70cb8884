// A file in memory holding the current input, so that the readers can be driven
// through their file path, read buffer and refills as in a real run.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <string_view>

#include "fuzz_check.h"
#include "platform/line_reader.h"

/// A new descriptor of a memory file that now holds exactly `bytes`, read from its
/// start; whoever reads it closes it.
inline int MemoryFile(std::string_view bytes) {
  static int descriptor = memfd_create("callbar-fuzz", 0);
  FUZZ_CHECK(descriptor >= 0);
  FUZZ_CHECK(ftruncate(descriptor, 0) == 0);
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = pwrite(descriptor, bytes.data() + written, bytes.size() - written,
                       static_cast<off_t>(written));
    FUZZ_CHECK(n > 0);
    written += static_cast<std::size_t>(n);
  }
  FUZZ_CHECK(lseek(descriptor, 0, SEEK_SET) == 0);
  const int copy = dup(descriptor);
  FUZZ_CHECK(copy >= 0);
  return copy;
}

/// Where in the readable `text` a reader attached to a memory file or to a text
/// in memory stands: the offset of the next byte it will hand out. `source` is
/// the whole input of a text in memory.
inline std::size_t ReaderOffset(const TextReader& reader, std::string_view text) {
  const ReadProgress progress = ProgressOf(reader);
  // At the end the buffer ends where the text ends (at the file's end or at a
  // byte 26); before it, where the bytes taken in end.
  const std::size_t offset =
      (progress.final ? text.size() : static_cast<std::size_t>(progress.taken)) - progress.unread;
  // A line feed still owed to a carriage return at the end of the last fill.
  if (progress.owes_line_feed && offset < text.size() && text[offset] == '\n') return offset + 1;
  return offset;
}
