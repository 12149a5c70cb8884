// Fuzzes the line reader and the header search of the caller log. Byte 1 of the
// input picks a read buffer of 1 to 256 bytes, byte 2 says before which lines the
// bulk skip over lines without the header mark is tried (bit n for lines n, n + 8,
// ...), byte 3 whether the reader keeps its own small index (and then skips
// nothing) or the caller log's wide one (bit 0), and with it whether each line
// read right after another keeps that one (bit 1) and the width of vector block
// its index is made at (bits 2 and 3: 16, 32 or 64 bytes, at most the widest this
// processor offers); the rest is the text. It is read twice,
// from memory and as a file through the small buffer, so that lines and line ends
// straddle buffer fills; with the wide index every line is read with a note of
// whether it may hold the mark, and a line kept across the next read must
// still show what it showed. Both must give the lines of the line rule (Unix
// line ends or not), a skip may pass over only whole lines without the mark, and
// the reading must end. Every line is also scanned as a detail line, by the
// product's scan of this processor and by the plain one, which must agree.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calllog/record_rules.h"
#include "calllog/scan/detail_scan.h"
#include "calllog/scan/header_search.h"
#include "calllog/scan/text_finds.h"
#include "calllog/scan/vector_width.h"
#include "fuzz_check.h"
#include "memory_file.h"
#include "model/line_rule.h"
#include "platform/line_reader.h"
#include "util/short_text.h"

namespace {

/// The widest vector block this processor offers, as chosen at the start.
std::size_t WidestOffered() {
  static const std::size_t widest = VectorBytesInUse();
  return widest;
}

constexpr std::string_view kMark = kCallerMark;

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

/// The scans of a line as a detail line agree with the plain scan, at every
/// width of vector block this processor offers, and those that tell the node
/// word too find its first place; "ANSI" is found where it stands.
void CheckScans(std::string_view line) {
  const DetailMarks plain = ScanDetailPlain(line);
  const std::size_t node = line.find(kNodeWord);
  std::size_t plain_node = 0;
  const DetailMarks plain_and_node = ScanDetailPlainAndNode(line, plain_node);
  FUZZ_CHECK(plain_node == node && plain_and_node.at == plain.at && plain_and_node.on == plain.on &&
             plain_and_node.speeds == plain.speeds);
  const std::size_t in_use = VectorBytesInUse();
  for (const std::size_t width : {16, 32, 64}) {
    if (width > WidestOffered()) continue;
    VectorBytesInUse() = width;
    const DetailMarks marks = ScanDetail(line);
    FUZZ_CHECK(marks.at == plain.at && marks.on == plain.on && marks.speeds == plain.speeds);
    std::size_t found_node = 0;
    const DetailMarks and_node = ScanDetailAndNode(line, found_node);
    FUZZ_CHECK(found_node == node && and_node.at == plain.at && and_node.on == plain.on &&
               and_node.speeds == plain.speeds);
  }
  VectorBytesInUse() = in_use;
  FUZZ_CHECK(HoldsAnsi(line) == (line.find(kAnsiText) != std::string_view::npos));
}

/// One reader of the text, and where the line rule says it stands.
struct Reading {
  TextReader reader;
  HeaderIndex index;
  std::size_t position = 0;
  std::string_view last{};  // the line read last, when no skip came after it
  std::string last_text;    // what it showed
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t capacity = static_cast<std::size_t>(data[0]) + 1;
  const unsigned skips = data[1];
  const bool wide = (data[2] & 1) != 0;
  const bool keeping = wide && (data[2] & 2) != 0;
  VectorBytesInUse() =
      std::min(std::size_t{16} << std::min((data[2] >> 2) & 3, 2), WidestOffered());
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
  for (Reading& reading : readings) {
    reading.position = 0;
    reading.last = {};
    if (wide) StartHeaderSearch(reading.reader, reading.index);
  }

  std::size_t lines = 0;
  for (;;) {
    bool ended = true;
    for (Reading& reading : readings) {
      // A look at the end may fill the buffer, and so only comes between lines
      // that keep none.
      if (!keeping) FUZZ_CHECK(AtEndOfText(reading.reader) == (reading.position == text.size()));
      ended = ended && reading.position == text.size();
    }
    if (ended) break;
    // Every line consumes at least one byte, so the loop ends.
    FUZZ_CHECK(++lines <= 2 * text.size() + 2);

    for (Reading& reading : readings) {
      if (wide && (skips & (1u << (lines % 8)))) {
        const bool found = SkipToHeader(reading.reader, reading.index);
        FollowSkip(text, reading.position, ReaderOffset(reading.reader, text), found);
        reading.last = {};
      }
      bool may_hold = false;
      const bool keeps = keeping && reading.last.data() != nullptr;
      const std::string_view line =
          keeps ? ReadMarkedLineKeeping(reading.reader, reading.index.pairs, may_hold, reading.last)
          : wide ? ReadMarkedLine(reading.reader, reading.index.pairs, may_hold)
                 : ReadLineView(reading.reader);
      if (keeps) FUZZ_CHECK(reading.last == reading.last_text);
      reading.last = line;
      reading.last_text = line;
      CheckLineShape(line);
      // The note may say a line holds the mark when it does not, never the other way.
      if (wide && line.find(kMark) != std::string_view::npos) FUZZ_CHECK(may_hold);
      CheckScans(line);
      FUZZ_CHECK(line == NextExpectedLine(text, reading.position));
    }
  }

  // Reading past the end is harmless: an empty line, and the end stays.
  for (int i = 0; i < 2; ++i) {
    for (Reading& reading : readings) {
      if (wide) FUZZ_CHECK(!SkipToHeader(reading.reader, reading.index));
      FUZZ_CHECK(ReadLineView(reading.reader).empty());
      FUZZ_CHECK(AtEndOfText(reading.reader));
    }
  }
  CloseText(readings[1].reader);
  VectorBytesInUse() = WidestOffered();
  return 0;
}
