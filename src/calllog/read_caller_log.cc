#include "calllog/read_caller_log.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "calllog/day_number.h"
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

constexpr std::size_t kNowhere = std::string_view::npos;

/// A text to look for, and which of its characters is sought first: one that is
/// rare in caller logs, so that few places need a full comparison.
struct Pattern {
  std::string_view text;
  std::size_t anchor = 0;
};

constexpr Pattern kCallerMark = {"CALLER #", 7};  // '#'
constexpr Pattern kAtMark = {" at ", 2};          // 't'
constexpr Pattern kOnMark = {" on ", 2};          // 'n'
constexpr Pattern kErrorCorrection = {"Error Correction"};
constexpr Pattern kAnsi = {"ANSI"};
constexpr Pattern kLocalToken = {"LOCAL"};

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

bool Holds(std::string_view line, const Pattern& pattern) {
  return FindPattern(line, pattern) != kNowhere;
}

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

/// The SpeedCount entries whose tokens ("LOCAL", "300", "1200", "2400", "4800",
/// "9600", "14400", "16800") the detail line holds, one bit per entry. Every
/// number token ends in "00", so only the places of "00" are looked at, and the
/// characters in front of each tell which tokens end there.
unsigned FindSpeedTokens(std::string_view detail) {
  unsigned found = Holds(detail, kLocalToken) ? 1u << kLocal : 0u;
  const char* begin = detail.data();
  const char* end = begin + detail.size();
  const char* probe = begin;
  while (end - probe >= 2) {
    const void* zero = std::memchr(probe, '0', static_cast<std::size_t>(end - probe) - 1);
    if (zero == nullptr) break;
    const char* pair = static_cast<const char*>(zero);
    probe = pair + 1;
    if (pair[1] != '0') continue;
    const std::size_t lead = static_cast<std::size_t>(pair - begin);
    if (lead >= 1 && pair[-1] == '3') found |= 1u << k300;
    if (lead >= 2) {
      std::string_view two(pair - 2, 2);
      if (two == "12") found |= 1u << k1200;
      if (two == "24") found |= 1u << k2400;
      if (two == "48") found |= 1u << k4800;
      if (two == "96") found |= 1u << k9600;
    }
    if (lead >= 3) {
      std::string_view three(pair - 3, 3);
      if (three == "144") found |= 1u << k14400;
      if (three == "168") found |= 1u << k16800;
    }
  }
  return found;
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
  std::string_view line = ReadLineView(*state.reader);
  if (!Holds(line, kCallerMark)) return line;
  // The header must outlive later reads of the log, so it is kept in its own text.
  StoreText(state.next_header, line);
  state.has_next_header = true;
  state.record_ended = true;
  return std::string_view();
}

/// What follows the first occurrence of `mark`; without one, the line from its
/// fourth character on, as if the mark had stood at its front.
std::string_view AfterMark(std::string_view detail, const Pattern& mark) {
  std::size_t at = FindPattern(detail, mark);
  std::size_t cut = at == kNowhere ? mark.text.size() - 1 : at + mark.text.size();
  return detail.substr(std::min(cut, detail.size()));
}

/// The date text of a stripped detail line: the eight characters after " on "
/// with the century put in front of the seventh (or after a shorter piece).
/// Years 00 to 68 are of this century, every other piece of the last.
ShortText CutCallDate(std::string_view detail) {
  std::string_view piece = CopyView(AfterMark(detail, kOnMark), 1, 8);
  bool this_century = piece.size() >= 8 && IsDecimalDigit(piece[6]) && IsDecimalDigit(piece[7]) &&
                      (piece[6] - '0') * 10 + (piece[7] - '0') <= 68;
  ShortText date;
  StoreText(date, piece.substr(0, 6));
  JoinText(date, this_century ? "20" : "19");
  JoinText(date, piece.substr(std::min<std::size_t>(6, piece.size())));
  return date;
}

/// The hour of a stripped detail line: the two characters after " at ".
std::int32_t CutCallHour(std::string_view detail) {
  return ParseInteger(CopyView(AfterMark(detail, kAtMark), 1, 2)).value;
}

/// Counts one call from its stripped detail line, then reads the record's third
/// line and, after an error-correcting connect, its fourth.
void CountCall(PassState& state, std::string_view detail, CallTally& tally) {
  std::int32_t hour = CutCallHour(detail);
  // An hour with no entry is left out of the hours; the rest of the call counts.
  if (hour >= 0 && hour < 24) AddOne(tally.HourCount[hour]);

  ShortText date = CutCallDate(detail);
  if (tally.FirstRecord) {
    StoreText(tally.FirstDate, TextView(date));
    tally.FirstDay = DayNumber(TextView(date));
    StoreText(tally.LastDate, TextView(date));
    tally.LastDay = tally.FirstDay;
  } else if (!TextEquals(tally.LastDate, TextView(date))) {
    // Most calls share the date of the call before; its day number stands.
    StoreText(tally.LastDate, TextView(date));
    tally.LastDay = DayNumber(TextView(date));
  }

  unsigned speeds = FindSpeedTokens(detail);
  for (int speed = 0; speed < kSpeedCount; ++speed) {
    if (speeds & (1u << speed)) AddOne(tally.SpeedCount[speed]);
  }
  tally.FirstRecord = false;

  // The detail line is not looked at again: the next read may overwrite it.
  std::string_view ansi_line = ReadRecordLine(state);
  if (Holds(ansi_line, kErrorCorrection)) {
    AddOne(tally.EcCount);
    ansi_line = ReadRecordLine(state);
  }
  if (Holds(ansi_line, kAnsi)) AddOne(tally.AnsiCount);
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
      SkipLinesWithout(reader, kCallerMark.text, kCallerMark.anchor);
      header = ReadLineView(reader);
      if (!Holds(header, kCallerMark)) continue;
    }
    state.record_ended = false;

    // The header is used up before the record's next line is read.
    if (settings.AllNodes) {
      std::string_view number = CopyView(StripLeadingView(header), 9, kShortTextCapacity);
      std::int32_t caller = ParseInteger(number).value;
      if (tally.FirstRecord) tally.FirstCaller = caller;
      tally.LastCaller = caller;
      CountCall(state, StripLeadingView(ReadRecordLine(state)), tally);
    } else {
      std::string_view detail = StripLeadingView(ReadRecordLine(state));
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
