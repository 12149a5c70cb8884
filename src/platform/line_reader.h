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
// says how far it got (ConsumeBytes) and asks for more (FillBuffer), as a
// buffered reader with a refill does. A caller that indexes each fill for places
// of its own (a PlaceIndex, filled by its IndexFill) has the reader tell of each
// line whether it holds one (ReadMarkedLine), and pass over the lines in front of
// the next one that shows a word at one (PassToLineWith): the bit search and the
// line rule stay here, and the caller's search makes one call for what it looks for.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/files.h"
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

// ---- The index of the buffer's bytes: one bit for each byte, bit k of word j
// for byte 64 j + k, set where the byte is one sought, so that line ends are
// found with a few word operations instead of a search for each.

/// The lowest `count` bits of a word, all of them from 64 on. No branch: the
/// counts of the lines' words differ from line to line.
inline std::uint64_t LowBits(std::size_t count) {
  const std::uint64_t all_of_word = std::uint64_t{0} - std::uint64_t{count >= 64};
  return ((std::uint64_t{1} << (count & 63)) - 1) | all_of_word;
}

/// The place of the lowest set bit of a word that has one. std::countr_zero
/// would also answer 64 for a word without one, at the cost of a branch where the
/// processor has no instruction for it.
inline unsigned LowestSetBit(std::uint64_t bits) {
  return static_cast<unsigned>(__builtin_ctzll(bits));
}

/// The place of the highest set bit of a word that has one.
inline unsigned HighestSetBit(std::uint64_t bits) {
  return 63 - static_cast<unsigned>(__builtin_clzll(bits));
}

/// Sets the bits of the index of a text from its `end` on, and of the two words
/// behind the one that holds the end.
inline void SetBitsFromEnd(std::uint64_t* bits, std::size_t end) {
  bits[end / 64] |= ~LowBits(end % 64);
  bits[end / 64 + 1] = bits[end / 64 + 2] = ~std::uint64_t{0};
}

/// The first byte at or after `from` whose bit is set in `bits`, whose bits are
/// set from `end` on; `end` at the latest.
inline std::size_t NextSetBit(const std::uint64_t* bits, std::size_t from, std::size_t end) {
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
  return found < end ? found : end;
}

/// The last byte of [from, to) whose bit is set in `bits`, or `to` when none is.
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

/// Sets the bit of every place of text[0, length) where `byte` stands (with a
/// `front`, only of those where *front stands right in front of it, which can be
/// read), as (length + 63) / 64 words, the bits past `length` clear. Each place
/// is found with the C library's memchr, vectorised on every processor: the
/// plain index of a reader, which the vector indexes of a fast caller fall back
/// to and are held against.
inline void SetBitsOfByte(const char* text, std::size_t length, char byte, std::uint64_t* bits,
                          const char* front = nullptr) {
  std::memset(bits, 0, (length + 63) / 64 * sizeof *bits);
  for (const char* at = text;
       (at = static_cast<const char*>(
            std::memchr(at, byte, static_cast<std::size_t>(text + length - at)))) != nullptr;
       ++at) {
    const std::size_t place = static_cast<std::size_t>(at - text);
    if (front == nullptr || at[-1] == *front) bits[place / 64] |= std::uint64_t{1} << (place % 64);
  }
}

/// Indexes the text of a fill, text[0, length): sets the bit of every `line_end`
/// byte in `line_ends` ((length + 63) / 64 words, the bits past `length` clear),
/// unless it is null, and may index more of the same bytes for `context`, in the
/// same look. True when a byte `stop` stands in the text. The byte in front of
/// the text and the bytes up to the next multiple of 64 past `length` can be read.
using IndexFill = bool (*)(void* context, const char* text, std::size_t length, char line_end,
                           char stop, std::uint64_t* line_ends);

/// Sets the bit of every place of text[0, length) where `byte` stands, as
/// SetBitsOfByte does; the bytes up to the next multiple of 64 past `length` can
/// be read. A fast caller's own kernel for it may stand in for SetBitsOfByte.
using IndexBytes = void (*)(const char* text, std::size_t length, char byte, std::uint64_t* bits);

/// Room for the line-end index of a reader of a large text, whose whole buffer
/// (up to kMostBufferedText) is then used.
struct WideIndex {
  alignas(64) std::uint64_t line_ends[IndexWords(kMostBufferedText)];
};

/// A fast caller's index of places of its own in the buffer of a reader with a
/// WideIndex, which its IndexFill makes of each fill (the bits from the end of the
/// fill on set, as in every index here) and the reader's searches look at; and
/// the first place from `from` on as last found, which the IndexFill forgets
/// (ForgetFoundPlace) whenever it makes the index anew.
struct PlaceIndex {
  alignas(64) std::uint64_t bits[IndexWords(kMostBufferedText)];
  std::size_t from = ~std::size_t{0};  // none stands in [from, next)
  std::size_t next = 0;
};

/// Has the next search of `places` look for its first place again.
inline void ForgetFoundPlace(PlaceIndex& places) { places.from = ~std::size_t{0}; }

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
inline void AttachTextFile(TextReader& reader, FileHandle file, const char* path, char* buffer,
                           std::size_t size);

/// Reads the `length` bytes at `text` as if they were a file, through `buffer`.
inline void AttachMemoryText(TextReader& reader, const char* text, std::size_t length, char* buffer,
                             std::size_t size);

/// Closes the file that `reader` reads, if it reads one.
inline void CloseText(TextReader& reader);

/// True while `reader` holds a file open.
inline bool HoldsOpenFile(const TextReader& reader);

/// Lets `reader` read through the whole of its buffer (up to kMostBufferedText),
/// its line ends indexed in `index`, by `index_fill` (with `context`) when one is
/// given: a caller that indexes more of the bytes does it in the same look. With
/// `lines_when_read`, the line ends of a fill are not indexed with it (an
/// IndexFill is handed no words for them) but found by it a stretch of the
/// buffer at a time, when a line there is read or looked for: for a caller that
/// passes most lines over unread, where finding the line ends of a whole fill
/// costs more than those of the stretches it reads. Bytes already read stay where
/// they are.
inline void UseWideIndex(TextReader& reader, WideIndex& index, IndexFill index_fill = nullptr,
                         void* context = nullptr, IndexBytes lines_when_read = nullptr);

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
inline bool FillBuffer(TextReader& reader);

/// Passes `count` of the unread bytes; the reader then stands at a line's start.
inline void ConsumeBytes(TextReader& reader, std::size_t count);

/// ReadLineView, with a note in `marked` of whether the line may hold one of
/// `places`: false only when it lies in the buffer and holds none within what it
/// shows. A line read across a fill, or copied out of the buffer, is noted as marked.
[[gnu::always_inline]] inline std::string_view ReadMarkedLine(TextReader& reader,
                                                              PlaceIndex& places, bool& marked);

/// ReadMarkedLine that leaves `before`, the line `reader` handed out last (with no
/// call on `reader` since), valid across this read: a caller reads two lines, then
/// looks at both. Where the read fills the buffer, `before` is first copied out of
/// it, with the bytes around it that every line has (TextOffsetOf then places it
/// no more); a line already copied out stays where it is, since the copies of two
/// reads in a row take turns in the reader's two scratch lines.
[[gnu::always_inline]] inline std::string_view ReadMarkedLineKeeping(TextReader& reader,
                                                                     PlaceIndex& places,
                                                                     bool& marked,
                                                                     std::string_view& before);

/// Passes the lines in front of the next one that shows `word` whole within its
/// first 255 characters, looking only at `places`: where word[key] stands as part
/// of `word`, its place is one of them, and each of them holds word[key], which
/// stands in `word` only once. True when the reader then stands at the start of
/// such a line. False at the end of the text, or at the start of a line of which
/// the buffer does not hold as much as the word would need: ReadLineView then reads it.
[[gnu::always_inline]] inline bool PassToLineWith(TextReader& reader, PlaceIndex& places,
                                                  std::string_view word, std::size_t key);

/// How far `reader` has come: the bytes taken in from the text, those of them
/// not handed out yet, and whether a line feed that may come next is still owed
/// to a carriage return (for the tests that follow a reader).
struct ReadProgress {
  std::uint64_t taken;
  std::size_t unread;
  bool final;
  bool owes_line_feed;
};
inline ReadProgress ProgressOf(const TextReader& reader);

/// Where `line`, handed out by `reader`, begins in its text, counted from the
/// text's first byte; kUnplaced for a line copied out of the buffer.
inline constexpr std::uint64_t kUnplaced = ~std::uint64_t{0};
inline std::uint64_t TextOffsetOf(const TextReader& reader, std::string_view line);

/// Lets a reader just attached to a file that was moved to `offset` of a text read
/// before go on as the earlier reading would have: its offsets count from the
/// text's first byte, and its lines end as `line_end` (0: not known yet) says.
inline void ResumeTextFile(TextReader& reader, std::uint64_t offset, char line_end);

/// The line end `reader` has found its text to have: kCarriageReturn, kLineFeed,
/// or 0 while it has met none.
inline char LineEndOf(const TextReader& reader);

// ---- Private part: the reader's fields, and the steps that see them.

class TextReader {
 private:
  FileHandle file;               // the open file; none for a text held in memory
  const char* path = "";         // named in the report of a failed read
  const char* source = nullptr;  // a text held in memory: its bytes not yet read
  std::size_t source_left = 0;
  std::uint64_t taken = 0;   // the bytes taken in from the file or the text
  std::uint64_t passed = 0;  // the bytes of the text in front of buffer[0]
  char* buffer = nullptr;    // the text of the read buffer, kReadBehind bytes into it
  std::size_t room = 0;      // the text the buffer can hold
  std::size_t capacity = 0;  // the text read into it at most: room, as far as the index goes
  std::size_t position = 0;  // the unread bytes are buffer[position, end)
  std::size_t end = 0;
  std::uint32_t fills = 0;      // grows whenever the bytes of the buffer move or grow
  char line_end = 0;            // kCarriageReturn or kLineFeed once the first line end is read
  bool final = false;           // no byte follows `end`: the end of the file or a byte 26
  bool skip_line_feed = false;  // a line ended in a carriage return at the buffer's end
  // Lines that the buffer cannot show whole, or that a fill would move, each
  // kReadBehind bytes into its scratch line; two reads in a row copy into
  // different ones, so that a line copied out outlives the next read.
  char scratch[2][kReadBehind + kShortTextCapacity + kReadAhead];
  unsigned scratch_turn = 0;  // the scratch line the next copy goes into
  // Where the line handed out before begins, while a read keeps it
  // (ReadMarkedLineKeeping): a fill that would move it copies it out first.
  const char* kept_line = nullptr;
  // Where the lines of the buffer end, found once for each fill, so that the lines
  // need no search of their own: in own_line_ends, or in a WideIndex.
  std::uint64_t* line_ends = nullptr;
  IndexFill index_fill = nullptr;  // indexes a fill, when a caller indexes more of it
  void* index_context = nullptr;
  // The line ends of a fill are found a stretch at a time, when read, by
  // lines_when_read (when it is given); until then every bit of the stretch's
  // words is set. How many stretches the last fill so indexed has, how many of
  // them were found, and how many fills are indexed whole before the next is so
  // indexed again.
  IndexBytes lines_when_read = nullptr;
  std::uint32_t stretches = 0;
  mutable std::uint32_t stretches_found = 0;
  std::uint32_t whole_fills = 0;
  std::uint64_t own_line_ends[IndexWords(kSmallBufferedText)];

  friend struct ReaderSteps;
  friend void AttachTextFile(TextReader&, FileHandle, const char*, char*, std::size_t);
  friend void AttachMemoryText(TextReader&, const char*, std::size_t, char*, std::size_t);
  friend void CloseText(TextReader&);
  friend bool HoldsOpenFile(const TextReader&);
  friend void UseWideIndex(TextReader&, WideIndex&, IndexFill, void*, IndexBytes);
  friend bool AtEndOfText(TextReader&);
  friend std::string_view ReadLineView(TextReader&);
  friend std::string_view EmptyLineHere(const TextReader&);
  friend BufferedText BufferedBytes(const TextReader&);
  friend bool FillBuffer(TextReader&);
  friend void ConsumeBytes(TextReader&, std::size_t);
  friend std::string_view ReadMarkedLine(TextReader&, PlaceIndex&, bool&);
  friend std::string_view ReadMarkedLineKeeping(TextReader&, PlaceIndex&, bool&, std::string_view&);
  friend bool PassToLineWith(TextReader&, PlaceIndex&, std::string_view, std::size_t);
  friend ReadProgress ProgressOf(const TextReader&);
  friend std::uint64_t TextOffsetOf(const TextReader&, std::string_view);
  friend void ResumeTextFile(TextReader&, std::uint64_t, char);
  friend char LineEndOf(const TextReader&);
};

/// The reader's own steps, which only this file takes.
struct ReaderSteps {
  static constexpr std::size_t kSeen = kShortTextCapacity;  // the characters of a line seen

  /// The place of the first `byte` in text[from, to), or `to` when there is none.
  static std::size_t Find(const char* text, char byte, std::size_t from, std::size_t to) {
    const void* found = std::memchr(text + from, byte, to - from);
    return found == nullptr ? to : static_cast<std::size_t>(static_cast<const char*>(found) - text);
  }

  // ---- The line rule.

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

  /// True when a line begins at `at`, as the bytes in front of it (from `start`,
  /// where a line begins, on) tell: a line end, or the line feed of a CR LF.
  static bool EndsLineBefore(const TextReader& r, std::size_t start, std::size_t at) {
    const char* before = r.buffer + at - 1;
    return *before == r.line_end || (r.line_end == kCarriageReturn && *before == kLineFeed &&
                                     at - 1 > start && before[-1] == kCarriageReturn);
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

  // ---- The index of the line ends.

  /// The bytes of the buffer whose line ends are found at once, when a reader
  /// finds them when read: the few lines that a record's first lines take, so
  /// that the lines passed over unread in between are hardly looked at. A
  /// multiple of 64: a stretch has words of its own.
  static constexpr std::size_t kStretch = 256;

  /// Finds the line ends of the stretch that holds the byte at `at` (in front of
  /// `end`), whose bits are all set until then. A found bit stands for a line end
  /// only where that byte is one (always, once its stretch is found), and a bit
  /// that does not has its stretch found: the index is written through a reader
  /// that is otherwise only looked at.
  [[gnu::noinline]] static void FindLinesAround(const TextReader& r, std::size_t at) {
    static_assert(kStretch % 64 == 0 && kReadAhead >= 63,
                  "lines_when_read reads a stretch to the end of its last word of bits");
    ++r.stretches_found;
    const std::size_t from = at / kStretch * kStretch;
    const std::size_t to = std::min(from + kStretch, r.end);
    r.lines_when_read(r.buffer + from, to - from, r.line_end, r.line_ends + from / 64);
    if (to == r.end) SetBitsFromEnd(r.line_ends, r.end);
  }

  /// The first line end from `from` on, or `end` when the buffer holds none.
  static std::size_t NextLineEnd(const TextReader& r, std::size_t from) {
    std::size_t eol = NextSetBit(r.line_ends, from, r.end);
    // The bits in front of the one found are clear, so none of them is of a
    // stretch not found yet.
    while (eol < r.end && r.buffer[eol] != r.line_end) {
      FindLinesAround(r, eol);
      eol = NextSetBit(r.line_ends, eol, r.end);
    }
    return eol;
  }

  /// The last line end of [from, to), or `to` when none stands there.
  static std::size_t LastLineEndBefore(const TextReader& r, std::size_t from, std::size_t to) {
    std::size_t eol = LastSetBitBefore(r.line_ends, from, to);
    while (eol < to && r.buffer[eol] != r.line_end) {
      FindLinesAround(r, eol);
      const std::size_t found = LastSetBitBefore(r.line_ends, from, eol);
      eol = found == eol ? to : found;
    }
    return eol;
  }

  /// Whether a reader that finds its line ends when read does so for the fill
  /// being indexed. Where the line ends of most stretches of a fill were found,
  /// most lines are read, and finding them a stretch at a time costs more than
  /// indexing the fill whole: the next fills are then indexed whole, and one is
  /// again left for later every kWholeFills fills, to see whether it still is so.
  static bool LeavesLinesForLater(TextReader& r) {
    constexpr std::uint32_t kWholeFills = 16;
    if (r.stretches > 0 && r.stretches_found * 4 > r.stretches * 3) r.whole_fills = kWholeFills;
    r.stretches = 0;
    r.stretches_found = 0;
    if (r.whole_fills > 0) {
      --r.whole_fills;
      return false;
    }
    r.stretches = static_cast<std::uint32_t>(r.end / kStretch + 1);
    return true;
  }

  /// Indexes the line ends of buffer[0, end) (by the caller's IndexFill, when one
  /// is in use, or leaves them to be found when read), ends the text at its first
  /// byte 26, and sets the bit of every byte from `end` on.
  static void BuildIndex(TextReader& r) {
    // While no line end is read, blanks are indexed in their place, and their bits
    // are then cleared.
    const char single = r.line_end != 0 ? r.line_end : ' ';
    const bool later = r.lines_when_read != nullptr && r.line_end != 0 && LeavesLinesForLater(r);
    std::uint64_t* const lines = later ? nullptr : r.line_ends;
    bool stopped;
    if (r.index_fill != nullptr) {
      stopped = r.index_fill(r.index_context, r.buffer, r.end, single, kEndOfTextMark, lines);
    } else {
      if (lines != nullptr) SetBitsOfByte(r.buffer, r.end, single, lines);
      stopped = std::memchr(r.buffer, kEndOfTextMark, r.end) != nullptr;
    }
    // A byte 26 may stand only behind the end: it ends the text only when in front of it.
    const std::size_t mark = stopped ? Find(r.buffer, kEndOfTextMark, 0, r.end) : r.end;
    if (mark < r.end) {
      r.end = mark;
      r.final = true;
    }
    const std::size_t words = r.end / 64 + 1;  // the last one holds the end
    if (r.line_end == 0 || later)
      std::fill(r.line_ends, r.line_ends + words, later ? ~std::uint64_t{0} : 0);
    SetBitsFromEnd(r.line_ends, r.end);
  }

  // ---- The caller's places.

  /// The first of `places` at or after `from`, or `end`. Places that stand far
  /// apart are sought once for all the lines in between.
  static std::size_t NextPlace(const TextReader& r, PlaceIndex& places, std::size_t from) {
    if (from < places.from || from > places.next) {
      places.from = from;
      places.next = NextSetBit(places.bits, from, r.end);
    }
    return places.next;
  }

  /// Where the line that holds the byte at `at` begins, when a line begins at
  /// `start`: right at `at` when the bytes in front of it end a line, else behind
  /// the last line end in between and the line feed that may follow it.
  static std::size_t LineStartOf(const TextReader& r, std::size_t start, std::size_t at) {
    if (at == start) return at;
    if (r.line_end == 0) return start;  // no line end is read yet, so none stands in between
    // Most often the bytes in front tell it.
    if (EndsLineBefore(r, start, at)) return at;
    const std::size_t eol = LastLineEndBefore(r, start, at);
    return eol == at ? start : Behind(r, eol, at);
  }

  /// Passes the rest of the line whose bytes go on at `from`, across as many fills
  /// as it takes, and its line end.
  static void PassRestOfLine(TextReader& r, std::size_t from) {
    for (;;) {
      const std::size_t eol = NextLineEnd(r, from);
      if (eol < r.end) {
        PassLineEnd(r, eol);
        return;
      }
      r.position = r.end;
      if (!FillBuffer(r)) return;
      from = r.position;
    }
  }

  /// Passes the lines of the buffer from `from` (a line's start) on that end in it;
  /// the reader then stands at the start of the last, unfinished one.
  static void PassWholeLines(TextReader& r, std::size_t from) {
    const std::size_t last = LastLineEndBefore(r, from, r.end);
    if (last < r.end) {
      PassLineEnd(r, last);
    } else {
      r.position = from;
    }
  }

  /// PassToLineWith for all but the common case: each of `places` from the
  /// reader's on is looked at in turn, with the start of its line where the
  /// 255 characters a line shows tell. Out of line: a pass that has PassToLineWith
  /// inlined runs fewer instructions without this part in it.
  [[gnu::noinline]] static bool PassToLineWithApart(TextReader& r, PlaceIndex& places,
                                                    std::string_view word, std::size_t key) {
    const std::size_t tail = word.size() - key;  // the word's bytes from its key on
    // word[key] stands in the word only once: the bytes in front of a place hold
    // no other, and the next place within `key` bytes cannot be the same word's.
    const std::size_t step = key + 1;
    for (;;) {
      if (AtEndOfBuffer(r)) return false;
      std::size_t start = r.position;  // where the line of the last place looked at begins
      bool passed_long_line = false;
      for (std::size_t probe = start + key; probe < r.end;) {
        const std::size_t hit = NextPlace(r, places, probe);
        if (hit == r.end) break;
        probe = hit + step;
        if (hit + tail > start + kSeen) {
          // The place may lie past what its line shows: where that line begins is
          // sought, and when it does, the rest of the line is passed.
          start = LineStartOf(r, start, hit);
          if (hit + tail > start + kSeen) {
            PassRestOfLine(r, hit);
            passed_long_line = true;
            break;
          }
        }
        if (hit < start + key) continue;
        if (hit + tail > r.end) {
          // The word would run on past the bytes read: the line is left to the next read.
          r.position = LineStartOf(r, start, hit);
          return false;
        }
        if (std::memcmp(r.buffer + hit - key, word.data(), word.size()) != 0) continue;
        // The word holds no line end: its line is the one that holds the place.
        r.position = LineStartOf(r, start, hit);
        return true;
      }
      if (passed_long_line) continue;
      // No line from `start` on shows the word in the bytes read: those that end
      // here are passed, and the last one, which may go on, is looked at again.
      PassWholeLines(r, start);
      if (r.position == r.end) continue;
      if (r.final || r.end - r.position >= kSeen) {
        // The last line shows all that is seen of it: no word there, on to its end.
        PassRestOfLine(r, r.end);
        continue;
      }
      if (!FillBuffer(r)) return false;  // a buffer too small for the line leaves it to the read
    }
  }

  // ---- Lines that do not lie whole in the buffer.

  /// The scratch line of the next copy, kReadBehind bytes into it; the one after
  /// takes the other.
  static char* NextScratchLine(TextReader& r) {
    char* const line = r.scratch[r.scratch_turn] + kReadBehind;
    r.scratch_turn ^= 1;
    return line;
  }

  /// Copies the line the read under way keeps out of the buffer, which a fill is
  /// about to move and overwrite; a line copied out already stays where it is. A
  /// line of the buffer lies in front of `end`, and shows kSeen characters at most.
  [[gnu::noinline]] static void CopyOutKeptLine(TextReader& r) {
    const char* const kept = r.kept_line;
    if (kept < r.buffer || kept > r.buffer + r.end) return;
    char* const line = NextScratchLine(r);
    std::memcpy(line, kept, std::min(kSeen, static_cast<std::size_t>(r.buffer + r.end - kept)));
    r.kept_line = line;
  }

  /// AtEndOfText when the buffer holds no byte that is left.
  static bool AtEndOfBuffer(TextReader& r) {
    while (r.position == r.end) {
      if (!FillBuffer(r)) return true;
    }
    return false;
  }

  /// The next line when the buffer cannot show it whole: its first characters are
  /// copied out, across as many fills as it takes, and the rest of it is passed.
  static std::string_view ReadLongLine(TextReader& r) {
    // One byte more than is seen is kept, so that a carriage return right before
    // the line feed of a Unix text is told from a 256th character.
    constexpr std::size_t kKept = kSeen + 1;
    // A line kept across this read is copied out before this one takes its
    // scratch line, so the two take turns in that order: the line handed out
    // then took the last turn, and the next read's copy takes the other one.
    if (r.kept_line != nullptr) CopyOutKeptLine(r);
    char* const line = NextScratchLine(r);
    std::size_t kept = 0;
    for (;;) {
      const std::size_t start = r.position;
      const std::size_t eol = NextLineEnd(r, start);
      const std::size_t take = std::min(eol - start, kKept - kept);
      if (take > 0) std::memcpy(line + kept, r.buffer + start, take);
      kept += take;
      if (eol < r.end) {
        if (take == eol - start && kept > 0 && DropsByteBefore(r, line[kept - 1])) --kept;
        PassLineEnd(r, eol);
        break;
      }
      r.position = r.end;
      if (!FillBuffer(r)) break;
    }
    return std::string_view(line, std::min(kept, kSeen));
  }

  /// ReadLineView for a line that does not lie whole in the buffer.
  static std::string_view ReadLineApart(TextReader& r) {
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
      if (eol - start > kSeen || !FillBuffer(r)) return ReadLongLine(r);
    }
  }
};

// ---- The face.

inline void AttachTextFile(TextReader& reader, FileHandle file, const char* path, char* buffer,
                           std::size_t size) {
  reader.file = file;
  reader.path = path;
  reader.source = nullptr;
  reader.source_left = 0;
  reader.taken = 0;
  reader.passed = 0;
  // Blanks in front of the text, which a look in front of a line may see.
  std::memset(buffer, ' ', kReadBehind);
  for (char* line : reader.scratch) std::memset(line, ' ', kReadBehind);
  reader.scratch_turn = 0;
  reader.kept_line = nullptr;
  reader.buffer = buffer + kReadBehind;
  reader.room = std::min(size - kReadBehind - kReadAhead, kMostBufferedText);
  reader.capacity = std::min(reader.room, kSmallBufferedText);
  reader.line_ends = reader.own_line_ends;
  reader.index_fill = nullptr;
  reader.index_context = nullptr;
  reader.lines_when_read = nullptr;
  reader.stretches = reader.stretches_found = reader.whole_fills = 0;
  reader.position = 0;
  reader.end = 0;
  reader.fills = 0;
  reader.line_end = 0;
  reader.final = false;
  reader.skip_line_feed = false;
  ReaderSteps::BuildIndex(reader);
}

inline void AttachMemoryText(TextReader& reader, const char* text, std::size_t length, char* buffer,
                             std::size_t size) {
  AttachTextFile(reader, FileHandle{}, "", buffer, size);
  reader.source = text;
  reader.source_left = length;
}

inline void CloseText(TextReader& reader) {
  if (reader.file.descriptor >= 0) CloseFile(reader.file, reader.path);
}

inline bool HoldsOpenFile(const TextReader& reader) { return reader.file.descriptor >= 0; }

inline void UseWideIndex(TextReader& reader, WideIndex& index, IndexFill index_fill, void* context,
                         IndexBytes lines_when_read) {
  reader.capacity = reader.room;
  reader.line_ends = index.line_ends;
  reader.index_fill = index_fill;
  reader.index_context = context;
  reader.lines_when_read = lines_when_read;
  reader.stretches = reader.stretches_found = reader.whole_fills = 0;
  ++reader.fills;  // the places of the index are new
  ReaderSteps::BuildIndex(reader);
}

inline bool AtEndOfText(TextReader& reader) {
  return reader.position == reader.end && ReaderSteps::AtEndOfBuffer(reader);
}

[[gnu::always_inline]] inline std::string_view ReadLineView(TextReader& reader) {
  const std::size_t start = reader.position;
  const std::size_t eol = NextSetBit(reader.line_ends, start, reader.end);
  // The line and the byte behind its end, which tells a line feed to be skipped,
  // lie in the buffer, and the bit found stands for a line end (it may be of a
  // stretch whose line ends are found when read).
  if (eol + 1 >= reader.end || reader.buffer[eol] != reader.line_end) [[unlikely]] {
    return ReaderSteps::ReadLineApart(reader);
  }
  std::size_t next;
  const std::size_t length = ReaderSteps::LineLength(reader, start, eol, next);
  reader.position = next;
  const std::size_t seen = ReaderSteps::kSeen;
  return std::string_view(reader.buffer + start, length < seen ? length : seen);
}

inline std::string_view EmptyLineHere(const TextReader& reader) {
  return std::string_view(reader.buffer + reader.position, 0);
}

inline BufferedText BufferedBytes(const TextReader& reader) {
  return BufferedText{reader.buffer, reader.position, reader.end, reader.fills, reader.final};
}

inline bool FillBuffer(TextReader& reader) {
  if (reader.final) return false;
  if (reader.kept_line != nullptr) [[unlikely]]
    ReaderSteps::CopyOutKeptLine(reader);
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
      ReaderSteps::TakeInBytes(reader, got);
    }
  }
  if (moved || got > 0) {
    ++reader.fills;
    ReaderSteps::BuildIndex(reader);
  }
  return got > 0;
}

inline void ConsumeBytes(TextReader& reader, std::size_t count) { reader.position += count; }

inline std::string_view ReadMarkedLine(TextReader& reader, PlaceIndex& places, bool& marked) {
  const std::size_t start = reader.position;
  const std::uint32_t fills = reader.fills;
  const std::string_view line = ReadLineView(reader);
  marked = reader.fills != fills || line.data() != reader.buffer + start ||
           ReaderSteps::NextPlace(reader, places, start) < start + line.size();
  return line;
}

inline std::string_view ReadMarkedLineKeeping(TextReader& reader, PlaceIndex& places, bool& marked,
                                              std::string_view& before) {
  const std::uint32_t fills = reader.fills;
  reader.kept_line = before.data();
  const std::string_view line = ReadMarkedLine(reader, places, marked);
  if (reader.fills != fills) [[unlikely]]
    before = std::string_view(reader.kept_line, before.size());
  reader.kept_line = nullptr;
  return line;
}

inline bool PassToLineWith(TextReader& reader, PlaceIndex& places, std::string_view word,
                           std::size_t key) {
  // Most often the next place is that of a word at the start of its line.
  const std::size_t start = reader.position;
  if (start + key >= reader.end) return ReaderSteps::PassToLineWithApart(reader, places, word, key);
  const std::size_t hit = ReaderSteps::NextPlace(reader, places, start + key);
  const std::size_t front = hit - key;
  if (front + word.size() > reader.end ||
      std::memcmp(reader.buffer + front, word.data(), word.size()) != 0) {
    return ReaderSteps::PassToLineWithApart(reader, places, word, key);
  }
  // Most lines begin with the word; some have text in front of it, which shows
  // it only within the line's first 255 characters.
  const std::size_t line_start = ReaderSteps::LineStartOf(reader, start, front);
  if (front + word.size() > line_start + ReaderSteps::kSeen) {
    return ReaderSteps::PassToLineWithApart(reader, places, word, key);
  }
  reader.position = line_start;
  return true;
}

inline ReadProgress ProgressOf(const TextReader& reader) {
  return ReadProgress{reader.taken, reader.end - reader.position, reader.final,
                      reader.skip_line_feed};
}

inline std::uint64_t TextOffsetOf(const TextReader& reader, std::string_view line) {
  const char* at = line.data();
  if (at < reader.buffer || at > reader.buffer + reader.end) return kUnplaced;
  return reader.passed + static_cast<std::uint64_t>(at - reader.buffer);
}

inline void ResumeTextFile(TextReader& reader, std::uint64_t offset, char line_end) {
  reader.taken = offset;
  reader.passed = offset;
  reader.line_end = line_end;
}

inline char LineEndOf(const TextReader& reader) { return reader.line_end; }
