// A text held in memory, read through a read buffer of its own as a file is, for
// the tests of what reads text.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/line_reader.h"

struct MemoryText {
  /// A reader of `text` whose read buffer holds `capacity` bytes of text.
  explicit MemoryText(std::string_view text, std::size_t capacity = 4096)
      : buffer(capacity + kReadBehind + kReadAhead) {
    AttachMemoryText(reader, text.data(), text.size(), buffer.data(), buffer.size());
  }
  MemoryText(const MemoryText&) = delete;
  MemoryText& operator=(const MemoryText&) = delete;

  std::vector<char> buffer;
  TextReader reader;
};
