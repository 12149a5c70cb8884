// Fuzzes the line reader. Byte 1 of the input picks a read buffer of 1 to 256
// bytes, byte 2 says before which lines the bulk skip over lines without
// "CALLER #" is tried (bit n for lines n, n + 8, ...), byte 3 which character of
// the mark that skip looks for; the rest is the text. It is read twice, from
// memory and as a file through the small buffer, so that lines and line ends
// straddle buffer fills; every line is read with a note of whether it holds the
// mark's sought character. Both must give the lines of the line rule (Unix line
// ends or not), a skip may pass over only whole lines without the mark, and the
// reading must end.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "memory_file.h"
#include "model/line_rule.h"
#include "util/line_reader.h"
#include "util/short_text.h"

namespace {

constexpr std::string_view kMark = "CALLER #";
// The characters of the mark that stand in it once, as the skip needs.
constexpr std::size_t kAnchors[] = {0, 1, 4, 5, 6, 7};

/// A line as the reader hands it out: never more than 255 characters and never a
/// byte 26 in it.
void CheckLineShape(std::string_view line) {
  FUZZ_CHECK(line.size() <= static_cast<std::size_t>(kShortTextCapacity));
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

/// One reader of the text, and where the line rule says it stands.
struct Reading {
  TextReader reader;
  std::size_t position = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t capacity = static_cast<std::size_t>(data[0]) + 1;
  const unsigned skips = data[1];
  const std::size_t anchor = kAnchors[data[2] % std::size(kAnchors)];
  const std::string_view raw(reinterpret_cast<const char*>(data + 3), size - 3);
  const std::string_view text = ReadableBytes(raw);

  // Exactly the buffers' sizes on the heap, so that a fill past their end is caught.
  std::vector<char> memory_buffer(capacity + kReadBehind + kReadAhead);
  std::vector<char> file_buffer(capacity + kReadBehind + kReadAhead);
  static Reading readings[2];
  AttachMemoryText(readings[0].reader, raw.data(), raw.size(), memory_buffer.data(),
                   memory_buffer.size());
  AttachTextFile(readings[1].reader, FileHandle{MemoryFile(raw)}, "fuzz text", file_buffer.data(),
                 file_buffer.size());
  const char sought = kMark[anchor];
  for (Reading& reading : readings) {
    reading.position = 0;
    NoteByte(reading.reader, sought);
  }

  std::size_t lines = 0;
  for (;;) {
    bool ended = true;
    for (Reading& reading : readings) {
      FUZZ_CHECK(AtEndOfText(reading.reader) == (reading.position == text.size()));
      ended = ended && reading.position == text.size();
    }
    if (ended) break;
    // Every line consumes at least one byte, so the loop ends.
    FUZZ_CHECK(++lines <= 2 * text.size() + 2);

    for (Reading& reading : readings) {
      if (skips & (1u << (lines % 8))) {
        const bool found = SkipLinesWithout(reading.reader, kMark, anchor);
        FollowSkip(text, reading.position, ReaderOffset(reading.reader, text), found);
      }
      bool holds = false;
      const std::string_view line = ReadLineViewNoting(reading.reader, holds);
      CheckLineShape(line);
      // The note may say a line holds the byte when it does not, never the other way.
      if (line.find(sought) != std::string_view::npos) FUZZ_CHECK(holds);
      FUZZ_CHECK(line == NextExpectedLine(text, reading.position));
    }
  }

  // Reading past the end is harmless: an empty line, and the end stays.
  for (int i = 0; i < 2; ++i) {
    for (Reading& reading : readings) {
      FUZZ_CHECK(!SkipLinesWithout(reading.reader, kMark, anchor));
      FUZZ_CHECK(ReadLineView(reading.reader).empty());
      FUZZ_CHECK(AtEndOfText(reading.reader));
    }
  }
  CloseFile(readings[1].reader.file, "fuzz text");
  return 0;
}
