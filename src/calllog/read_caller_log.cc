#include "calllog/read_caller_log.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "calllog/calendar_tally.h"
#include "calllog/call_lines.h"
#include "calllog/call_window.h"
#include "calllog/day_number.h"
#include "calllog/record_rules.h"
#include "calllog/scan/detail_scan.h"
#include "calllog/scan/header_search.h"
#include "platform/console.h"
#include "util/calendar.h"
#include "util/number_formatting.h"
#include "util/short_text.h"

namespace {

// The indexes of the caller log's buffer, which a pass keeps for as long as the
// log is read (a pass reads one log at a time).
HeaderIndex caller_log_index;

/// Where the pass stands in the caller log.
struct Pass {
  TextReader& log;
  CallTally& tally;
  bool all_nodes;
  std::string_view node_marker;  // "Node " and the node text
  bool shown;                    // the progress line is on a terminal, for the whole pass
  const CallWindow& window;
  CalendarTally* calendar;  // null: the calendar is not gathered
  RecordKeeper* keeper;     // null without one: nothing is copied
  // The scan of a pass that gathers the calendar, which tells the node of each call.
  DetailAndNodeScan scan_and_node = calendar != nullptr ? DetailAndNodeScanInUse() : nullptr;
  // With a window, the date decides before the speed tokens are looked for: the
  // speeds of a call outside it are not found, unless the calendar is gathered,
  // which counts the calls outside the window too.
  bool date_first = window.limited && calendar == nullptr;
  // A header met among a record's lines, which is the next record's: the record
  // has no lines left then. Nothing is read after it until that record's detail
  // line, whose read keeps it, so it stays valid until the record has used it up.
  std::string_view next_header{};
  bool has_next_header = false;
  bool record_ended = false;
  // The date piece of the latest counted call. LastDate is made of it only when
  // it is shown, and at the end.
  char last_piece[kDatePieceSize] = {};
  std::size_t last_piece_length = 0;
  bool counted = false;
};

/// What a line read for the current record, `line`, is to it: the line itself, or
/// an empty line where it lies (so that the bytes around it can be read) when it
/// holds "CALLER #" (`may_hold` false: it cannot). That line is not part of the
/// record; it is kept as the next record's header, and the record has no lines left.
[[gnu::always_inline]] inline std::string_view TakeRecordLine(Pass& pass, std::string_view line,
                                                              bool may_hold) {
  if (!may_hold || !HoldsCallerMark(line)) return line;
  pass.next_header = line;
  pass.has_next_header = true;
  pass.record_ended = true;
  return std::string_view(line.data(), 0);
}

/// The next line of the current record: empty at the end of the log, and empty
/// for good once a line holding "CALLER #" has been met (TakeRecordLine).
[[gnu::always_inline]] inline std::string_view ReadRecordLine(Pass& pass) {
  // An empty line that lies in the buffer, as every line the reader hands out,
  // so that the bytes around it can be read.
  if (pass.record_ended) return EmptyLineHere(pass.log);
  bool may_hold;
  const std::string_view line = ReadMarkedLine(pass.log, caller_log_index.pairs, may_hold);
  return TakeRecordLine(pass, line, may_hold);
}

/// Copies a line the record was read with for the keeper, in a pass that keeps
/// its records; a pass without a keeper is built without any of it.
template <bool kKeeps>
[[gnu::always_inline]] inline void KeepLine(Pass& pass, std::string_view line) {
  if constexpr (kKeeps) {
    KeptRecord& record = pass.keeper->record;
    if (record.line_count < kMostRecordLines) StoreText(record.lines[record.line_count++], line);
  }
}

/// Takes the day of `piece`, a counted call's date piece, as the first dated one
/// when it is a calendar day.
void NoteFirstDatedDay(CallTally& tally, std::string_view piece) {
  tally.FirstDated = ParseReportDate(TextView(CutCallDate(piece)), tally.FirstDatedDay);
}

/// Counts one call from its stripped detail line, then reads the record's third
/// line and, after an error-correcting connect, its fourth; nothing is counted
/// or read for a call outside the window. With every node (kAllNodes)
/// the callers are those of the headers: a call's is read from its `header`,
/// only for a call that counts and before the next read may move the header; a
/// count of one node numbers its calls. A pass that gathers the
/// calendar (kCalendar) counts it there too, the node of the call read from its
/// line when the pass counts every node (kAllNodes).
template <bool kKeeps, bool kCalendar, bool kAllNodes>
[[gnu::always_inline]] inline void CountCall(Pass& pass, std::string_view header,
                                             std::string_view detail) {
  CallTally& tally = pass.tally;
  bool inside = true;
  // The calendar's node of the call: where the first "Node " stands, told by the scan.
  std::size_t node_word = kNowhere;
  const DetailMarks marks = kCalendar && kAllNodes
                                ? pass.scan_and_node(detail.data(), detail.size(), &node_word)
                            : pass.date_first ? ScanDetailInWindow(detail, pass.window, inside)
                                              : ScanDetail(detail);
  const std::string_view after_on = AfterMark(detail, marks.on);
  if (!pass.date_first) inside = CallInWindow(pass.window, after_on);
  if (!inside) {
    if constexpr (kCalendar) {
      CountCallOutsideWindow(*pass.calendar, after_on, marks.on != kNowhere,
                             AfterMark(detail, marks.at), marks.speeds);
    }
    return;
  }
  if constexpr (kAllNodes) {
    const std::int32_t caller = kKeeps ? pass.keeper->record.caller : CallerNumberOf(header);
    if (tally.FirstRecord) tally.FirstCaller = caller;
    tally.LastCaller = caller;
  } else {
    AddOne(tally.LastCaller);
  }
  const std::int32_t hour = CutCallHour(AfterMark(detail, marks.at));
  if constexpr (kCalendar) {
    CalendarTally& calendar = *pass.calendar;
    CountCalendarCallOfNode(
        calendar, after_on, marks.on != kNowhere, hour,
        kAllNodes ? SlotOfNode(NodeOfCountedCallAt(detail, node_word)) : calendar.node_slot);
  }
  if constexpr (kKeeps) {
    KeptRecord& record = pass.keeper->record;
    record.counted = true;
    record.hour = hour;
    record.speeds = marks.speeds;
    StoreText(record.date_piece, FirstChars(after_on, kDatePieceSize));
  }
  // An hour with no entry is left out of the hours; the rest of the call counts.
  if (hour >= 0 && hour < 24) AddOne(tally.HourCount[hour]);
  const std::string_view piece = FirstChars(after_on, kDatePieceSize);
  // The line can be read well past its end: the piece is copied whole, and its length kept.
  std::memcpy(pass.last_piece, piece.data(), sizeof pass.last_piece);
  pass.last_piece_length = piece.size();
  pass.counted = true;
  AddOne(tally.CountedCalls);
  if (tally.FirstRecord) tally.FirstDate = CutCallDate(piece);
  if (!tally.FirstDated) [[unlikely]]
    NoteFirstDatedDay(tally, piece);
  for (unsigned speeds = marks.speeds; speeds != 0; speeds &= speeds - 1) {
    AddOne(tally.SpeedCount[std::countr_zero(speeds)]);
  }
  tally.FirstRecord = false;

  // The detail line is not looked at again: the next read may move it.
  std::string_view ansi_line = ReadRecordLine(pass);
  KeepLine<kKeeps>(pass, ansi_line);
  const bool error_correction = HoldsErrorCorrection(ansi_line);
  if (error_correction) {
    AddOne(tally.EcCount);
    ansi_line = ReadRecordLine(pass);
    KeepLine<kKeeps>(pass, ansi_line);
  }
  const bool ansi = HoldsAnsi(ansi_line);
  AddOneWhen(tally.AnsiCount, ansi);
  if constexpr (kKeeps) {
    pass.keeper->record.error_correction = error_correction;
    pass.keeper->record.ansi = ansi;
  }
}

/// Starts the kept record with what its header says before the line after the
/// detail line is read, which may move it: where it starts, its caller number
/// (of every record, counted or not) and the header itself.
void StartRecord(KeptRecord& kept, std::string_view header, std::uint64_t start) {
  kept.start = start;
  kept.caller = CallerNumberOf(header);
  kept.counted = false;
  kept.line_count = 1;
  StoreText(kept.lines[0], header);
}

/// Rewrites the progress line in one write. Without a terminal nothing is
/// formatted; only a pending Ctrl-Break is acted on.
void RefreshProgress(Pass& pass) {
  if (!pass.shown) {
    CheckBreak();
    return;
  }
  CallTally& tally = pass.tally;
  if (pass.counted)
    tally.LastDate = CutCallDate(std::string_view(pass.last_piece, pass.last_piece_length));
  ShortText line = MakeText("Processing Call # ");
  JoinText(line, TextView(FormatInteger(tally.LastCaller, 0)));
  JoinText(line, " on ");
  JoinText(line, TextView(tally.LastDate));
  ConsoleRewriteRow(TextView(line));
}

/// The records of the log, one after the other, to its end. A record's header and
/// detail line are read, then both are looked at (the reader keeps the header
/// valid across the detail line's read), then the lines after the detail line
/// are read and looked at one by one, as each next read may move them.
template <bool kKeeps, bool kCalendar>
void ReadRecords(Pass& pass) {
  const bool all_nodes = pass.all_nodes;
  for (;;) {
    // The header met among the last record's lines, or else the next one found;
    // lines between records are passed over in bulk, up to the end of the log.
    std::string_view header;
    if (!pass.has_next_header) {
      const bool at_header = SkipToHeader(pass.log, caller_log_index);
      if (!at_header && AtEndOfText(pass.log)) break;
      header = ReadLineView(pass.log);
      if (!at_header && !HoldsCallerMark(header)) continue;
    } else {
      header = pass.next_header;
      pass.has_next_header = false;
    }
    const std::uint64_t start = kKeeps ? TextOffsetOf(pass.log, header) : kUnplaced;
    bool may_hold;
    const std::string_view line =
        ReadMarkedLineKeeping(pass.log, caller_log_index.pairs, may_hold, header);

    // The detail line; then the lines after it that the count reads.
    pass.record_ended = false;
    const std::string_view taken = TakeRecordLine(pass, line, may_hold);
    if constexpr (kKeeps) StartRecord(pass.keeper->record, header, start);
    const std::string_view detail = StripBlanks(taken);
    KeepLine<kKeeps>(pass, detail);
    if (all_nodes) {
      CountCall<kKeeps, kCalendar, true>(pass, header, detail);
    } else if (HoldsNodeMarker(detail, pass.node_marker)) {
      CountCall<kKeeps, kCalendar, false>(pass, header, detail);
    }
    if constexpr (kKeeps) pass.keeper->keep(pass.keeper->context, pass.keeper->record);
    RefreshProgress(pass);
  }
}

/// ReadRecords for a pass that gathers the calendar, out of the line of a pass
/// that does not, which is then built as it was without the calendar.
template <bool kKeeps>
[[gnu::noinline]] void ReadRecordsForCalendar(Pass& pass) {
  ReadRecords<kKeeps, true>(pass);
}

}  // namespace

void ReadCallerLog(TextReader& log, const RunSettings& settings, CallTally& tally,
                   const CallWindow& window, CalendarTally* calendar, RecordKeeper* keeper) {
  ShortText node_marker = MakeText(kNodeWord);
  JoinText(node_marker, TextView(settings.NodeText));
  Pass pass{log,      tally, settings.AllNodes, TextView(node_marker), ConsoleActive(), window,
            calendar, keeper};
  StartHeaderSearch(log, caller_log_index);

  // A pass without the calendar is built without any of it; one with it has the
  // calendar's counting in its own line.
  if (keeper != nullptr) {
    if (calendar != nullptr) {
      ReadRecordsForCalendar<true>(pass);
    } else {
      ReadRecords<true, false>(pass);
    }
  } else if (calendar != nullptr) {
    ReadRecordsForCalendar<false>(pass);
  } else {
    ReadRecords<false, false>(pass);
  }

  // The latest date, and both day numbers, are worked out once, from the dates
  // of the first and the last counted call.
  if (pass.counted) {
    tally.LastDate = CutCallDate(std::string_view(pass.last_piece, pass.last_piece_length));
    tally.FirstDay = DayNumber(TextView(tally.FirstDate));
    tally.LastDay = DayNumber(TextView(tally.LastDate));
  }
  CloseText(log);
}
