// Line-by-line reading of a text file, or of a text held in memory, through a
// read buffer: the lines are handed out where they lie in the buffer, and the
// unfinished line at its end is carried to the front before the next read.
//
// Line ends. A text whose first line end is a line feed with no carriage return
// in front of it is a Unix text: a line ends at a line feed, a carriage return
// right before that line feed is dropped, and every other byte is text. In any
// other text a carriage return ends a line and one line feed directly after it
// is skipped; a line feed anywhere else is an ordinary character. In both, only
// the first 255 characters of a line are seen and the rest of it is skipped, a
// byte 26 ends the text for good, and reading past the end gives an empty line.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/files.h"
#include "util/byte_masks.h"
#include "util/short_text.h"

/// Bytes behind the text in the buffer, and behind a line handed out, that may be
/// read (their values are of no meaning), so that a line can be looked at in
/// whole blocks; and bytes in front of a line that may be read, of which the one
/// right in front is never a digit. A read buffer is this much larger than the
/// text it holds.
inline constexpr std::size_t kReadAhead = 192;
inline constexpr std::size_t kReadBehind = 8;

/// The most text a read buffer holds; a larger buffer is used only this far.
inline constexpr std::size_t kMostBufferedText = 256 * 1024;

/// One bit for each byte of the buffer, set where a byte sought stands: bit k of
/// word j stands for byte 64 j + k. The bits from the end of the text on are all
/// set, so that a search for the next set bit stops there at the latest.
using ByteBits = std::uint64_t[kMostBufferedText / 64 + 3];

struct TextReader {
  FileHandle file;               // the open file; none for a text held in memory
  const char* path = "";         // named in the report of a failed read
  const char* source = nullptr;  // a text held in memory: its bytes not yet read
  std::size_t source_left = 0;
  char* buffer = nullptr;  // the text of the read buffer, kReadBehind bytes into it
  std::size_t capacity = 0;
  std::size_t position = 0;  // the unread bytes are buffer[position, end)
  std::size_t end = 0;
  std::uint32_t fills = 0;      // grows whenever the bytes of the buffer move or grow
  char line_end = 0;            // kCarriageReturn or kLineFeed once the first line end is read
  bool final = false;           // no byte follows `end`: the end of the file or a byte 26
  bool skip_line_feed = false;  // a line ended in a carriage return at the buffer's end
  char noted = 0;               // a byte whose places are indexed beside the line ends
  // The first noted byte from `noted_from` on, as last found: none stands in
  // buffer[noted_from, next_noted).
  std::size_t noted_from = ~std::size_t{0};
  std::size_t next_noted = 0;
  // A line that the buffer cannot show whole, kReadBehind bytes into it.
  char scratch[kReadBehind + kShortTextCapacity + kReadAhead];
  // Where the line ends and the noted bytes of the buffer stand, found once for
  // each fill, so that the lines need no search of their own.
  ByteBits line_ends;
  ByteBits noted_bytes;
};

/// Reads `file` through `buffer` of `size` bytes (more than kReadBehind and
/// kReadAhead together); the caller keeps the buffer alive and closes the file.
void AttachTextFile(TextReader& reader, FileHandle file, const char* path, char* buffer,
                    std::size_t size);

/// Reads the `length` bytes at `text` as if they were a file, through `buffer`.
void AttachMemoryText(TextReader& reader, const char* text, std::size_t length, char* buffer,
                      std::size_t size);

/// Has the places of `noted` indexed beside the line ends, for ReadLineViewNoting
/// and for SkipLinesWithout of a mark that holds it.
void NoteByte(TextReader& reader, char noted);

/// Moves the unread bytes to the front of the buffer and reads more behind them.
/// False when nothing was added: the text has ended, or the buffer is full.
bool FillBuffer(TextReader& reader);

/// True when no byte is left or the next byte is 26. Consumes nothing.
inline bool AtEndOfText(TextReader& reader);

/// The next line (at most 255 characters), valid until the next read, with the
/// bytes around it that kReadAhead and kReadBehind allow.
inline std::string_view ReadLineView(TextReader& reader);

/// ReadLineView, with a note in `noted_seen` of whether the line may hold the
/// noted byte: false when it does not, so that it needs no search for a text
/// that holds that byte.
inline std::string_view ReadLineViewNoting(TextReader& reader, bool& noted_seen);

/// Passes over whole lines that cannot hold `mark` within their first 255
/// characters, looking only at the bytes equal to `mark[anchor]`, which must
/// stand in the mark only once. Stops at the start of a line that holds it, at
/// the end of the text, or in front of a line whose mark the buffer cannot show
/// whole; the next read then gives that line. True when it stopped in front of
/// a line that holds the mark.
inline bool SkipLinesWithout(TextReader& reader, std::string_view mark, std::size_t anchor);

// The common cases, inline; the rest is in line_reader.cc.

/// The first byte at or after `from` whose bit is set in `bits`; `end` at the latest.
inline std::size_t NextSetBit(const TextReader& reader, const ByteBits& bits, std::size_t from) {
  std::size_t word = from / 64;
  const std::uint64_t first = bits[word] & (~std::uint64_t{0} << (from % 64));
  const std::uint64_t second = bits[word + 1];
  std::size_t found;
  if ((first | second) != 0) {
    // Most lines end in this word or the next. Which one it is takes no branch:
    // the word is chosen, and 64 added for the second.
    const bool in_second = first == 0;
    found = word * 64 + 64 * std::size_t{in_second} + LowestSetBit(in_second ? second : first);
  } else {
    word += 2;
    while (bits[word] == 0) ++word;
    found = word * 64 + LowestSetBit(bits[word]);
  }
  return found < reader.end ? found : reader.end;
}

/// The last byte of buffer[from, to) whose bit is set in `bits`, or `to` when none is.
inline std::size_t LastSetBitBefore(const ByteBits& bits, std::size_t from, std::size_t to) {
  if (to == from) return to;
  std::size_t word = (to - 1) / 64;
  std::uint64_t set = bits[word] & LowBits((to - 1) % 64 + 1);
  while (set == 0) {
    if (word == from / 64) return to;
    set = bits[--word];
  }
  const std::size_t found = word * 64 + HighestSetBit(set);
  return found >= from ? found : to;
}

/// The first line end from `from` on, or `end` when the buffer holds none.
inline std::size_t NextLineEnd(const TextReader& reader, std::size_t from) {
  return NextSetBit(reader, reader.line_ends, from);
}

/// The place of the first noted byte from `from` on, or `end`. The lines of a
/// record lie in front of the next header's '#': it is sought once for them all.
inline std::size_t NextNoted(TextReader& reader, std::size_t from) {
  if (from < reader.noted_from || from > reader.next_noted) {
    reader.noted_from = from;
    reader.next_noted = NextSetBit(reader, reader.noted_bytes, from);
  }
  return reader.next_noted;
}

/// AtEndOfText when the buffer holds no byte that is left.
bool AtEndOfBuffer(TextReader& reader);

inline bool AtEndOfText(TextReader& reader) {
  return reader.position == reader.end && AtEndOfBuffer(reader);
}

/// ReadLineViewNoting for a line that does not lie whole in the buffer.
std::string_view ReadLineApart(TextReader& reader, bool& noted_seen);

/// ReadLineView, and with `kNoting` ReadLineViewNoting, for a line that lies whole
/// in the buffer.
template <bool kNoting>
[[gnu::always_inline]] inline std::string_view ReadLineWith(TextReader& reader, bool& noted_seen) {
  const std::size_t start = reader.position;
  const std::size_t eol = NextLineEnd(reader, start);
  // The line and the byte behind its end, which tells a line feed to be skipped,
  // lie in the buffer.
  if (eol + 1 >= reader.end) return ReadLineApart(reader, noted_seen);
  if constexpr (kNoting) noted_seen = NextNoted(reader, start) < eol;
  std::size_t length = eol - start;
  std::size_t next = eol + 1;
  if (reader.line_end == kCarriageReturn) {
    next += reader.buffer[next] == kLineFeed;
  } else if (length > 0 && reader.buffer[eol - 1] == kCarriageReturn) {
    --length;  // a Unix text drops a carriage return right before the line feed
  }
  reader.position = next;
  const std::size_t seen = kShortTextCapacity;
  return std::string_view(reader.buffer + start, length < seen ? length : seen);
}

inline std::string_view ReadLineView(TextReader& reader) {
  bool unused;
  return ReadLineWith<false>(reader, unused);
}

[[gnu::always_inline]] inline std::string_view ReadLineViewNoting(TextReader& reader,
                                                                  bool& noted_seen) {
  return ReadLineWith<true>(reader, noted_seen);
}

/// Where the line that holds the byte at `at` begins, when a line begins at
/// `start`: behind the last line end in between, and behind the line feed that
/// may follow it.
inline std::size_t LineStartOf(const TextReader& reader, std::size_t start, std::size_t at) {
  const std::size_t eol = LastSetBitBefore(reader.line_ends, start, at);
  if (eol == at) return start;
  const std::size_t next = eol + 1;
  return next +
         (reader.line_end == kCarriageReturn && next < at && reader.buffer[next] == kLineFeed);
}

/// True when the byte in front of `front` shows that a line begins there, when one
/// begins at `start`; when it does not, LineStartOf tells where the line begins.
inline bool MarkBeginsLine(const TextReader& reader, std::size_t start, std::size_t front) {
  if (front == start) return true;
  if (reader.line_end == 0) return false;  // no line end is read yet, so none stands in between
  const char* before = reader.buffer + front - 1;
  return *before == reader.line_end ||
         (reader.line_end == kCarriageReturn && *before == kLineFeed && front - 1 > start &&
          before[-1] == kCarriageReturn);
}

/// SkipLinesWithout for all but the common case.
bool SkipLinesApart(TextReader& reader, std::string_view mark, std::size_t anchor);

inline bool SkipLinesWithout(TextReader& reader, std::string_view mark, std::size_t anchor) {
  // Most often the next noted byte is the one of a mark at the start of its line.
  const std::size_t start = reader.position;
  if (mark[anchor] != reader.noted || start + anchor >= reader.end) {
    return SkipLinesApart(reader, mark, anchor);
  }
  const std::size_t hit = NextNoted(reader, start + anchor);
  const std::size_t front = hit - anchor;
  if (hit + mark.size() - anchor > reader.end ||
      std::memcmp(reader.buffer + front, mark.data(), mark.size()) != 0) {
    return SkipLinesApart(reader, mark, anchor);
  }
  // Most headers begin their line, which the byte in front of the mark tells;
  // some have text in front of it, which counts only within the line's first
  // 255 characters.
  const std::size_t line_start =
      MarkBeginsLine(reader, start, front) ? front : LineStartOf(reader, start, front);
  if (front + mark.size() > line_start + kShortTextCapacity) {
    return SkipLinesApart(reader, mark, anchor);
  }
  reader.position = line_start;
  return true;
}
