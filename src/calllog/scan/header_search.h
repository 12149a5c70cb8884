// The search for the caller log's headers: the lines that hold the header mark
// within their first 255 characters. Beside the reader's line ends, each fill of
// the buffer has the places where the mark's '#' stands with the mark's 'R' two
// places in front of it indexed, in the same look; only those places are looked
// at, and the lines between records are passed over in bulk. A log whose rules
// are drawn with '#' has hardly more of them than a log drawn with '-', and one
// whose activity lines number their messages and files ("file #12") hardly more
// than one without: " #" stands in most such lines, "R #" in hardly any.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "calllog/record_rules.h"
#include "calllog/scan/fill_index.h"
#include "platform/line_reader.h"
#include "util/short_text.h"

/// The place in the mark of the end of the pair that the index holds, its '#',
/// and the mark's bytes from there on.
inline constexpr std::size_t kMarkPairEnd = kCallerMark.find('#');
inline constexpr std::size_t kMarkTail = kCallerMark.size() - kMarkPairEnd;

/// How far in front of the '#' the other byte of the pair stands.
inline constexpr std::size_t kPairSpan = 2;

static_assert(kMarkPairEnd != std::string_view::npos && kMarkPairEnd >= kPairSpan,
              "the search looks at the places of a pair of the mark's bytes that ends in '#'");
static_assert(kPairSpan <= kReadBehind, "the index reads the bytes of the pair in front of a fill");
static_assert(kCallerMark.rfind('#') == kMarkPairEnd,
              "the '#' stands in the mark once: the next one found within the bytes in front of "
              "it cannot be the same mark's");

/// The indexes of the caller log's buffer, which the search keeps for as long as
/// the log is read: each log read at the same time has one of its own.
struct HeaderIndex {
  WideIndex lines;  // the reader's line ends
  // Where the mark's pair ends (the place of its '#'), bits set from the end on.
  alignas(64) std::uint64_t pair_ends[IndexWords(kMostBufferedText)];
  // The first pair end from `pair_from` on, as last found: none stands in
  // [pair_from, next_pair_end).
  std::size_t pair_from = ~std::size_t{0};
  std::size_t next_pair_end = 0;
  PairCounts counts;  // of the plain index, from fill to fill
};

/// The pair the index holds: the mark's '#' and the byte kPairSpan in front of it.
inline constexpr BytePair kMarkPair = {kCallerMark[kMarkPairEnd - kPairSpan],
                                       kCallerMark[kMarkPairEnd], kPairSpan};

/// The IndexFill of the caller log: its line ends and the places of the pair.
inline bool IndexLogFill(void* context, const char* text, std::size_t length, char line_end,
                         char stop, std::uint64_t* line_ends) {
  HeaderIndex& index = *static_cast<HeaderIndex*>(context);
  const bool stopped = IndexLinesAndPairs(text, length, line_end, kMarkPair, stop, line_ends,
                                          index.pair_ends, index.counts);
  SetBitsFromEnd(index.pair_ends, length);
  index.pair_from = ~std::size_t{0};  // the next pair end is not known yet
  return stopped;
}

/// Has `log` (as yet unread, or read up to a line's start) indexed for the search,
/// through the whole of its buffer, in `index`, which it uses for as long as it is read.
inline void StartHeaderSearch(TextReader& log, HeaderIndex& index) {
  UseWideIndex(log, index.lines, IndexLogFill, &index, kLinesWhenRead);
}

/// The place of the '#' of the first indexed pair at or after `from`, or `end`.
/// Pairs that stand far apart are sought once for all the lines in between.
inline std::size_t NextPairEnd(HeaderIndex& index, std::size_t from, std::size_t end) {
  if (from < index.pair_from || from > index.next_pair_end) {
    index.pair_from = from;
    index.next_pair_end = NextSetBit(index.pair_ends, from, end);
  }
  return index.next_pair_end;
}

/// ReadLineView, with a note in `may_hold` of whether the line may hold the mark:
/// false only when it holds no pair of the index, so that it needs no search for the mark.
[[gnu::always_inline]] inline std::string_view ReadLineNoting(TextReader& log, HeaderIndex& index,
                                                              bool& may_hold) {
  const BufferedText before = BufferedBytes(log);
  const std::string_view line = ReadLineView(log);
  // A line read across a fill, or copied out of the buffer, is searched.
  may_hold = BufferedBytes(log).fills != before.fills ||
             line.data() != before.text + before.position ||
             NextPairEnd(index, before.position, before.end) < before.position + line.size();
  return line;
}

/// SkipToHeader for all but the common case.
inline bool SkipToHeaderApart(TextReader& log, HeaderIndex& index) {
  // The '#' stands in the mark only once: the bytes in front of it hold none,
  // and the next one found within kMarkPairEnd bytes cannot be the mark's.
  constexpr std::size_t kStep = kMarkPairEnd + 1;
  for (;;) {
    if (AtEndOfText(log)) return false;
    const BufferedText bytes = BufferedBytes(log);
    std::size_t start = bytes.position;  // where the line of the last pair found begins
    bool passed_long_line = false;
    for (std::size_t probe = start + kMarkPairEnd; probe < bytes.end;) {
      const std::size_t hit = NextPairEnd(index, probe, bytes.end);
      if (hit == bytes.end) break;
      probe = hit + kStep;
      if (hit + kMarkTail > start + kShortTextCapacity) {
        // The hit may lie past the 255th character of its line: where that line
        // begins is sought, and when it does, the rest of the line is passed.
        start = LineStartOf(log, start, hit);
        if (hit + kMarkTail > start + kShortTextCapacity) {
          PassRestOfLine(log, hit);
          passed_long_line = true;
          break;
        }
      }
      if (hit < start + kMarkPairEnd) continue;
      const std::size_t front = hit - kMarkPairEnd;
      if (hit + kMarkTail > bytes.end) {
        // The mark would run on past the bytes read: the line is left to the next read.
        ConsumeBytes(log, LineStartOf(log, start, hit) - bytes.position);
        return false;
      }
      if (std::memcmp(bytes.text + front, kCallerMark.data(), kCallerMark.size()) != 0) continue;
      // The mark holds no line end: its line is the one that holds the '#'.
      ConsumeBytes(log, LineStartOf(log, start, hit) - bytes.position);
      return true;
    }
    if (passed_long_line) continue;
    // No line from `start` on holds the mark in the bytes read: those that end
    // here are passed, and the last one, which may go on, is looked at again.
    PassWholeLines(log, start);
    const BufferedText left = BufferedBytes(log);
    if (left.position == left.end) continue;
    if (left.final || left.end - left.position >= kShortTextCapacity) {
      // The last line shows all that is seen of it: no mark there, on to its end.
      PassRestOfLine(log, left.end);
      continue;
    }
    if (!FillBuffer(log)) return false;  // a buffer too small for the line leaves it to the read
  }
}

/// Passes over whole lines that cannot hold the mark within their first 255
/// characters. Stops at the start of a line that holds it, at the end of the text,
/// or in front of a line whose mark the buffer cannot show whole; the next read
/// then gives that line. True when it stopped in front of a line that holds the mark.
inline bool SkipToHeader(TextReader& log, HeaderIndex& index) {
  // Most often the next pair is the one of a mark at the start of its line.
  const BufferedText bytes = BufferedBytes(log);
  const std::size_t start = bytes.position;
  if (start + kMarkPairEnd >= bytes.end) return SkipToHeaderApart(log, index);
  const std::size_t hit = NextPairEnd(index, start + kMarkPairEnd, bytes.end);
  const std::size_t front = hit - kMarkPairEnd;
  if (hit + kMarkTail > bytes.end ||
      std::memcmp(bytes.text + front, kCallerMark.data(), kCallerMark.size()) != 0) {
    return SkipToHeaderApart(log, index);
  }
  // Most headers begin their line; some have text in front of the mark, which
  // counts only within the line's first 255 characters.
  const std::size_t line_start = LineStartOf(log, start, front);
  if (front + kCallerMark.size() > line_start + kShortTextCapacity) {
    return SkipToHeaderApart(log, index);
  }
  ConsumeBytes(log, line_start - start);
  return true;
}
