#include "calllog/scan/header_search.h"

#include "calllog/scan/fill_index.h"

namespace {

constexpr std::size_t kSeen = kShortTextCapacity;  // the characters of a line that are seen

/// The pair the index holds: the mark's two bytes that end in its '#'.
constexpr char kPair[2] = {kCallerMark[kMarkPairEnd - 1], kCallerMark[kMarkPairEnd]};

/// The IndexFill of the caller log: its line ends and the places of the pair.
bool IndexLogFill(void* context, const char* text, std::size_t length, char line_end, char stop,
                  std::uint64_t* line_ends) {
  HeaderIndex& index = *static_cast<HeaderIndex*>(context);
  const bool stopped =
      IndexLinesAndPairs(text, length, line_end, kPair, stop, line_ends, index.pair_ends);
  SetBitsFromEnd(index.pair_ends, length);
  index.pair_from = ~std::size_t{0};  // the next pair end is not known yet
  return stopped;
}

}  // namespace

void StartHeaderSearch(TextReader& log, HeaderIndex& index) {
  UseWideIndex(log, index.lines, IndexLogFill, &index);
}

bool SkipToHeaderApart(TextReader& log, HeaderIndex& index) {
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
    if (left.final || left.end - left.position >= kSeen) {
      // The last line shows all that is seen of it: no mark there, on to its end.
      PassRestOfLine(log, left.end);
      continue;
    }
    if (!FillBuffer(log)) return false;  // a buffer too small for the line leaves it to the read
  }
}
