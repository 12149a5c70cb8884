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

/// The text an index inside the reader covers: a reader of a small file (settings,
/// colours) reads through at most this much of its buffer at a time.
inline constexpr std::size_t kSmallBufferedText = 4096;

/// The words of an index of `text` bytes of buffer: one bit for each byte, bit k
/// of word j for byte 64 j + k. The bits from the end of the text on are all set,
/// so that a search for the next set bit stops there at the latest.
constexpr std::size_t IndexWords(std::size_t text) { return text / 64 + 3; }

/// Room for the indexes of a reader of a large text, whose whole buffer (up to
/// kMostBufferedText) is then used: the line ends, and the places of a pair of
/// bytes when one is asked for.
struct WideIndex {
  alignas(64) std::uint64_t line_ends[IndexWords(kMostBufferedText)];
  alignas(64) std::uint64_t pair_ends[IndexWords(kMostBufferedText)];
};

struct TextReader {
  FileHandle file;               // the open file; none for a text held in memory
  const char* path = "";         // named in the report of a failed read
  const char* source = nullptr;  // a text held in memory: its bytes not yet read
  std::size_t source_left = 0;
  char* buffer = nullptr;    // the text of the read buffer, kReadBehind bytes into it
  std::size_t room = 0;      // the text the buffer can hold
  std::size_t capacity = 0;  // the text read into it at most: room, as far as the index goes
  std::size_t position = 0;  // the unread bytes are buffer[position, end)
  std::size_t end = 0;
  std::uint64_t passed = 0;     // the bytes of the text in front of buffer[0]
  std::uint32_t fills = 0;      // grows whenever the bytes of the buffer move or grow
  char line_end = 0;            // kCarriageReturn or kLineFeed once the first line end is read
  bool final = false;           // no byte follows `end`: the end of the file or a byte 26
  bool skip_line_feed = false;  // a line ended in a carriage return at the buffer's end
  // A line that the buffer cannot show whole, kReadBehind bytes into it.
  char scratch[kReadBehind + kShortTextCapacity + kReadAhead];
  // Where the lines of the buffer end, found once for each fill, so that the lines
  // need no search of their own: in own_line_ends, or in a WideIndex.
  std::uint64_t* line_ends = nullptr;
  // Where the pair of bytes `pair` ends (the place of its second byte), when a
  // WideIndex with a pair is in use.
  std::uint64_t* pair_ends = nullptr;
  char pair[2] = {};
  // The first pair end from `pair_from` on, as last found: none stands in
  // buffer[pair_from, next_pair_end).
  std::size_t pair_from = ~std::size_t{0};
  std::size_t next_pair_end = 0;
  std::uint64_t own_line_ends[IndexWords(kSmallBufferedText)];
};

/// Reads `file` through `buffer` of `size` bytes (more than kReadBehind and
/// kReadAhead together); the caller keeps the buffer alive and closes the file.
void AttachTextFile(TextReader& reader, FileHandle file, const char* path, char* buffer,
                    std::size_t size);

/// Lets a reader just attached to a file that was moved to `offset` of a text read
/// before go on as the earlier reading would have: its offsets count from the
/// text's first byte, and its lines end as `line_end` (0: not known yet) says.
void ResumeTextFile(TextReader& reader, std::uint64_t offset, char line_end);

/// Reads the `length` bytes at `text` as if they were a file, through `buffer`.
void AttachMemoryText(TextReader& reader, const char* text, std::size_t length, char* buffer,
                      std::size_t size);

/// Lets `reader` read through the whole of its buffer (up to kMostBufferedText),
/// indexed in `index`, which it uses from now on; with a `pair` of two bytes it
/// also has the places where that pair stands indexed, in the same look. Bytes
/// already read stay where they are.
void UseWideIndex(TextReader& reader, WideIndex& index, const char* pair = nullptr);

/// Moves the unread bytes to the front of the buffer and reads more behind them.
/// False when nothing was added: the text has ended, or the buffer is full.
bool FillBuffer(TextReader& reader);

/// Where the line `line` handed out by `reader` begins in its text, counted from
/// the text's first byte; kUnplaced for a line copied out of the buffer.
inline constexpr std::uint64_t kUnplaced = ~std::uint64_t{0};
inline std::uint64_t TextOffsetOf(const TextReader& reader, std::string_view line) {
  const char* at = line.data();
  if (at < reader.buffer || at > reader.buffer + reader.end) return kUnplaced;
  return reader.passed + static_cast<std::uint64_t>(at - reader.buffer);
}

/// True when no byte is left or the next byte is 26. Consumes nothing.
inline bool AtEndOfText(TextReader& reader);

/// The next line (at most 255 characters), valid until the next read, with the
/// bytes around it that kReadAhead and kReadBehind allow.
[[gnu::always_inline]] inline std::string_view ReadLineView(TextReader& reader);

/// Moves the reader behind the line end at `eol`, and behind one line feed
/// directly after a carriage return, which may come with the next fill.
void PassLineEnd(TextReader& reader, std::size_t eol);

/// Passes the rest of the line whose bytes go on at `from`, across as many fills
/// as it takes, and its line end.
void PassRestOfLine(TextReader& reader, std::size_t from);

// The common cases, inline; the rest is in line_reader.cc.

/// The first byte at or after `from` whose bit is set in `bits`; `end` at the latest.
inline std::size_t NextSetBit(const TextReader& reader, const std::uint64_t* bits,
                              std::size_t from) {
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
inline std::size_t LastSetBitBefore(const std::uint64_t* bits, std::size_t from, std::size_t to) {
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

/// The place of the second byte of the first indexed pair that ends at or after
/// `from`, or `end`. Pairs that stand far apart are sought once for all the
/// lines in between.
inline std::size_t NextPairEnd(TextReader& reader, std::size_t from) {
  if (from < reader.pair_from || from > reader.next_pair_end) {
    reader.pair_from = from;
    reader.next_pair_end = NextSetBit(reader, reader.pair_ends, from);
  }
  return reader.next_pair_end;
}

/// AtEndOfText when the buffer holds no byte that is left.
bool AtEndOfBuffer(TextReader& reader);

inline bool AtEndOfText(TextReader& reader) {
  return reader.position == reader.end && AtEndOfBuffer(reader);
}

/// ReadLineView for a line that does not lie whole in the buffer.
std::string_view ReadLineApart(TextReader& reader);

[[gnu::always_inline]] inline std::string_view ReadLineView(TextReader& reader) {
  const std::size_t start = reader.position;
  const std::size_t eol = NextLineEnd(reader, start);
  // The line and the byte behind its end, which tells a line feed to be skipped,
  // lie in the buffer.
  if (eol + 1 >= reader.end) return ReadLineApart(reader);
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
