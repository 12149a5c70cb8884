// The search for the caller log's headers: the lines that hold the header mark
// within their first 255 characters. Beside the reader's line ends, each fill of
// the buffer has the places where the mark's '#' stands with the mark's 'C' seven
// places in front of it indexed, in the same look; only those places are looked
// at, and the lines between records are passed over in bulk. A log whose rules
// are drawn with '#' has hardly more of them than a log drawn with '-', and one
// whose activity lines number their messages and files ("file #12") hardly more
// than one without: " #" stands in most such lines, a 'C' seven in front of a
// '#' in hardly any. The plain index seeks the rarer byte of the pair with memchr,
// and a 'C', the first of the mark, is rarer in a log of many activity lines than
// the 'R' right in front of its blank (a third as many in a chatty log).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "calllog/record_rules.h"
#include "calllog/scan/fill_index.h"
#include "platform/line_reader.h"

/// The place in the mark of the end of the pair that the index holds, its '#'.
inline constexpr std::size_t kMarkPairEnd = kCallerMark.find('#');

/// How far in front of the '#' the other byte of the pair stands: the mark's first.
inline constexpr std::size_t kPairSpan = kMarkPairEnd;

static_assert(kMarkPairEnd != std::string_view::npos && kMarkPairEnd >= kPairSpan,
              "the search looks at the places of a pair of the mark's bytes that ends in '#'");
static_assert(kPairSpan <= kReadBehind, "the index reads the bytes of the pair in front of a fill");
static_assert(kCallerMark.rfind('#') == kMarkPairEnd,
              "the '#' stands in the mark once, as the reader's search for a word at the places "
              "of the index assumes of the byte at those places");

/// The indexes of the caller log's buffer, which the search keeps for as long as
/// the log is read: each log read at the same time has one of its own.
struct HeaderIndex {
  WideIndex lines;    // the reader's line ends
  PlaceIndex pairs;   // where the mark's pair ends: the places of its '#'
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
                                          index.pairs.bits, index.counts);
  SetBitsFromEnd(index.pairs.bits, length);
  ForgetFoundPlace(index.pairs);
  return stopped;
}

/// Has `log` (as yet unread, or read up to a line's start) indexed for the search,
/// through the whole of its buffer, in `index`, which it uses for as long as it is read.
inline void StartHeaderSearch(TextReader& log, HeaderIndex& index) {
  UseWideIndex(log, index.lines, IndexLogFill, &index,
               kLinesWhenRead ? SetBitsOfLineEnds : nullptr);
}

/// Passes over whole lines that cannot hold the mark within their first 255
/// characters, looking only at the pairs of the index. Stops at the start of a
/// line that holds it, at the end of the text, or in front of a line whose mark
/// the buffer cannot show whole; the next read then gives that line. True when it
/// stopped in front of a line that holds the mark.
[[gnu::always_inline]] inline bool SkipToHeader(TextReader& log, HeaderIndex& index) {
  return PassToLineWith(log, index.pairs, kCallerMark, kMarkPairEnd);
}
