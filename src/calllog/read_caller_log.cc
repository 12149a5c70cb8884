#include "calllog/read_caller_log.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "calllog/day_number.h"
#include "calllog/detail_scan.h"
#include "platform/console.h"
#include "platform/files.h"
#include "util/conversions.h"
#include "util/short_text.h"
#include "util/text_ops.h"

namespace {

/// Adds 1 to a counter; past 2147483647 it wraps to -2147483648.
void AddOne(std::int32_t& counter) {
  counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

/// A text to look for, and which of its characters is sought first: one that is
/// rare in caller logs, so that few places need a full comparison.
struct Pattern {
  std::string_view text;
  std::size_t anchor = 0;
};

constexpr Pattern kCallerMark = {"CALLER #", 7};  // '#'

/// Where the first occurrence of `pattern` in `line` at or after `from` begins,
/// or kNowhere.
std::size_t FindPattern(std::string_view line, const Pattern& pattern, std::size_t from = 0) {
  const std::size_t size = pattern.text.size();
  if (line.size() < size || from > line.size() - size) return kNowhere;
  const char* begin = line.data();
  const char* last = begin + (line.size() - size) + pattern.anchor;  // last possible anchor
  const char* probe = begin + from + pattern.anchor;
  const char sought = pattern.text[pattern.anchor];
  while (probe <= last) {
    const void* found = std::memchr(probe, sought, static_cast<std::size_t>(last - probe) + 1);
    if (found == nullptr) return kNowhere;
    const char* start = static_cast<const char*>(found) - pattern.anchor;
    if (std::memcmp(start, pattern.text.data(), size) == 0) {
      return static_cast<std::size_t>(start - begin);
    }
    probe = static_cast<const char*>(found) + 1;
  }
  return kNowhere;
}

/// True when `line` holds `text`, whose character at `anchor` is the one sought
/// first. The lines of a record mostly begin with what is looked for in them.
template <std::size_t N>
bool HoldsText(std::string_view line, const char (&text)[N], std::size_t anchor) {
  constexpr std::size_t size = N - 1;
  if (line.size() < size) return false;
  if (std::memcmp(line.data(), text, size) == 0) return true;
  // The front is looked at: the search goes on from the second place.
  return FindPattern(line, Pattern{std::string_view(text, size), anchor}, 1) != kNowhere;
}

/// True when `line` is a header: it holds "CALLER #", sought by its '#'.
bool HoldsCallerMark(std::string_view line) {
  return HoldsText(line, "CALLER #", kCallerMark.anchor);
}

/// True when `line` tells of an error-correcting connect.
bool HoldsErrorCorrection(std::string_view line) { return HoldsText(line, "Error Correction", 0); }

/// True when `line` tells of ANSI graphics, sought by its 'N'.
bool HoldsAnsi(std::string_view line) { return HoldsText(line, "ANSI", 1); }

/// True when `detail` holds `marker` at a place where no decimal digit follows it,
/// so that node 1 does not take the calls of nodes 10 to 19.
bool HoldsNodeMarker(std::string_view detail, const Pattern& marker) {
  std::size_t at = FindPattern(detail, marker);
  while (at != kNowhere) {
    std::size_t after = at + marker.text.size();
    if (after == detail.size() || !IsDecimalDigit(detail[after])) return true;
    at = FindPattern(detail, marker, at + 1);
  }
  return false;
}

/// The line without its leading blanks; most lines have none and cost one test.
std::string_view StripBlanks(std::string_view line) {
  return line.empty() || !InBlankSet(line.front()) ? line : StripLeadingView(line);
}

/// The caller number's text: the header from its ninth character on, after its
/// leading blanks.
std::string_view CallerNumberText(std::string_view header) {
  header = StripBlanks(header);
  return header.size() > 8 ? header.substr(8) : std::string_view();
}

/// Where the pass stands: the log, and a header met while a record's lines were
/// read, kept for the next record.
struct PassState {
  TextReader* reader;
  ShortText next_header;
  bool has_next_header = false;
  bool record_ended = false;  // the current record has no lines left
};

/// The next line of the current record: empty at the end of the log, and empty
/// for good once a line holding "CALLER #" has been met. That line is not part
/// of the record; it is kept as the next record's header.
std::string_view ReadRecordLine(PassState& state) {
  if (state.record_ended) return std::string_view();
  bool holds_mark = false;
  std::string_view line =
      ReadLineViewNoting(*state.reader, kCallerMark.text[kCallerMark.anchor], holds_mark);
  if (!holds_mark || !HoldsCallerMark(line)) return line;
  // The header must outlive later reads of the log, so it is kept in its own text.
  StoreText(state.next_header, line);
  state.has_next_header = true;
  state.record_ended = true;
  return std::string_view();
}

/// What follows a mark of four characters that first stands at `at`; without
/// one, the line from its fourth character on, as if the mark had stood at its front.
std::string_view AfterMark(std::string_view detail, std::size_t at) {
  std::size_t cut = at == kNowhere ? 3 : at + 4;
  return detail.substr(std::min(cut, detail.size()));
}

/// The hour: the first two characters of `piece`, as a number.
std::int32_t CutCallHour(std::string_view piece) {
  if (piece.size() >= 2 && IsDecimalDigit(piece[0]) && IsDecimalDigit(piece[1])) {
    return (piece[0] - '0') * 10 + (piece[1] - '0');
  }
  return ParseInteger(CopyView(piece, 1, 2)).value;
}

/// The caller number: spaces and up to nine digits, the common form, are read
/// here; every other text is left to ParseInteger.
std::int32_t ParseCallerNumber(std::string_view number) {
  std::size_t i = 0;
  while (i < number.size() && number[i] == ' ') ++i;
  const std::size_t digits = number.size() - i;
  if (digits == 0 || digits > 9) return ParseInteger(number).value;
  std::int32_t value = 0;
  for (; i < number.size(); ++i) {
    if (!IsDecimalDigit(number[i])) return ParseInteger(number).value;
    value = value * 10 + (number[i] - '0');
  }
  return value;
}

/// A date text of at most ten characters.
struct CallDate {
  char chars[10];
  std::size_t length = 0;
  std::string_view View() const { return std::string_view(chars, length); }
};

/// The date text: the first eight characters of `piece` with the century put in
/// front of the seventh (or after a shorter piece). Years 00 to 68 are of this
/// century, every other piece of the last.
CallDate CutCallDate(std::string_view piece) {
  piece = piece.substr(0, std::min<std::size_t>(8, piece.size()));
  const bool this_century = piece.size() >= 8 && IsDecimalDigit(piece[6]) &&
                            IsDecimalDigit(piece[7]) &&
                            (piece[6] - '0') * 10 + (piece[7] - '0') <= 68;
  CallDate date;
  const std::size_t head = std::min<std::size_t>(6, piece.size());
  // A piece may be empty and have no characters at all to copy.
  std::copy(piece.begin(), piece.begin() + head, date.chars);
  date.chars[head] = this_century ? '2' : '1';
  date.chars[head + 1] = this_century ? '0' : '9';
  std::copy(piece.begin() + head, piece.end(), date.chars + head + 2);
  date.length = piece.size() + 2;
  return date;
}

/// Counts one call from its stripped detail line, then reads the record's third
/// line and, after an error-correcting connect, its fourth.
void CountCall(PassState& state, std::string_view detail, CallTally& tally) {
  const DetailMarks marks = ScanDetail(detail);
  std::int32_t hour = CutCallHour(AfterMark(detail, marks.at));
  // An hour with no entry is left out of the hours; the rest of the call counts.
  if (hour >= 0 && hour < 24) AddOne(tally.HourCount[hour]);

  const CallDate date = CutCallDate(AfterMark(detail, marks.on));
  if (tally.FirstRecord) {
    StoreText(tally.FirstDate, date.View());
    tally.FirstDay = DayNumber(date.View());
    StoreText(tally.LastDate, date.View());
    tally.LastDay = tally.FirstDay;
  } else if (!TextEquals(tally.LastDate, date.View())) {
    // Most calls share the date of the call before; its day number stands.
    StoreText(tally.LastDate, date.View());
    tally.LastDay = DayNumber(date.View());
  }

  for (unsigned speeds = marks.speeds; speeds != 0; speeds &= speeds - 1) {
    AddOne(tally.SpeedCount[__builtin_ctz(speeds)]);
  }
  tally.FirstRecord = false;

  // The detail line is not looked at again: the next read may overwrite it.
  std::string_view ansi_line = ReadRecordLine(state);
  if (HoldsErrorCorrection(ansi_line)) {
    AddOne(tally.EcCount);
    ansi_line = ReadRecordLine(state);
  }
  if (HoldsAnsi(ansi_line)) AddOne(tally.AnsiCount);
}

/// Rewrites the progress line in one write. Without a terminal nothing is
/// formatted; only a pending Ctrl-Break is acted on.
void RefreshProgressLine(const CallTally& tally) {
  if (!ConsoleActive()) {
    CheckBreak();
    return;
  }
  ShortText line = MakeText("Processing Call # ");
  JoinText(line, TextView(FormatInteger(tally.LastCaller, 0)));
  JoinText(line, " on ");
  JoinText(line, TextView(tally.LastDate));
  ConsoleRewriteRow(TextView(line));
}

}  // namespace

void TallyCallerLog(TextReader& reader, const RunSettings& settings, CallTally& tally) {
  ShortText node_marker = MakeText("Node ");
  JoinText(node_marker, TextView(settings.NodeText));

  PassState state;
  state.reader = &reader;
  for (;;) {
    std::string_view header;
    if (state.has_next_header) {
      header = TextView(state.next_header);
      state.has_next_header = false;
    } else {
      if (AtEndOfText(reader)) break;
      // Lines between records are passed over in bulk; only a '#' is looked at.
      const bool at_header = SkipLinesWithout(reader, kCallerMark.text, kCallerMark.anchor);
      header = ReadLineView(reader);
      if (!at_header && !HoldsCallerMark(header)) continue;
    }
    state.record_ended = false;

    // The header is used up before the record's next line is read.
    if (settings.AllNodes) {
      std::int32_t caller = ParseCallerNumber(CallerNumberText(header));
      if (tally.FirstRecord) tally.FirstCaller = caller;
      tally.LastCaller = caller;
      CountCall(state, StripBlanks(ReadRecordLine(state)), tally);
    } else {
      std::string_view detail = StripBlanks(ReadRecordLine(state));
      if (HoldsNodeMarker(detail, {TextView(node_marker), 0})) {
        AddOne(tally.LastCaller);
        CountCall(state, detail, tally);
      }
    }
    RefreshProgressLine(tally);
  }
}

void ReadCallerLog(TextReader& reader, const RunSettings& settings, CallTally& tally) {
  TallyCallerLog(reader, settings, tally);
  if (reader.file.descriptor >= 0) CloseFile(reader.file, reader.path);
  ConsoleWrite("\r\n");
}
