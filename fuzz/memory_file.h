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
  std::size_t offset;
  if (reader.final) {
    // The buffer ends where the text ends (at the file's end or at a byte 26).
    offset = text.size() - (reader.end - reader.position);
  } else if (reader.source != nullptr || reader.file.descriptor < 0) {
    const std::size_t taken = static_cast<std::size_t>(reader.source - text.data());
    offset = taken - (reader.end - reader.position);
  } else {
    off_t read = lseek(reader.file.descriptor, 0, SEEK_CUR);
    FUZZ_CHECK(read >= 0);
    offset = static_cast<std::size_t>(read) - (reader.end - reader.position);
  }
  // A line feed still owed to a carriage return at the end of the last fill.
  if (reader.skip_line_feed && offset < text.size() && text[offset] == '\n') ++offset;
  return offset;
}
