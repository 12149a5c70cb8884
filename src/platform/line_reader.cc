#include "platform/line_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "util/byte_masks.h"

namespace {

constexpr std::size_t kSeen = kShortTextCapacity;  // the characters of a line that are seen

/// The place of the first `byte` in text[from, to), or `to` when there is none.
std::size_t Find(const char* text, char byte, std::size_t from, std::size_t to) {
  const void* found = std::memchr(text + from, byte, to - from);
  return found == nullptr ? to : static_cast<std::size_t>(static_cast<const char*>(found) - text);
}

}  // namespace

/// The steps of line_reader.cc that see the reader's fields.
struct ReaderSteps {
  /// Indexes the line ends of buffer[0, end) (by the caller's IndexFill, when one
  /// is in use), ends the text at its first byte 26, and sets the bit of every
  /// byte from `end` on.
  static void BuildIndex(TextReader& r) {
    // While no line end is read, blanks are indexed in their place, and their bits
    // are then cleared.
    const char single = r.line_end != 0 ? r.line_end : ' ';
    const bool stopped =
        r.index_fill != nullptr
            ? r.index_fill(r.index_context, r.buffer, r.end, single, kEndOfTextMark, r.line_ends)
            : IndexBytePlaces(r.buffer, r.end, single, kEndOfTextMark, r.line_ends);
    // A byte 26 may stand only behind the end: it ends the text only when in front of it.
    const std::size_t mark = stopped ? Find(r.buffer, kEndOfTextMark, 0, r.end) : r.end;
    if (mark < r.end) {
      r.end = mark;
      r.final = true;
    }
    const std::size_t words = r.end / 64 + 1;  // the last one holds the end
    if (r.line_end == 0) std::fill(r.line_ends, r.line_ends + words, 0);
    SetBitsFromEnd(r.line_ends, r.end);
  }

  /// Takes in `count` new bytes at the end of the buffer: while no line end has
  /// been read, the first carriage return or line feed among them decides which
  /// kind of line end the text has.
  static void TakeInBytes(TextReader& r, std::size_t count) {
    const std::size_t from = r.end;
    r.end += count;
    r.taken += count;
    if (r.line_end == 0) {
      // Only a line end in front of a byte 26 decides; the index finds the mark later on.
      const std::size_t mark = Find(r.buffer, kEndOfTextMark, from, r.end);
      const std::size_t cr = Find(r.buffer, kCarriageReturn, from, mark);
      if (Find(r.buffer, kLineFeed, from, cr) < cr) {
        r.line_end = kLineFeed;
      } else if (cr < mark) {
        r.line_end = kCarriageReturn;
      }
    }
    if (r.skip_line_feed && r.position < r.end) {
      if (r.buffer[r.position] == kLineFeed) ++r.position;
      r.skip_line_feed = false;
    }
  }

  /// The next line when the buffer cannot show it whole: its first characters are
  /// copied out, across as many fills as it takes, and the rest of it is passed.
  static std::string_view ReadLongLine(TextReader& r) {
    // One byte more than is seen is kept, so that a carriage return right before
    // the line feed of a Unix text is told from a 256th character.
    constexpr std::size_t kKept = kSeen + 1;
    char* line = r.scratch + kReadBehind;
    std::size_t kept = 0;
    for (;;) {
      const std::size_t start = r.position;
      const std::size_t eol = ReaderInside::NextLineEnd(r, start);
      const std::size_t take = std::min(eol - start, kKept - kept);
      if (take > 0) std::memcpy(line + kept, r.buffer + start, take);
      kept += take;
      if (eol < r.end) {
        if (take == eol - start && kept > 0 && ReaderInside::DropsByteBefore(r, line[kept - 1])) {
          --kept;
        }
        ReaderInside::PassLineEnd(r, eol);
        break;
      }
      r.position = r.end;
      if (!FillBuffer(r)) break;
    }
    return std::string_view(line, std::min(kept, kSeen));
  }
};

void PassRestOfLine(TextReader& reader, std::size_t from) {
  for (;;) {
    const std::size_t eol = ReaderInside::NextLineEnd(reader, from);
    if (eol < reader.end) {
      ReaderInside::PassLineEnd(reader, eol);
      return;
    }
    reader.position = reader.end;
    if (!FillBuffer(reader)) return;
    from = reader.position;
  }
}

void PassWholeLines(TextReader& reader, std::size_t from) {
  const std::size_t last = LastSetBitBefore(reader.line_ends, from, reader.end);
  if (last < reader.end) {
    ReaderInside::PassLineEnd(reader, last);
  } else {
    reader.position = from;
  }
}

void AttachTextFile(TextReader& reader, FileHandle file, const char* path, char* buffer,
                    std::size_t size) {
  reader.file = file;
  reader.path = path;
  reader.source = nullptr;
  reader.source_left = 0;
  reader.taken = 0;
  // Blanks in front of the text, which a look in front of a line may see.
  std::memset(buffer, ' ', kReadBehind);
  std::memset(reader.scratch, ' ', kReadBehind);
  reader.buffer = buffer + kReadBehind;
  reader.room = std::min(size - kReadBehind - kReadAhead, kMostBufferedText);
  reader.capacity = std::min(reader.room, kSmallBufferedText);
  reader.line_ends = reader.own_line_ends;
  reader.index_fill = nullptr;
  reader.index_context = nullptr;
  reader.position = 0;
  reader.end = 0;
  reader.fills = 0;
  reader.line_end = 0;
  reader.final = false;
  reader.skip_line_feed = false;
  ReaderSteps::BuildIndex(reader);
}

void AttachMemoryText(TextReader& reader, const char* text, std::size_t length, char* buffer,
                      std::size_t size) {
  AttachTextFile(reader, FileHandle{}, "", buffer, size);
  reader.source = text;
  reader.source_left = length;
}

void CloseText(TextReader& reader) {
  if (reader.file.descriptor >= 0) CloseFile(reader.file, reader.path);
}

bool HoldsOpenFile(const TextReader& reader) { return reader.file.descriptor >= 0; }

bool FillBuffer(TextReader& reader) {
  if (reader.final) return false;
  const bool moved = reader.position > 0;
  if (moved) {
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
      ReaderSteps::TakeInBytes(reader, got);
    }
  }
  if (moved || got > 0) {
    ++reader.fills;
    ReaderSteps::BuildIndex(reader);
  }
  return got > 0;
}

void UseWideIndex(TextReader& reader, WideIndex& index, IndexFill index_fill, void* context) {
  reader.capacity = reader.room;
  reader.line_ends = index.line_ends;
  reader.index_fill = index_fill;
  reader.index_context = context;
  ++reader.fills;  // the places of the index are new
  ReaderSteps::BuildIndex(reader);
}

ReadProgress ProgressOf(const TextReader& reader) {
  return ReadProgress{reader.taken, reader.end - reader.position, reader.final,
                      reader.skip_line_feed};
}

bool ReaderInside::AtEndOfBuffer(TextReader& r) {
  while (r.position == r.end) {
    if (!FillBuffer(r)) return true;
  }
  return false;
}

std::string_view ReaderInside::ReadLineApart(TextReader& r) {
  for (;;) {
    const std::size_t start = r.position;
    const std::size_t eol = NextLineEnd(r, start);
    if (eol < r.end || r.final) {
      std::size_t length = eol - start;
      if (eol < r.end) {
        length -= length > 0 && DropsByteBefore(r, r.buffer[eol - 1]);
        PassLineEnd(r, eol);
      } else {
        r.position = r.end;
      }
      return std::string_view(r.buffer + start, std::min(length, kSeen));
    }
    // The line goes on past the bytes read: they are carried to the front and
    // more are read, unless the buffer already holds more of it than is seen.
    if (eol - start > kSeen || !FillBuffer(r)) {
      return ReaderSteps::ReadLongLine(r);
    }
  }
}
