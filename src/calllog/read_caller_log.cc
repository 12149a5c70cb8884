#include "calllog/read_caller_log.h"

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

constexpr std::string_view kCallerMark = "CALLER #";

/// The connect-speed tokens, in SpeedCount order.
constexpr std::string_view kSpeedTokens[kSpeedCount] = {"LOCAL", "300",  "1200",  "2400",
                                                        "4800",  "9600", "14400", "16800"};

/// Adds 1 to a counter; past 2147483647 it wraps to -2147483648.
void AddOne(std::int32_t& counter) {
  counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool Holds(std::string_view line, std::string_view pattern) {
  return line.find(pattern) != std::string_view::npos;
}

/// True when `line` holds "CALLER #". Almost every line of a log is looked at
/// here, so the rare '#' is sought first and only then the text in front of it.
bool HoldsCallerMark(std::string_view line) {
  constexpr std::size_t kLead = kCallerMark.size() - 1;  // "CALLER " in front of the '#'
  if (line.size() < kCallerMark.size()) return false;
  const char* end = line.data() + line.size();
  const char* from = line.data() + kLead;
  while (from < end) {
    const void* found = std::memchr(from, '#', static_cast<std::size_t>(end - from));
    if (found == nullptr) return false;
    const char* hash = static_cast<const char*>(found);
    if (std::memcmp(hash - kLead, kCallerMark.data(), kLead) == 0) return true;
    from = hash + 1;
  }
  return false;
}

/// True when `detail` holds `marker` at a place where no decimal digit follows it,
/// so that node 1 does not take the calls of nodes 10 to 19.
bool HoldsNodeMarker(std::string_view detail, std::string_view marker) {
  std::size_t at = detail.find(marker);
  while (at != std::string_view::npos) {
    std::size_t after = at + marker.size();
    if (after == detail.size() || !IsDecimalDigit(detail[after])) return true;
    at = detail.find(marker, at + 1);
  }
  return false;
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
  if (!HoldsCallerMark(line)) return line;
  // The header must outlive later reads of the log, so it is kept in its own text.
  StoreText(state.next_header, line);
  state.has_next_header = true;
  state.record_ended = true;
  return std::string_view();
}

/// The date text of a stripped detail line: the eight characters after " on "
/// with the century put in front of the seventh. Years 00 to 68 are of this
/// century, every other piece of the last.
ShortText CutCallDate(std::string_view detail) {
  std::int16_t on = FindText(" on ", detail);
  std::string_view piece = CopyView(detail, static_cast<std::int16_t>(on + 4), 8);
  bool this_century = piece.size() >= 8 && IsDecimalDigit(piece[6]) && IsDecimalDigit(piece[7]) &&
                      (piece[6] - '0') * 10 + (piece[7] - '0') <= 68;
  ShortText date = MakeText(piece);
  InsertText(this_century ? "20" : "19", date, 7);
  return date;
}

/// The hour of a stripped detail line: the two characters after " at ".
std::int32_t CutCallHour(std::string_view detail) {
  std::int16_t at = FindText(" at ", detail);
  return ParseInteger(CopyView(detail, static_cast<std::int16_t>(at + 4), 2)).value;
}

/// Counts one call from its stripped detail line, then reads the record's third
/// line and, after an error-correcting connect, its fourth.
void CountCall(PassState& state, std::string_view detail, CallTally& tally) {
  std::int32_t hour = CutCallHour(detail);
  // An hour with no entry is left out of the hours; the rest of the call counts.
  if (hour >= 0 && hour < 24) AddOne(tally.HourCount[hour]);

  ShortText date = CutCallDate(detail);
  double day = DayNumber(TextView(date));
  if (tally.FirstRecord) {
    tally.FirstDate = date;
    tally.FirstDay = day;
  }
  tally.LastDate = date;
  tally.LastDay = day;

  for (int speed = 0; speed < kSpeedCount; ++speed) {
    if (Holds(detail, kSpeedTokens[speed])) AddOne(tally.SpeedCount[speed]);
  }
  tally.FirstRecord = false;

  // The detail line is not looked at again: the next read may overwrite it.
  std::string_view ansi_line = ReadRecordLine(state);
  if (Holds(ansi_line, "Error Correction")) {
    AddOne(tally.EcCount);
    ansi_line = ReadRecordLine(state);
  }
  if (Holds(ansi_line, "ANSI")) AddOne(tally.AnsiCount);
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
      header = ReadLineView(reader);
      if (!HoldsCallerMark(header)) continue;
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
      if (HoldsNodeMarker(detail, TextView(node_marker))) {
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
