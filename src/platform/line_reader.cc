#include "platform/line_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "util/byte_masks.h"

namespace {

constexpr std::size_t kSeen = kShortTextCapacity;  // the characters of a line that are seen

/// The place of the first `byte` in buffer[from, to), or `to` when there is none.
std::size_t Find(const TextReader& reader, char byte, std::size_t from, std::size_t to) {
  const void* found = std::memchr(reader.buffer + from, byte, to - from);
  return found == nullptr
             ? to
             : static_cast<std::size_t>(static_cast<const char*>(found) - reader.buffer);
}

/// Indexes the line ends (and the pair asked for) of buffer[0, end), ends the
/// text at its first byte 26, and sets the bit of every byte from `end` on.
void BuildIndex(TextReader& reader) {
  // While no line end is read, blanks are indexed in their place, and their bits
  // are then cleared.
  const bool stopped =
      IndexBytes(reader.buffer, reader.end, reader.line_end != 0 ? reader.line_end : ' ',
                 reader.pair, kEndOfTextMark, reader.line_ends, reader.pair_ends);
  // A byte 26 may stand only behind the end: it ends the text only when in front of it.
  const std::size_t mark = stopped ? Find(reader, kEndOfTextMark, 0, reader.end) : reader.end;
  if (mark < reader.end) {
    reader.end = mark;
    reader.final = true;
  }
  const std::size_t words = reader.end / 64 + 1;  // the last one holds the end
  if (reader.line_end == 0) std::fill(reader.line_ends, reader.line_ends + words, 0);
  const std::uint64_t past_end = ~LowBits(reader.end % 64);
  for (std::uint64_t* bits : {reader.line_ends, reader.pair_ends}) {
    if (bits == nullptr) continue;
    bits[words - 1] = (reader.end % 64 == 0 ? 0 : bits[words - 1]) | past_end;
    bits[words] = bits[words + 1] = ~std::uint64_t{0};
  }
  reader.pair_from = ~std::size_t{0};  // the next pair end is not known yet
}

}  // namespace

void PassLineEnd(TextReader& reader, std::size_t eol) {
  reader.position = eol + 1;
  if (reader.line_end != kCarriageReturn) return;
  if (reader.position < reader.end) {
    if (reader.buffer[reader.position] == kLineFeed) ++reader.position;
  } else if (!reader.final) {
    reader.skip_line_feed = true;
  }
}

void PassRestOfLine(TextReader& reader, std::size_t from) {
  for (;;) {
    const std::size_t eol = NextLineEnd(reader, from);
    if (eol < reader.end) {
      PassLineEnd(reader, eol);
      return;
    }
    reader.position = reader.end;
    if (!FillBuffer(reader)) return;
    from = reader.position;
  }
}

namespace {

/// Takes in `count` new bytes at the end of the buffer: while no line end has been
/// read, the first carriage return or line feed among them decides which kind of
/// line end the text has.
void TakeInBytes(TextReader& reader, std::size_t count) {
  const std::size_t from = reader.end;
  reader.end += count;
  if (reader.line_end == 0) {
    // Only a line end in front of a byte 26 decides; the index finds the mark later on.
    const std::size_t mark = Find(reader, kEndOfTextMark, from, reader.end);
    const std::size_t cr = Find(reader, kCarriageReturn, from, mark);
    if (Find(reader, kLineFeed, from, cr) < cr) {
      reader.line_end = kLineFeed;
    } else if (cr < mark) {
      reader.line_end = kCarriageReturn;
    }
  }
  if (reader.skip_line_feed && reader.position < reader.end) {
    if (reader.buffer[reader.position] == kLineFeed) ++reader.position;
    reader.skip_line_feed = false;
  }
}

/// The next line when the buffer cannot show it whole: its first characters are
/// copied out, across as many fills as it takes, and the rest of it is passed.
std::string_view ReadLongLine(TextReader& reader) {
  // One byte more than is seen is kept, so that a carriage return right before
  // the line feed of a Unix text is told from a 256th character.
  constexpr std::size_t kKept = kSeen + 1;
  char* line = reader.scratch + kReadBehind;
  std::size_t kept = 0;
  for (;;) {
    const std::size_t start = reader.position;
    const std::size_t eol = NextLineEnd(reader, start);
    const std::size_t take = std::min(eol - start, kKept - kept);
    if (take > 0) std::memcpy(line + kept, reader.buffer + start, take);
    kept += take;
    if (eol < reader.end) {
      if (reader.line_end == kLineFeed && take == eol - start && kept > 0 &&
          line[kept - 1] == kCarriageReturn) {
        --kept;
      }
      PassLineEnd(reader, eol);
      break;
    }
    reader.position = reader.end;
    if (!FillBuffer(reader)) break;
  }
  return std::string_view(line, std::min(kept, kSeen));
}

}  // namespace

void AttachTextFile(TextReader& reader, FileHandle file, const char* path, char* buffer,
                    std::size_t size) {
  reader.file = file;
  reader.path = path;
  reader.source = nullptr;
  reader.source_left = 0;
  // Blanks in front of the text, which a look in front of a line may see.
  std::memset(buffer, ' ', kReadBehind);
  std::memset(reader.scratch, ' ', kReadBehind);
  reader.buffer = buffer + kReadBehind;
  reader.room = std::min(size - kReadBehind - kReadAhead, kMostBufferedText);
  reader.capacity = std::min(reader.room, kSmallBufferedText);
  reader.line_ends = reader.own_line_ends;
  reader.pair_ends = nullptr;
  reader.position = 0;
  reader.end = 0;
  reader.passed = 0;
  reader.fills = 0;
  reader.line_end = 0;
  reader.final = false;
  reader.skip_line_feed = false;
  BuildIndex(reader);
}

void ResumeTextFile(TextReader& reader, std::uint64_t offset, char line_end) {
  reader.passed = offset;
  reader.line_end = line_end;
}

void AttachMemoryText(TextReader& reader, const char* text, std::size_t length, char* buffer,
                      std::size_t size) {
  AttachTextFile(reader, FileHandle{}, "", buffer, size);
  reader.source = text;
  reader.source_left = length;
}

bool FillBuffer(TextReader& reader) {
  if (reader.final) return false;
  const bool moved = reader.position > 0;
  if (moved) {
    reader.passed += reader.position;
    reader.end -= reader.position;
    std::memmove(reader.buffer, reader.buffer + reader.position, reader.end);
    reader.position = 0;
  }
  const std::size_t room = reader.capacity - reader.end;
  std::size_t got = 0;
  if (room > 0) {
    if (reader.source != nullptr) {
      got = std::min(room, reader.source_left);
      std::memcpy(reader.buffer + reader.end, reader.source, got);
      reader.source += got;
      reader.source_left -= got;
    } else {
      got = ReadFileBytes(reader.file, reader.buffer + reader.end, room, reader.path);
    }
    if (got == 0) {
      reader.final = true;
      reader.skip_line_feed = false;
    } else {
      TakeInBytes(reader, got);
    }
  }
  if (moved || got > 0) {
    ++reader.fills;
    BuildIndex(reader);
  }
  return got > 0;
}

void UseWideIndex(TextReader& reader, WideIndex& index, const char* pair) {
  reader.capacity = reader.room;
  reader.line_ends = index.line_ends;
  reader.pair_ends = pair != nullptr ? index.pair_ends : nullptr;
  if (pair != nullptr) std::memcpy(reader.pair, pair, sizeof reader.pair);
  ++reader.fills;  // the places of the index are new
  BuildIndex(reader);
}

bool AtEndOfBuffer(TextReader& reader) {
  while (reader.position == reader.end) {
    if (!FillBuffer(reader)) return true;
  }
  return false;
}

std::string_view ReadLineApart(TextReader& reader) {
  for (;;) {
    const std::size_t start = reader.position;
    const std::size_t eol = NextLineEnd(reader, start);
    if (eol < reader.end || reader.final) {
      std::size_t length = eol - start;
      if (eol < reader.end) {
        // A Unix text drops a carriage return right before the line feed.
        if (reader.line_end == kLineFeed && length > 0 &&
            reader.buffer[eol - 1] == kCarriageReturn) {
          --length;
        }
        PassLineEnd(reader, eol);
      } else {
        reader.position = reader.end;
      }
      return std::string_view(reader.buffer + start, std::min(length, kSeen));
    }
    // The line goes on past the bytes read: they are carried to the front and
    // more are read, unless the buffer already holds more of it than is seen.
    if (eol - start > kSeen || !FillBuffer(reader)) {
      return ReadLongLine(reader);
    }
  }
}
