// Caller-log texts held in memory for the micro-benchmarks.
#pragma once

#include <string>
#include <vector>

#include "calllog/scan/header_search.h"
#include "platform/line_reader.h"

/// A text held in memory, read through a read buffer as large as the caller log's,
/// the whole of it indexed as the caller log is.
struct TextInMemory {
  explicit TextInMemory(const std::string& text)
      : buffer(kMostBufferedText + kReadBehind + kReadAhead) {
    AttachMemoryText(reader, text.data(), text.size(), buffer.data(), buffer.size());
    static HeaderIndex index;
    StartHeaderSearch(reader, index);
  }
  std::vector<char> buffer;
  TextReader reader;
};

/// About `bytes` of typical caller-log records, CR LF line ends.
std::string MakeTypicalLog(std::size_t bytes);

/// `count` lines of `width` characters each, made by repeating `unit`, CR LF line ends.
std::string MakeRepeatedLines(std::string_view unit, std::size_t width, std::size_t count);
