#include "util/line_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kEndOfFileMark = 26;

// Cuts the readable bytes at the first end-of-file mark from `from` on; nothing
// after it is ever read.
void StopAtEndMark(TextReader& reader, std::size_t from) {
  const void* mark = std::memchr(reader.data + from, kEndOfFileMark, reader.end - from);
  if (mark != nullptr) {
    reader.end = static_cast<std::size_t>(static_cast<const char*>(mark) - reader.data);
    reader.final = true;
  }
}

// Indexes a new fill, and looks for an end-of-file mark in the same look: only
// the bytes behind the indexed words, or all when the index saw a mark, are
// searched for it again. A mark inside the indexed words cuts them short, and
// they are indexed again up to it.
void IndexFill(TextReader& reader) {
  LineIndex& index = *reader.index;
  const bool marked = BuildLineIndex(index, reader.data, reader.fills, 0, reader.end, index.mark);
  StopAtEndMark(reader, marked ? 0 : index.to);
  if (reader.end < index.to) {
    BuildLineIndex(index, reader.data, reader.fills, 0, reader.end, index.mark);
  }
}

// Refills the buffer until it holds an unread byte or the text has ended. A line
// feed owed by a carriage return at the end of the previous fill is skipped here.
[[gnu::noinline]] void FillBuffer(TextReader& reader) {
  while (reader.position == reader.end && !reader.final) {
    std::size_t got = ReadFileBytes(reader.file, reader.buffer, reader.capacity, reader.path);
    ++reader.fills;
    reader.data = reader.buffer;
    reader.position = 0;
    reader.end = got;
    if (got == 0) {
      reader.final = true;
    } else if (reader.index != nullptr) {
      IndexFill(reader);
    } else {
      StopAtEndMark(reader, 0);
    }
    if (reader.skip_line_feed && reader.position < reader.end) {
      if (reader.data[reader.position] == kLineFeed) ++reader.position;
      reader.skip_line_feed = false;
    }
  }
  if (reader.final) reader.skip_line_feed = false;
}

// Makes at least one unread byte available, unless the text has ended. Most
// calls find bytes left and cost one comparison.
inline void EnsureBytes(TextReader& reader) {
  if (reader.position == reader.end) FillBuffer(reader);
}

// Steps over the carriage return at `cr` and one line feed directly after it.
void PassLineEnd(TextReader& reader, std::size_t cr) {
  reader.position = cr + 1;
  if (reader.position < reader.end) {
    if (reader.data[reader.position] == kLineFeed) ++reader.position;
  } else if (!reader.final) {
    reader.skip_line_feed = true;
  }
}

std::size_t FindCarriageReturn(const TextReader& reader) {
  const void* cr =
      std::memchr(reader.data + reader.position, kCarriageReturn, reader.end - reader.position);
  return cr == nullptr ? reader.end
                       : static_cast<std::size_t>(static_cast<const char*>(cr) - reader.data);
}

// Where the line holding `at` begins: after the last carriage return in front of
// it (and after a line feed directly behind that return), or at `from`, a line start.
std::size_t FindLineStart(const TextReader& reader, std::size_t from, std::size_t at) {
  const void* cr = memrchr(reader.data + from, kCarriageReturn, at - from);
  if (cr == nullptr) return from;
  std::size_t start = static_cast<std::size_t>(static_cast<const char*>(cr) - reader.data) + 1;
  if (start < at && reader.data[start] == kLineFeed) ++start;
  return start;
}

// True when the bytes at `at` are those of `mark`. Marks of eight bytes, such as
// a header's, are compared as one word.
bool MarkStandsAt(const char* at, std::string_view mark) {
  if (mark.size() == 8) {
    std::uint64_t seen, wanted;
    std::memcpy(&seen, at, 8);
    std::memcpy(&wanted, mark.data(), 8);
    return seen == wanted;
  }
  return std::memcmp(at, mark.data(), mark.size()) == 0;
}

}  // namespace

bool SkipLinesWithout(TextReader& reader, std::string_view mark, std::size_t anchor) {
  EnsureBytes(reader);
  const std::size_t from = reader.position;
  const char sought = mark[anchor];
  std::size_t probe = from;
  // The start of the line of the last byte found; a line holds many of them at
  // worst, and its start is sought once.
  constexpr std::size_t kUnknown = ~std::size_t{0};
  std::size_t start = kUnknown, previous = from;
  // When the sought byte stands in the mark only once, the bytes in front of it
  // hold none, and the next found within `anchor` bytes cannot be the mark's.
  const bool sought_once = std::count(mark.begin(), mark.end(), sought) == 1;
  const std::size_t step = sought_once ? anchor + 1 : 1;
  while (probe < reader.end) {
    const void* found = std::memchr(reader.data + probe, sought, reader.end - probe);
    if (found == nullptr) break;
    const std::size_t hit = static_cast<std::size_t>(static_cast<const char*>(found) - reader.data);
    if (start == kUnknown ||
        std::memchr(reader.data + previous, kCarriageReturn, hit - previous) != nullptr) {
      start = FindLineStart(reader, from, hit);
    }
    previous = hit;
    if (hit - anchor + mark.size() > start + kShortTextCapacity) {
      // The rest of the line lies past what is seen of it: on to its end.
      const void* cr = std::memchr(reader.data + hit, kCarriageReturn, reader.end - hit);
      if (cr == nullptr) break;
      probe = static_cast<std::size_t>(static_cast<const char*>(cr) - reader.data) + 1;
      start = kUnknown;
      continue;
    }
    // The line is seen up to its 255th character, and the mark must stand whole in it.
    if (hit - start >= anchor) {
      if (hit - anchor + mark.size() > reader.end) {
        // The mark would run on into the next fill: the line is left to the next read.
        reader.position = start;
        return false;
      }
      if (MarkStandsAt(reader.data + hit - anchor, mark)) {
        reader.position = start;
        return true;
      }
    }
    probe = hit + step;
  }
  // Only the lines that end inside the buffer are passed; the last one may run
  // on into the next fill and is left to ReadLineView.
  const void* last_cr = memrchr(reader.data + from, kCarriageReturn, reader.end - from);
  if (last_cr != nullptr) {
    PassLineEnd(reader, static_cast<std::size_t>(static_cast<const char*>(last_cr) - reader.data));
  }
  return false;
}

void AttachTextFile(TextReader& reader, FileHandle file, const char* path, char* buffer,
                    std::size_t capacity) {
  reader.file = file;
  reader.path = path;
  reader.index = nullptr;
  reader.buffer = buffer;
  reader.capacity = capacity;
  reader.data = buffer;
  reader.position = 0;
  reader.end = 0;
  reader.final = false;
  reader.skip_line_feed = false;
}

void AttachMemoryText(TextReader& reader, const char* data, std::size_t size) {
  reader.file = FileHandle{};
  reader.path = "";
  reader.index = nullptr;
  reader.buffer = nullptr;
  reader.capacity = 0;
  reader.data = data;
  reader.position = 0;
  reader.end = size;
  reader.final = true;
  reader.skip_line_feed = false;
  StopAtEndMark(reader, 0);
}

void IndexEachFill(TextReader& reader, LineIndex& index, char mark) {
  index.data = nullptr;  // of no fill yet
  index.mark = mark;
  reader.index = &index;
}

bool AtEndOfText(TextReader& reader) {
  EnsureBytes(reader);
  return reader.position == reader.end;
}

std::string_view ReadLineView(TextReader& reader) {
  EnsureBytes(reader);
  std::size_t start = reader.position;
  std::size_t cr = FindCarriageReturn(reader);
  if (cr < reader.end || reader.final) {
    // The whole line lies in the buffer: hand it out in place.
    std::size_t kept = std::min<std::size_t>(cr - start, kShortTextCapacity);
    if (cr < reader.end) {
      PassLineEnd(reader, cr);
    } else {
      reader.position = reader.end;
    }
    return std::string_view(reader.data + start, kept);
  }
  // The line runs on past this fill: keep its first 255 characters and skip the rest.
  std::size_t kept = 0;
  for (;;) {
    std::size_t piece = std::min(cr - reader.position, kShortTextCapacity - kept);
    std::memcpy(reader.scratch + kept, reader.data + reader.position, piece);
    kept += piece;
    if (cr < reader.end) {
      PassLineEnd(reader, cr);
      break;
    }
    reader.position = reader.end;
    EnsureBytes(reader);
    if (reader.position == reader.end) break;
    cr = FindCarriageReturn(reader);
  }
  return std::string_view(reader.scratch, kept);
}

namespace {

// The plain way of ReadLineViewNoting, for the lines the quick look leaves.
[[gnu::noinline]] std::string_view ReadLineViewSearched(TextReader& reader, char mark,
                                                        bool& holds_mark) {
  const std::string_view line = ReadLineView(reader);
  holds_mark = !line.empty() && std::memchr(line.data(), mark, line.size()) != nullptr;
  return line;
}

}  // namespace

std::string_view ReadLineViewNoting(TextReader& reader, char mark, bool& holds_mark) {
#if defined(__SSE2__)
  // The lines of a record are short: their end and any mark byte are sought
  // together, 16 bytes at a time, while whole blocks lie in the buffer. A mark
  // byte before the line end, or a line longer than any block looked at, leaves
  // the line to the plain way.
  EnsureBytes(reader);
  const std::size_t start = reader.position;
  const char* s = reader.data + start;
  const std::size_t left = reader.end - start;
  const std::size_t blocks_end = std::min<std::size_t>(left, kShortTextCapacity + 16);
  const __m128i returns = _mm_set1_epi8(kCarriageReturn);
  const __m128i marks = _mm_set1_epi8(mark);
  for (std::size_t i = 0; i + 16 <= blocks_end; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, returns), _mm_cmpeq_epi8(bytes, marks))));
    if (found == 0) continue;
    const std::size_t at = i + static_cast<unsigned>(__builtin_ctz(found));
    if (s[at] != kCarriageReturn) break;
    PassLineEnd(reader, start + at);
    holds_mark = false;
    return std::string_view(s, std::min<std::size_t>(at, kShortTextCapacity));
  }
#endif
  return ReadLineViewSearched(reader, mark, holds_mark);
}

void ReadTextLine(TextReader& reader, ShortText& text) { StoreText(text, ReadLineView(reader)); }
