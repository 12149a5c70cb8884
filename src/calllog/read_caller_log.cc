#include "calllog/read_caller_log.h"

#include <cstdint>
#include <string_view>

#include "calllog/call_lines.h"
#include "calllog/detail_scan.h"
#include "calllog/records_in_place.h"
#include "platform/console.h"
#include "platform/files.h"
#include "util/short_text.h"

namespace {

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
      ReadLineViewNoting(*state.reader, kCallerMarkText[kCallerMarkAnchor], holds_mark);
  if (!holds_mark || !HoldsCallerMark(line)) return line;
  // The header must outlive later reads of the log, so it is kept in its own text.
  StoreText(state.next_header, line);
  state.has_next_header = true;
  state.record_ended = true;
  return std::string_view();
}

/// Counts one call from its stripped detail line, then reads the record's third
/// line and, after an error-correcting connect, its fourth.
void CountCall(PassState& state, std::string_view detail, CallTally& tally) {
  CountDetail(detail, ScanDetail(detail), tally);
  // The detail line is not looked at again: the next read may overwrite it.
  std::string_view ansi_line = ReadRecordLine(state);
  if (HoldsErrorCorrection(ansi_line)) {
    AddOne(tally.EcCount);
    ansi_line = ReadRecordLine(state);
  }
  if (HoldsAnsi(ansi_line)) AddOne(tally.AnsiCount);
}

}  // namespace

void TallyCallerLog(TextReader& reader, const RunSettings& settings, CallTally& tally) {
  ShortText node_marker = MakeText("Node ");
  JoinText(node_marker, TextView(settings.NodeText));
  const NodeRule rule{settings.AllNodes, TextView(node_marker)};

  // The line ends and '#'s of each buffer fill, for the records read in place.
  static LineIndex index;
  IndexEachFill(reader, index, kCallerMarkText[kCallerMarkAnchor]);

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
      bool at_header = SkipLinesWithout(reader, kCallerMarkText, kCallerMarkAnchor);
      // Records that lie whole in the buffer are counted where they lie; the
      // rest, line by line below.
      if (at_header) at_header = TallyRecordsInPlace(reader, index, rule, tally);
      header = ReadLineView(reader);
      if (!at_header && !HoldsCallerMark(header)) continue;
    }
    state.record_ended = false;

    // The header is used up before the record's next line is read.
    if (settings.AllNodes) {
      std::int32_t caller = CallerNumberOf(header);
      if (tally.FirstRecord) tally.FirstCaller = caller;
      tally.LastCaller = caller;
      CountCall(state, StripBlanks(ReadRecordLine(state)), tally);
    } else {
      std::string_view detail = StripBlanks(ReadRecordLine(state));
      if (HoldsNodeMarker(detail, rule.marker)) {
        AddOne(tally.LastCaller);
        CountCall(state, detail, tally);
      }
    }
    RefreshProgressLine(tally);
  }
  reader.index = nullptr;
}

void ReadCallerLog(TextReader& reader, const RunSettings& settings, CallTally& tally) {
  TallyCallerLog(reader, settings, tally);
  if (reader.file.descriptor >= 0) CloseFile(reader.file, reader.path);
  ConsoleWrite("\r\n");
}
