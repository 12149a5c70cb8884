// OutputText: the bytes of one output beside the report, composed whole before
// the file is replaced. It grows as needed: a JSON output names every caller log
// of the command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct OutputText {
  char* bytes = nullptr;
  std::size_t length = 0;
  std::size_t capacity = 0;
};

/// Appends `piece`; running out of memory is fatal.
void AddBytes(OutputText& out, std::string_view piece);

/// Appends the decimal digits of `value`, "-" in front when negative.
void AddNumber(OutputText& out, std::int64_t value);

/// The bytes so far, valid until the next addition.
inline std::string_view OutputView(const OutputText& out) {
  return std::string_view(out.bytes == nullptr ? "" : out.bytes, out.length);
}

/// Gives the memory back; the text is empty again.
void ReleaseOutput(OutputText& out);
