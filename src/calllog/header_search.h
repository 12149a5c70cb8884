// The search for the caller log's headers: the lines that hold the header mark
// within their first 255 characters. The line reader indexes, beside its line
// ends, the places where the mark's last two characters (" #") stand; only those
// places are looked at, and the lines between records are passed over in bulk.
// A log whose rules are drawn with '#' has hardly more of them than a log drawn
// with '-'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "calllog/record_rules.h"
#include "platform/line_reader.h"
#include "util/short_text.h"

/// The place in the mark of the end of the pair that the index holds, its '#',
/// and the mark's bytes from there on.
inline constexpr std::size_t kMarkPairEnd = kCallerMark.find('#');
inline constexpr std::size_t kMarkTail = kCallerMark.size() - kMarkPairEnd;

static_assert(kMarkPairEnd != std::string_view::npos && kMarkPairEnd >= 1,
              "the search looks at the places of a pair of the mark's bytes that ends in '#'");
static_assert(kCallerMark.rfind('#') == kMarkPairEnd,
              "the '#' stands in the mark once: the next one found within the bytes in front of "
              "it cannot be the same mark's");

/// Has `log` (as yet unread, or read up to a line's start) indexed for the search,
/// through the whole of its buffer, in `index`, which it uses for as long as it is
/// read: each log read at the same time has one of its own.
void StartHeaderSearch(TextReader& log, WideIndex& index);

/// ReadLineView, with a note in `may_hold` of whether the line may hold the mark:
/// false only when it holds no " #", so that it needs no search for the mark.
[[gnu::always_inline]] inline std::string_view ReadLineNoting(TextReader& log, bool& may_hold) {
  const std::size_t start = log.position;
  const std::uint32_t fills = log.fills;
  const std::string_view line = ReadLineView(log);
  // A line read across a fill, or copied out of the buffer, is searched.
  may_hold = log.fills != fills || line.data() != log.buffer + start ||
             NextPairEnd(log, start) < start + line.size();
  return line;
}

/// Where the line that holds the byte at `at` begins, when a line begins at
/// `start`: behind the last line end in between, and behind the line feed that
/// may follow it.
inline std::size_t LineStartOf(const TextReader& log, std::size_t start, std::size_t at) {
  const std::size_t eol = LastSetBitBefore(log.line_ends, start, at);
  if (eol == at) return start;
  const std::size_t next = eol + 1;
  return next + (log.line_end == kCarriageReturn && next < at && log.buffer[next] == kLineFeed);
}

/// True when the byte in front of `front` shows that a line begins there, when one
/// begins at `start`; when it does not, LineStartOf tells where the line begins.
inline bool MarkBeginsLine(const TextReader& log, std::size_t start, std::size_t front) {
  if (front == start) return true;
  if (log.line_end == 0) return false;  // no line end is read yet, so none stands in between
  const char* before = log.buffer + front - 1;
  return *before == log.line_end || (log.line_end == kCarriageReturn && *before == kLineFeed &&
                                     front - 1 > start && before[-1] == kCarriageReturn);
}

/// SkipToHeader for all but the common case.
bool SkipToHeaderApart(TextReader& log);

/// Passes over whole lines that cannot hold the mark within their first 255
/// characters. Stops at the start of a line that holds it, at the end of the text,
/// or in front of a line whose mark the buffer cannot show whole; the next read
/// then gives that line. True when it stopped in front of a line that holds the mark.
inline bool SkipToHeader(TextReader& log) {
  // Most often the next pair is the one of a mark at the start of its line.
  const std::size_t start = log.position;
  if (start + kMarkPairEnd >= log.end) return SkipToHeaderApart(log);
  const std::size_t hit = NextPairEnd(log, start + kMarkPairEnd);
  const std::size_t front = hit - kMarkPairEnd;
  if (hit + kMarkTail > log.end ||
      std::memcmp(log.buffer + front, kCallerMark.data(), kCallerMark.size()) != 0) {
    return SkipToHeaderApart(log);
  }
  // Most headers begin their line, which the byte in front of the mark tells;
  // some have text in front of it, which counts only within the line's first
  // 255 characters.
  const std::size_t line_start =
      MarkBeginsLine(log, start, front) ? front : LineStartOf(log, start, front);
  if (front + kCallerMark.size() > line_start + kShortTextCapacity) {
    return SkipToHeaderApart(log);
  }
  log.position = line_start;
  return true;
}
