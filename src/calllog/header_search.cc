#include "calllog/header_search.h"

namespace {

constexpr std::size_t kSeen = kShortTextCapacity;  // the characters of a line that are seen

}  // namespace

void StartHeaderSearch(TextReader& log, WideIndex& index) {
  constexpr char kPair[2] = {kCallerMark[kMarkPairEnd - 1], kCallerMark[kMarkPairEnd]};
  UseWideIndex(log, index, kPair);
}

bool SkipToHeaderApart(TextReader& log) {
  // The '#' stands in the mark only once: the bytes in front of it hold none,
  // and the next one found within kMarkPairEnd bytes cannot be the mark's.
  constexpr std::size_t kStep = kMarkPairEnd + 1;
  for (;;) {
    if (AtEndOfText(log)) return false;
    std::size_t start = log.position;  // where the line of the last pair found begins
    bool passed_long_line = false;
    for (std::size_t probe = start + kMarkPairEnd; probe < log.end;) {
      const std::size_t hit = NextPairEnd(log, probe);
      if (hit == log.end) break;
      probe = hit + kStep;
      if (hit + kMarkTail > start + kSeen) {
        // The hit may lie past the 255th character of its line: where that line
        // begins is sought, and when it does, the rest of the line is passed.
        start = LineStartOf(log, start, hit);
        if (hit + kMarkTail > start + kSeen) {
          PassRestOfLine(log, hit);
          passed_long_line = true;
          break;
        }
      }
      if (hit < start + kMarkPairEnd) continue;
      const std::size_t front = hit - kMarkPairEnd;
      if (hit + kMarkTail > log.end) {
        // The mark would run on past the bytes read: the line is left to the next read.
        log.position = LineStartOf(log, start, hit);
        return false;
      }
      if (std::memcmp(log.buffer + front, kCallerMark.data(), kCallerMark.size()) != 0) continue;
      // The mark holds no line end: its line is the one that holds the '#'.
      log.position = LineStartOf(log, start, hit);
      return true;
    }
    if (passed_long_line) continue;
    // No line from `start` on holds the mark in the bytes read: those that end
    // here are passed, and the last one, which may go on, is looked at again.
    const std::size_t last = LastSetBitBefore(log.line_ends, start, log.end);
    if (last < log.end) {
      PassLineEnd(log, last);
    } else {
      log.position = start;
    }
    if (log.position == log.end) continue;
    if (log.final || log.end - log.position >= kSeen) {
      // The last line shows all that is seen of it: no mark there, on to its end.
      PassRestOfLine(log, log.end);
      continue;
    }
    if (!FillBuffer(log)) return false;  // a buffer too small for the line leaves it to the read
  }
}
