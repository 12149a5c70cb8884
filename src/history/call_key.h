// What the history keeps of a counted call, read from the record the pass hands
// over: its calendar day, its time as written, its node and connect class, and the
// hash of the record's lines that, with them, makes the call's key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "calllog/call_origin.h"
#include "calllog/kept_record.h"
#include "util/calendar.h"

/// The text of a record's lines as the history compares them: each line the pass
/// read, a line feed after every line but the last. Line ends are not part of it,
/// so a record counts once whether its log ends lines in CR LF or in LF.
struct RecordText {
  char bytes[kMostRecordLines * 256];
  std::size_t length = 0;
};

/// The key and the columns of a counted call.
struct CallKey {
  char day[11] = {};  // YYYY-MM-DD, or empty when its date names no day of the calendar
  std::size_t day_length = 0;
  std::string_view time;  // the five characters after " at " (fewer at the line's end)
  std::int32_t caller = 0;
  std::int32_t node = kUnknownNode;
  ConnectClass connect;
  std::int64_t hash = 0;  // of the record's text
};

/// Joins the lines of `record` into `text`.
void JoinRecordText(const KeptRecord& record, RecordText& text);

/// The calendar day of a call whose date piece is `piece`: the day CallInWindow
/// takes it for (MM-DD-YY, two decimal digits each, a day of the calendar in the
/// century IsOfThisCentury gives); false for any other piece.
bool CallDayOf(std::string_view piece, CivilDay& day);

/// The key of the counted call `record`, whose text is `text`; `time` points into
/// the record.
CallKey KeyOfCall(const KeptRecord& record, const RecordText& text);
