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
// This file is the one home of that rule.
//
// The reader's state is its own: the rest of the program reads lines with
// ReadLineView, and a fast caller looks at the buffered bytes (BufferedBytes),
// says how far it got (ConsumeBytes, PassRestOfLine, PassWholeLines) and asks
// for more (FillBuffer), as a buffered reader with a refill does.
#pragma once

#include <cstddef>
#include <cstdint>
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

/// The text an index inside the reader covers: a reader of a small file (settings,
/// colours) reads through at most this much of its buffer at a time.
inline constexpr std::size_t kSmallBufferedText = 4096;

/// The words of an index of `text` bytes of buffer: one bit for each byte, bit k
/// of word j for byte 64 j + k. The bits from the end of the text on are all set,
/// so that a search for the next set bit stops there at the latest.
constexpr std::size_t IndexWords(std::size_t text) { return text / 64 + 3; }

/// Indexes the text of a fill, text[0, length): sets the bit of every `line_end`
/// byte in `line_ends` ((length + 63) / 64 words, the bits past `length` clear)
/// and may index more of the same bytes for `context`, in the same look. True
/// when a byte `stop` stands in the text. The byte in front of the text and the
/// bytes up to the next multiple of 64 past `length` can be read.
using IndexFill = bool (*)(void* context, const char* text, std::size_t length, char line_end,
                           char stop, std::uint64_t* line_ends);

/// Room for the line-end index of a reader of a large text, whose whole buffer
/// (up to kMostBufferedText) is then used.
struct WideIndex {
  alignas(64) std::uint64_t line_ends[IndexWords(kMostBufferedText)];
};

/// What a fast caller may look at: the text of the buffer is text[0, end), of
/// which text[position, end) is not read yet; kReadBehind bytes in front of the
/// text and kReadAhead behind `end` can be read. `fills` grows whenever the bytes
/// move or grow; `final` says that no byte follows `end`.
struct BufferedText {
  const char* text;
  std::size_t position;
  std::size_t end;
  std::uint32_t fills;
  bool final;
};

class TextReader;

/// Reads `file` through `buffer` of `size` bytes (more than kReadBehind and
/// kReadAhead together); the caller keeps the buffer alive.
void AttachTextFile(TextReader& reader, FileHandle file, const char* path, char* buffer,
                    std::size_t size);

/// Reads the `length` bytes at `text` as if they were a file, through `buffer`.
void AttachMemoryText(TextReader& reader, const char* text, std::size_t length, char* buffer,
                      std::size_t size);

/// Closes the file that `reader` reads, if it reads one.
void CloseText(TextReader& reader);

/// True while `reader` holds a file open.
bool HoldsOpenFile(const TextReader& reader);

/// Lets `reader` read through the whole of its buffer (up to kMostBufferedText),
/// its line ends indexed in `index`, by `index_fill` (with `context`) when one is
/// given: a caller that indexes more of the bytes does it in the same look. Bytes
/// already read stay where they are.
void UseWideIndex(TextReader& reader, WideIndex& index, IndexFill index_fill = nullptr,
                  void* context = nullptr);

/// True when no byte is left or the next byte is 26. Consumes nothing.
inline bool AtEndOfText(TextReader& reader);

/// The next line (at most 255 characters), valid until the next read, with the
/// bytes around it that kReadAhead and kReadBehind allow.
[[gnu::always_inline]] inline std::string_view ReadLineView(TextReader& reader);

/// An empty line where the reader stands, with the bytes around it of every line.
inline std::string_view EmptyLineHere(const TextReader& reader);

/// The bytes of the buffer, for a fast caller.
inline BufferedText BufferedBytes(const TextReader& reader);

/// Moves the unread bytes to the front of the buffer and reads more behind them.
/// False when nothing was added: the text has ended, or the buffer is full.
bool FillBuffer(TextReader& reader);

/// Passes `count` of the unread bytes; the reader then stands at a line's start.
inline void ConsumeBytes(TextReader& reader, std::size_t count);

/// Passes the rest of the line whose bytes go on at `from`, across as many fills
/// as it takes, and its line end.
void PassRestOfLine(TextReader& reader, std::size_t from);

/// Passes the lines of the buffer from `from` (a line's start) on that end in it;
/// the reader then stands at the start of the last, unfinished one.
void PassWholeLines(TextReader& reader, std::size_t from);

/// Where the line that holds the byte at `at` begins, when a line begins at
/// `start`: right at `at` when the bytes in front of it end a line, else behind
/// the last line end in between and the line feed that may follow it.
inline std::size_t LineStartOf(const TextReader& reader, std::size_t start, std::size_t at);

/// How far `reader` has come: the bytes taken in from the text, those of them
/// not handed out yet, and whether a line feed that may come next is still owed
/// to a carriage return (for the tests that follow a reader).
struct ReadProgress {
  std::uint64_t taken;
  std::size_t unread;
  bool final;
  bool owes_line_feed;
};
ReadProgress ProgressOf(const TextReader& reader);

// ---- Private part: the fields and the common cases, inline.

class TextReader {
 private:
  FileHandle file;               // the open file; none for a text held in memory
  const char* path = "";         // named in the report of a failed read
  const char* source = nullptr;  // a text held in memory: its bytes not yet read
  std::size_t source_left = 0;
  std::uint64_t taken = 0;   // the bytes taken in from the file or the text
  char* buffer = nullptr;    // the text of the read buffer, kReadBehind bytes into it
  std::size_t room = 0;      // the text the buffer can hold
  std::size_t capacity = 0;  // the text read into it at most: room, as far as the index goes
  std::size_t position = 0;  // the unread bytes are buffer[position, end)
  std::size_t end = 0;
  std::uint32_t fills = 0;      // grows whenever the bytes of the buffer move or grow
  char line_end = 0;            // kCarriageReturn or kLineFeed once the first line end is read
  bool final = false;           // no byte follows `end`: the end of the file or a byte 26
  bool skip_line_feed = false;  // a line ended in a carriage return at the buffer's end
  // A line that the buffer cannot show whole, kReadBehind bytes into it.
  char scratch[kReadBehind + kShortTextCapacity + kReadAhead];
  // Where the lines of the buffer end, found once for each fill, so that the lines
  // need no search of their own: in own_line_ends, or in a WideIndex.
  std::uint64_t* line_ends = nullptr;
  IndexFill index_fill = nullptr;  // indexes a fill, when a caller indexes more of it
  void* index_context = nullptr;
  std::uint64_t own_line_ends[IndexWords(kSmallBufferedText)];

  friend void AttachTextFile(TextReader&, FileHandle, const char*, char*, std::size_t);
  friend void AttachMemoryText(TextReader&, const char*, std::size_t, char*, std::size_t);
  friend void CloseText(TextReader&);
  friend bool HoldsOpenFile(const TextReader&);
  friend void UseWideIndex(TextReader&, WideIndex&, IndexFill, void*);
  friend bool AtEndOfText(TextReader&);
  friend std::string_view ReadLineView(TextReader&);
  friend std::string_view EmptyLineHere(const TextReader&);
  friend BufferedText BufferedBytes(const TextReader&);
  friend bool FillBuffer(TextReader&);
  friend void ConsumeBytes(TextReader&, std::size_t);
  friend void PassRestOfLine(TextReader&, std::size_t);
  friend void PassWholeLines(TextReader&, std::size_t);
  friend std::size_t LineStartOf(const TextReader&, std::size_t, std::size_t);
  friend ReadProgress ProgressOf(const TextReader&);
  friend struct ReaderInside;
  friend struct ReaderSteps;
};

/// The reader's own steps, which only this file and line_reader.cc take.
struct ReaderInside {
  /// True when a line end drops the byte `before` in front of it: a carriage
  /// return right before the line feed of a Unix text.
  static bool DropsByteBefore(const TextReader& r, char before) {
    return r.line_end == kLineFeed && before == kCarriageReturn;
  }

  /// Where the next line begins behind the line end at `eol`, with the bytes up
  /// to `limit` known: behind one line feed directly after a carriage return.
  static std::size_t Behind(const TextReader& r, std::size_t eol, std::size_t limit) {
    const std::size_t next = eol + 1;
    return next + (r.line_end == kCarriageReturn && next < limit && r.buffer[next] == kLineFeed);
  }

  /// The length of the line from `start` to the line end at `eol`, and in `next`
  /// where the line behind it begins; the byte behind `eol` lies in the buffer.
  static std::size_t LineLength(const TextReader& r, std::size_t start, std::size_t eol,
                                std::size_t& next) {
    std::size_t length = eol - start;
    if (r.line_end == kCarriageReturn) {
      next = Behind(r, eol, r.end);
    } else {
      next = eol + 1;
      length -= length > 0 && DropsByteBefore(r, r.buffer[eol - 1]);
    }
    return length;
  }

  /// Moves the reader behind the line end at `eol`, and behind one line feed
  /// directly after a carriage return, which may come with the next fill.
  static void PassLineEnd(TextReader& r, std::size_t eol) {
    r.position = Behind(r, eol, r.end);
    if (r.line_end == kCarriageReturn && eol + 1 == r.end && !r.final) r.skip_line_feed = true;
  }

  /// The first line end from `from` on, or `end` when the buffer holds none.
  static std::size_t NextLineEnd(const TextReader& r, std::size_t from) {
    return NextSetBit(r.line_ends, from, r.end);
  }

  /// AtEndOfText when the buffer holds no byte that is left.
  static bool AtEndOfBuffer(TextReader& r);

  /// ReadLineView for a line that does not lie whole in the buffer.
  static std::string_view ReadLineApart(TextReader& r);
};

inline bool AtEndOfText(TextReader& reader) {
  return reader.position == reader.end && ReaderInside::AtEndOfBuffer(reader);
}

[[gnu::always_inline]] inline std::string_view ReadLineView(TextReader& reader) {
  const std::size_t start = reader.position;
  const std::size_t eol = ReaderInside::NextLineEnd(reader, start);
  // The line and the byte behind its end, which tells a line feed to be skipped,
  // lie in the buffer.
  if (eol + 1 >= reader.end) return ReaderInside::ReadLineApart(reader);
  std::size_t next;
  const std::size_t length = ReaderInside::LineLength(reader, start, eol, next);
  reader.position = next;
  const std::size_t seen = kShortTextCapacity;
  return std::string_view(reader.buffer + start, length < seen ? length : seen);
}

inline std::string_view EmptyLineHere(const TextReader& reader) {
  return std::string_view(reader.buffer + reader.position, 0);
}

inline BufferedText BufferedBytes(const TextReader& reader) {
  return BufferedText{reader.buffer, reader.position, reader.end, reader.fills, reader.final};
}

inline void ConsumeBytes(TextReader& reader, std::size_t count) { reader.position += count; }

inline std::size_t LineStartOf(const TextReader& reader, std::size_t start, std::size_t at) {
  if (at == start) return at;
  if (reader.line_end == 0) return start;  // no line end is read yet, so none stands in between
  // Most often the byte in front tells it: a line end, or the line feed of a CR LF.
  const char* before = reader.buffer + at - 1;
  if (*before == reader.line_end || (reader.line_end == kCarriageReturn && *before == kLineFeed &&
                                     at - 1 > start && before[-1] == kCarriageReturn)) {
    return at;
  }
  const std::size_t eol = LastSetBitBefore(reader.line_ends, start, at);
  return eol == at ? start : ReaderInside::Behind(reader, eol, at);
}
