// Fuzzes the line reader. Byte 1 of the input picks a read buffer of 1 to 256
// bytes, byte 2 says before which lines the bulk skip over lines without
// "CALLER #" is tried (bit n for lines n, n + 8, ...), byte 3 which character of
// the mark that skip looks for; the rest is the text. It is read twice, in place
// from memory and as a file through the small buffer, so that lines and line
// ends straddle buffer fills; every other line is read with a note of whether it
// holds the mark's sought character. Both must give the lines of the line rule, a skip
// may pass over only whole lines without the mark, and the reading must end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "line_rule.h"
#include "memory_file.h"
#include "util/line_reader.h"
#include "util/short_text.h"

namespace {

constexpr std::string_view kMark = "CALLER #";

/// A line as the reader hands it out: never more than 255 characters, never a
/// carriage return or a byte 26 in it.
void CheckLineShape(std::string_view line) {
  FUZZ_CHECK(line.size() <= static_cast<std::size_t>(kShortTextCapacity));
  FUZZ_CHECK(line.find('\r') == std::string_view::npos);
  FUZZ_CHECK(line.find('\x1A') == std::string_view::npos);
}

/// Moves the expected position over the lines a skip passed, which must be
/// whole lines whose first 255 characters do not hold the mark. A skip that
/// says it found the mark stands in front of a line that holds it.
void FollowSkip(std::string_view text, std::size_t& position, std::size_t reached, bool found) {
  FUZZ_CHECK(reached >= position && reached <= text.size());
  while (position < reached) {
    FUZZ_CHECK(NextExpectedLine(text, position).find(kMark) == std::string_view::npos);
  }
  FUZZ_CHECK(position == reached);
  if (found) {
    std::size_t next = position;
    FUZZ_CHECK(NextExpectedLine(text, next).find(kMark) != std::string_view::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t capacity = static_cast<std::size_t>(data[0]) + 1;
  const unsigned skips = data[1];
  const std::size_t anchor = data[2] % kMark.size();
  const std::string_view raw(reinterpret_cast<const char*>(data + 3), size - 3);
  const std::string_view text = ReadableBytes(data + 3, size - 3);

  TextReader memory;
  AttachMemoryText(memory, raw.data(), raw.size());

  // Exactly `capacity` bytes on the heap, so a fill past its end is caught.
  char* buffer = new char[capacity];
  FileHandle file{MemoryFile(raw)};
  TextReader disk;
  AttachTextFile(disk, file, "fuzz text", buffer, capacity);

  std::size_t memory_position = 0;
  std::size_t disk_position = 0;
  std::size_t lines = 0;
  ShortText disk_line;
  for (;;) {
    FUZZ_CHECK(AtEndOfText(memory) == (memory_position == text.size()));
    FUZZ_CHECK(AtEndOfText(disk) == (disk_position == text.size()));
    if (memory_position == text.size() && disk_position == text.size()) break;
    // Every line consumes at least one byte, so the loop ends.
    FUZZ_CHECK(++lines <= 2 * text.size());

    if (skips & (1u << (lines % 8))) {
      bool found = SkipLinesWithout(memory, kMark, anchor);
      FollowSkip(text, memory_position, memory.position, found);
      found = SkipLinesWithout(disk, kMark, anchor);
      FollowSkip(text, disk_position, FileReaderOffset(disk, text), found);
    }

    // Every other line is read with a note of whether it holds the mark's
    // sought character, which must be true of the line.
    const char sought = kMark[anchor];
    bool holds = false;
    std::string_view line;
    if (lines % 2 == 0) {
      line = ReadLineView(memory);
      holds = line.find(sought) != std::string_view::npos;
    } else {
      line = ReadLineViewNoting(memory, sought, holds);
    }
    CheckLineShape(line);
    FUZZ_CHECK(holds == (line.find(sought) != std::string_view::npos));
    FUZZ_CHECK(line == NextExpectedLine(text, memory_position));
    if (lines % 2 == 0) {
      line = ReadLineViewNoting(disk, sought, holds);
    } else {
      ReadTextLine(disk, disk_line);
      line = TextView(disk_line);
      holds = line.find(sought) != std::string_view::npos;
    }
    CheckLineShape(line);
    FUZZ_CHECK(holds == (line.find(sought) != std::string_view::npos));
    FUZZ_CHECK(line == NextExpectedLine(text, disk_position));
  }

  // Reading past the end is harmless: an empty line, and the end stays.
  for (int i = 0; i < 2; ++i) {
    FUZZ_CHECK(!SkipLinesWithout(memory, kMark, anchor));
    FUZZ_CHECK(ReadLineView(memory).empty());
    FUZZ_CHECK(AtEndOfText(memory));
    FUZZ_CHECK(!SkipLinesWithout(disk, kMark, anchor));
    ReadTextLine(disk, disk_line);
    FUZZ_CHECK(disk_line.length == 0);
    FUZZ_CHECK(AtEndOfText(disk));
  }
  delete[] buffer;
  return 0;
}
