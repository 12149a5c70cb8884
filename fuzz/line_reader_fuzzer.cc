// Fuzzes the line reader. The first input byte picks a read buffer of 1 to 256
// bytes; the rest is the text. It is read twice, once in place from memory and
// once as a file through that small buffer, so that lines and line ends straddle
// buffer fills. Both must give the lines of the line rule, and both must end.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "line_rule.h"
#include "util/line_reader.h"
#include "util/short_text.h"

namespace {

/// A file in memory that holds the text of the current input.
int TextFile(std::string_view text) {
  static int descriptor = memfd_create("callbar-fuzz-text", 0);
  FUZZ_CHECK(descriptor >= 0);
  FUZZ_CHECK(ftruncate(descriptor, 0) == 0);
  std::size_t written = 0;
  while (written < text.size()) {
    ssize_t n = pwrite(descriptor, text.data() + written, text.size() - written,
                       static_cast<off_t>(written));
    FUZZ_CHECK(n > 0);
    written += static_cast<std::size_t>(n);
  }
  FUZZ_CHECK(lseek(descriptor, 0, SEEK_SET) == 0);
  return descriptor;
}

/// A line as the reader hands it out: never more than 255 characters, never a
/// carriage return or a byte 26 in it.
void CheckLineShape(std::string_view line) {
  FUZZ_CHECK(line.size() <= static_cast<std::size_t>(kShortTextCapacity));
  FUZZ_CHECK(line.find('\r') == std::string_view::npos);
  FUZZ_CHECK(line.find('\x1A') == std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t capacity = static_cast<std::size_t>(data[0]) + 1;
  const std::string_view raw(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string_view text = ReadableBytes(data + 1, size - 1);

  TextReader memory;
  AttachMemoryText(memory, raw.data(), raw.size());

  // Exactly `capacity` bytes on the heap, so a fill past its end is caught.
  char* buffer = new char[capacity];
  FileHandle file{TextFile(raw)};
  TextReader disk;
  AttachTextFile(disk, file, "fuzz text", buffer, capacity);

  std::size_t position = 0;
  std::size_t lines = 0;
  ShortText disk_line;
  for (;;) {
    bool at_end = position == text.size();
    FUZZ_CHECK(AtEndOfText(memory) == at_end);
    FUZZ_CHECK(AtEndOfText(disk) == at_end);
    if (at_end) break;
    // Every line consumes at least one byte, so the loop ends.
    FUZZ_CHECK(++lines <= text.size());

    std::string_view expected = NextExpectedLine(text, position);
    std::string_view line = ReadLineView(memory);
    CheckLineShape(line);
    FUZZ_CHECK(line == expected);
    ReadTextLine(disk, disk_line);
    CheckLineShape(TextView(disk_line));
    FUZZ_CHECK(TextView(disk_line) == expected);
  }

  // Reading past the end is harmless: an empty line, and the end stays.
  for (int i = 0; i < 2; ++i) {
    FUZZ_CHECK(ReadLineView(memory).empty());
    FUZZ_CHECK(AtEndOfText(memory));
    ReadTextLine(disk, disk_line);
    FUZZ_CHECK(disk_line.length == 0);
    FUZZ_CHECK(AtEndOfText(disk));
  }
  delete[] buffer;
  return 0;
}
