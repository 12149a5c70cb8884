// The line rule of every text file, applied straight to the bytes, as a yardstick
// for the buffered reader: a line ends at a carriage return and one line feed
// directly after it is skipped, only its first 255 characters are kept, and a
// byte 26 ends the text for good.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

/// Stops the fuzzer with a message when an invariant does not hold.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

/// The bytes of a text up to its first byte 26.
inline std::string_view ReadableBytes(const unsigned char* data, std::size_t size) {
  const void* mark = std::memchr(data, 26, size);
  std::size_t end = mark == nullptr
                        ? size
                        : static_cast<std::size_t>(static_cast<const unsigned char*>(mark) - data);
  return std::string_view(reinterpret_cast<const char*>(data), end);
}

/// The next line of `text` from `position` on, which moves past its line end.
inline std::string_view NextExpectedLine(std::string_view text, std::size_t& position) {
  std::size_t start = position;
  std::size_t cr = text.find('\r', start);
  if (cr == std::string_view::npos) cr = text.size();
  std::size_t kept = cr - start < 255 ? cr - start : 255;
  position = cr;
  if (position < text.size()) {
    ++position;
    if (position < text.size() && text[position] == '\n') ++position;
  }
  return text.substr(start, kept);
}

/// The value of a line by the setting-line rule; false for a comment line.
inline bool ExpectedSettingValue(std::string_view line, std::string_view& value) {
  if (!line.empty() && line[0] == ';') return false;
  value = line.substr(0, line.find(';'));
  return true;
}
