#include "calllog/records_in_place.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "calllog/call_lines.h"
#include "calllog/detail_scan.h"
#include "platform/console.h"
#include "util/byte_words.h"
#include "util/short_text.h"
#include "util/text_ops.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

/// Bytes behind a line end that the looks at a line may read: a record is
/// counted in place only while its lines end this far before the indexed bytes end.
constexpr std::size_t kReadAhead = 128;

constexpr char kLineFeed = 10;
constexpr char kCarriageReturn = 13;

/// Where a record's lines stand in the buffer, as offsets from its start: the
/// line ends are taken one after another from a walk over the carriage returns.
struct Place {
  const char* data;
  std::size_t limit;  // every line looked at must end before it
  IndexWalk returns;  // the carriage returns from the record's header on
};

/// The line that begins at `start`: its end, the next carriage return, when it
/// ends before the limit within 255 characters, and where the next line begins.
inline bool EndOfLine(Place& place, std::size_t start, std::size_t& end, std::size_t& next) {
  if (start >= place.limit) return false;
  end = TakeNext(place.returns);
  if (end >= place.limit || end - start > kShortTextCapacity) return false;
  next = end + 1 + (place.data[end + 1] == kLineFeed ? 1 : 0);
  return true;
}

/// The header after the lines that begin at `from`, when it is the common one:
/// `hash`, the first '#' from there on, is that of a "CALLER #" at the start of
/// its line. No line in front of it can then hold the mark. Else kNowhere.
std::size_t PlainHeaderAt(const char* data, std::size_t from, std::size_t hash) {
  if (hash < from + kCallerMarkAnchor) return kNowhere;
  const std::size_t start = hash - kCallerMarkAnchor;
  if (std::memcmp(data + start, kCallerMarkText.data(), kCallerMarkText.size()) != 0) {
    return kNowhere;
  }
  // The mark starts its line when the line before it ends right in front of it.
  if (start == from || data[start - 1] == kCarriageReturn) return start;
  return data[start - 1] == kLineFeed && start - 1 > from && data[start - 2] == kCarriageReturn
             ? start
             : kNowhere;
}

/// The progress line after a header: without a terminal, which cannot come or
/// go during the pass, only a pending Ctrl-Break is acted on.
inline void RefreshProgress(bool shown, const CallTally& tally) {
  if (shown) {
    RefreshProgressLine(tally);
  } else {
    CheckBreak();
  }
}

/// HoldsErrorCorrection with its common answers read directly: a line that
/// starts with the text, and one too short to hold it.
bool HoldsErrorCorrectionInPlace(std::string_view line) {
  constexpr std::string_view kText = "Error Correction";
  if (line.size() < kText.size()) return false;
  return std::memcmp(line.data(), kText.data(), kText.size()) == 0 || HoldsErrorCorrection(line);
}

/// HoldsAnsi for a line in place with at least 16 readable bytes behind it. A
/// line of at most 16 characters, as the graphics lines are, is looked at in
/// one block, "ANSI" at every place at once.
bool HoldsAnsiInPlace(std::string_view line) {
#if defined(__SSE2__)
  if (line.size() <= 16) {
    if (line.size() < 4) return false;
    const auto is = [&line](std::size_t offset, char c) {
      return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + offset)),
                            _mm_set1_epi8(c));
    };
    const unsigned places = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
        _mm_and_si128(is(0, 'A'), is(1, 'N')), _mm_and_si128(is(2, 'S'), is(3, 'I')))));
    return (places & ((1u << (line.size() - 3)) - 1)) != 0;  // "ANSI" wholly in the line
  }
#endif
  return HoldsAnsi(line);
}

/// CountDetail for a detail line in place with at least 8 readable bytes behind
/// it, and its common case read directly: not the first call, two digits for the
/// hour after " at ", and after " on " the date of the call before. That date
/// was cut from a piece of eight characters with the century put in front of
/// the last two: the piece is compared with it as one word.
void CountDetailInPlace(std::string_view detail, const DetailMarks& marks, CallTally& tally) {
  const std::size_t hour_at = marks.at + 4, date_at = marks.on + 4;
  if (tally.FirstRecord || marks.at == kNowhere || marks.on == kNowhere ||
      hour_at + 2 > detail.size() || date_at + 8 > detail.size() || tally.LastDate.length != 10) {
    CountDetail(detail, marks, tally);
    return;
  }
  const unsigned tens = static_cast<unsigned char>(detail[hour_at]) - unsigned{'0'};
  const unsigned ones = static_cast<unsigned char>(detail[hour_at + 1]) - unsigned{'0'};
  const std::uint64_t piece = LoadWord64(detail.data() + date_at);
  std::uint64_t last = LoadWord64(tally.LastDate.chars);
  const std::uint64_t last_year = LoadWord64(tally.LastDate.chars + 2);
  // The first six characters of the date, and the two of its year in place of the century.
  last = (last & 0x0000FFFFFFFFFFFFu) | (last_year & 0xFFFF000000000000u);
  if (tens > 9 || ones > 9 || piece != last) {
    CountDetail(detail, marks, tally);
    return;
  }
  const unsigned hour = tens * 10 + ones;
  // An hour with no entry is left out of the hours; the rest of the call counts.
  if (hour < 24) AddOne(tally.HourCount[hour]);
  CountSpeeds(marks.speeds, tally);
}

/// Counts the record whose header begins at `header`, when all its lines that
/// are looked at lie whole before the limit; `next` is then where the lines
/// after them begin, and `hash` the first '#' behind the header. Nothing is
/// counted when they do not.
bool TallyRecordAt(const LineIndex& index, Place& place, std::size_t header, const NodeRule& rule,
                   bool shown, CallTally& tally, std::size_t& next, std::size_t& hash) {
  const char* data = place.data;
  std::size_t header_end, detail, detail_end, third, third_end, after;
  if (!EndOfLine(place, header, header_end, detail)) return false;
  // A detail line with leading blanks is left to the line-by-line pass, which strips them.
  if (!EndOfLine(place, detail, detail_end, third) || InBlankSet(data[detail])) return false;
  // A record line that holds a '#' may be a header, which would end the record.
  hash = NextIndexed(index, index.marks, header_end);
  const std::string_view detail_text(data + detail, detail_end - detail);
  if (hash < detail_end && HoldsCallerMark(detail_text)) return false;

  if (!rule.all_nodes && !HoldsNodeMarker(detail_text, rule.marker)) {
    // Another node's call: its lines after the detail are passed over.
    RefreshProgress(shown, tally);
    next = third;
    return true;
  }

  if (!EndOfLine(place, third, third_end, after)) return false;
  std::string_view ansi_line(data + third, third_end - third);
  if (hash < third_end && HoldsCallerMark(ansi_line)) return false;
  const bool error_correction = HoldsErrorCorrectionInPlace(ansi_line);
  if (error_correction) {
    const std::size_t fourth = after;
    std::size_t fourth_end;
    if (!EndOfLine(place, fourth, fourth_end, after)) return false;
    ansi_line = std::string_view(data + fourth, fourth_end - fourth);
    if (hash < fourth_end && HoldsCallerMark(ansi_line)) return false;
  }

  // Every line is read: the record counts.
  if (rule.all_nodes) {
    const std::int32_t caller =
        CallerNumberInPlace(std::string_view(data + header, header_end - header));
    if (tally.FirstRecord) tally.FirstCaller = caller;
    tally.LastCaller = caller;
  } else {
    AddOne(tally.LastCaller);
  }
  // The header line stands in front of the detail line: the bytes before it can be read.
  CountDetailInPlace(detail_text, ScanDetailInPlace(data + detail, detail_end - detail), tally);
  AddOneIf(tally.EcCount, error_correction);
  AddOneIf(tally.AnsiCount, HoldsAnsiInPlace(ansi_line));
  RefreshProgress(shown, tally);
  next = after;
  return true;
}

}  // namespace

bool TallyRecordsInPlace(TextReader& reader, LineIndex& index, const NodeRule& rule,
                         CallTally& tally) {
  const bool shown = ConsoleActive();
  for (;;) {
    if (index.data != reader.data || index.fill != reader.fills || reader.position < index.from ||
        reader.position + 2 * kReadAhead > index.to) {
      // Indexed anew from here: the bytes of a new fill, or those past the last index.
      BuildLineIndex(index, reader.data, reader.fills, reader.position, reader.end, '#');
      if (index.to - index.from <= kReadAhead) return true;
    }
    Place place{reader.data, index.to - kReadAhead,
                WalkIndex(index, index.returns, reader.position)};
    std::size_t next = 0, hash = 0;
    if (!TallyRecordAt(index, place, reader.position, rule, shown, tally, next, hash)) {
      // A record may run past the indexed bytes of a long text held in memory: it
      // is tried again in an index that starts with it, once the old one has
      // been used at least halfway. Each byte is thus indexed at most twice.
      if (index.to < reader.end && reader.position - index.from >= kLineIndexSpan / 2) {
        index.data = nullptr;
        continue;
      }
      return true;
    }
    // The first '#' behind the header lies behind the lines read, or one of them
    // would have been a header; past those of another node's lines it is sought again.
    if (hash < next) hash = NextIndexed(index, index.marks, next);
    const std::size_t header =
        hash < place.limit ? PlainHeaderAt(reader.data, next, hash) : kNowhere;
    reader.position = header != kNowhere ? header : next;
    if (header == kNowhere && !SkipLinesWithout(reader, kCallerMarkText, kCallerMarkAnchor)) {
      return false;
    }
  }
}
