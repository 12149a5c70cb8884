// The line rule of every text file, applied straight to the bytes, as a yardstick
// for the buffered reader. A text whose first line end is a line feed with no
// carriage return in front of it is a Unix text: a line ends at a line feed and
// a carriage return right before it is dropped. In every other text a line ends
// at a carriage return and one line feed directly after it is skipped. Only the
// first 255 characters of a line are kept, and a byte 26 ends the text for good.
#pragma once

#include <cstddef>
#include <string_view>

/// The bytes of a text up to its first byte 26.
inline std::string_view ReadableBytes(std::string_view bytes) {
  return bytes.substr(0, bytes.find('\x1A'));
}

/// True when the readable `text` is a Unix text.
inline bool IsUnixText(std::string_view text) {
  const std::size_t line_feed = text.find('\n');
  return line_feed != std::string_view::npos && line_feed < text.find('\r');
}

/// The next line of the readable `text` from `position` on, which moves past its line end.
inline std::string_view NextExpectedLine(std::string_view text, std::size_t& position) {
  const bool unix_text = IsUnixText(text);
  const std::size_t start = position;
  std::size_t end = text.find(unix_text ? '\n' : '\r', start);
  if (end == std::string_view::npos) end = text.size();
  std::string_view line = text.substr(start, end - start);
  position = end;
  if (position < text.size()) {
    ++position;
    if (unix_text && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!unix_text && position < text.size() && text[position] == '\n') ++position;
  }
  return line.substr(0, 255);
}
