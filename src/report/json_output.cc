// The JSON object: one field a line, in the order the manual lists them.
#include "report/json_output.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "util/number_formatting.h"

namespace {

// Starts with the comma that ends the field before, so a field must already stand in the object.
// The key is written as it is, without escaping.
void AddField(OutputText& out, std::string_view key) {
  AddBytes(out, ",\n  \"");
  AddBytes(out, key);
  AddBytes(out, "\": ");
}

void AddDayOrNull(OutputText& out, bool known, CivilDay day) {
  char iso[11] = "";
  if (known) FormatIsoDate(day, iso);
  AddJsonDate(out, known, iso);
}

/// The key of an object's entry, the object opened when it is the `first`.
void AddKey(OutputText& out, bool& first, std::string_view key) {
  // The opening brace comes only with the first entry, so a caller whose `first` is still true at
  // the end has to write both braces itself.
  AddBytes(out, first ? "{\"" : ", \"");
  first = false;
  AddBytes(out, key);
  AddBytes(out, "\": ");
}

/// One key and count of an object whose first entry `first` says.
void AddEntry(OutputText& out, bool& first, std::string_view key, std::int64_t count) {
  AddKey(out, first, key);
  AddNumber(out, count);
}

/// The speed counts, keyed as the rules name them.
void AddSpeeds(OutputText& out, const std::int32_t (&speeds)[kSpeedCount]) {
  bool first = true;
  for (int speed = 0; speed < kSpeedCount; ++speed) {
    AddEntry(out, first, kSpeedRules[speed].key, speeds[speed]);
  }
  AddBytes(out, "}");
}

/// Calls per connect class, busiest first; "local" for local calls, and "other"
/// and "unknown" last, each only when it has calls.
void AddConnects(OutputText& out, const CalendarTally& calendar, const ConnectCounts& counts) {
  // The whole tally and the previous window both come through here, each with its own counts but
  // with the class texts of the one calendar.
  ConnectOrder order;
  OrderConnects(calendar, counts, order);
  bool first = true;
  for (int i = 0; i < order.size; ++i) {
    const int slot = order.slots[i];
    const std::string_view text = TextView(calendar.ConnectText[slot]);
    // The token of the local rule is swapped for the key that the speeds use, so both objects name
    // it alike.
    AddEntry(out, first, text == kSpeedRules[kLocal].token ? kSpeedRules[kLocal].key : text,
             counts.calls[slot]);
  }
  if (counts.calls[kOtherConnect] != 0) AddEntry(out, first, "other", counts.calls[kOtherConnect]);
  if (counts.calls[kUnknownConnect] != 0) {
    AddEntry(out, first, "unknown", counts.calls[kUnknownConnect]);
  }
  // With `first` still true no brace was opened, so the empty object is written whole.
  AddBytes(out, first ? "{}" : "}");
}

void AddNodeFigures(OutputText& out, bool& first, std::string_view key, const NodeFigures& node) {
  // A slot without calls leaves `first` alone, so the next one that has calls opens the object.
  if (node.calls == 0) return;
  AddKey(out, first, key);
  AddBytes(out, "{\"calls\": ");
  AddNumber(out, node.calls);
  AddBytes(out, ", \"hours\": ");
  AddJsonCounts(out, node.hours, 24);
  AddBytes(out, "}");
}

/// The fields of the calendar tally, after those of the report's tally.
void AddCalendarFields(OutputText& out, const CalendarTally& calendar) {
  // One pair a day, written without blanks: a century of days is 36525 of them.
  AddField(out, "daily");
  AddBytes(out, "[");
  // Each day in one piece, ,["CCYY-MM-DD",N], its date the day after the one before.
  char day[32] = ",[\"";
  YearMonthDay date = DateOfCivilDay(CivilDayOfIndex(calendar.FirstIndex));
  // A negative FirstIndex skips the loop and leaves an empty array.
  for (std::int32_t index = calendar.FirstIndex; index >= 0 && index <= calendar.LastIndex;
       ++index) {
    // The ten characters of the date fill places 3 to 12, so the quote goes to 13, the comma to 14
    // and the count starts at 15.
    FormatIsoDateOf(date, day + 3);
    day[13] = '"';
    day[14] = ',';
    // The last byte of the buffer is held back from the digits so that the closing bracket has
    // room.
    char* end = std::to_chars(day + 15, day + sizeof day - 1, calendar.DayCount[index]).ptr;
    *end++ = ']';
    // Used as an offset of 0 or 1: the first pair is written without its leading comma, as
    // ["1994-01-01",3], the later ones with it.
    const bool first_day = index == calendar.FirstIndex;
    AddBytes(out,
             std::string_view(day + first_day, static_cast<std::size_t>(end - day) - first_day));
    date = NextDate(date);
  }
  AddBytes(out, "]");
  AddField(out, "undated");
  AddNumber(out, calendar.Undated);
  AddField(out, "weekday_hours");
  for (int weekday = 0; weekday < 7; ++weekday) {
    AddBytes(out, weekday == 0 ? "[" : ", ");
    AddJsonCounts(out, calendar.WeekdayHours[weekday], 24);
  }
  AddBytes(out, "]");
  AddField(out, "connects");
  AddConnects(out, calendar, calendar.Connects);
  AddField(out, "nodes");
  bool first = true;
  for (int node = 0; node < kNodeSlots; ++node) {
    const ShortText key = FormatInteger(node, 0);
    AddNodeFigures(out, first, TextView(key), calendar.Nodes[node]);
  }
  AddNodeFigures(out, first, "other", calendar.Nodes[kOtherNodeSlot]);
  AddNodeFigures(out, first, "unknown", calendar.Nodes[kUnknownNodeSlot]);
  AddBytes(out, first ? "{}" : "}");
  AddField(out, "previous");
  // This return skips everything below, so a field added after "previous" would be missing
  // whenever there is no previous window.
  if (!HasPreviousWindow(calendar)) {
    AddBytes(out, "null");
    return;
  }
  const WindowTotals& before = calendar.before;
  AddBytes(out, "{\"since\": ");
  AddDayOrNull(out, true, calendar.previous.first);
  AddBytes(out, ", \"until\": ");
  AddDayOrNull(out, true, calendar.previous.last);
  AddBytes(out, ", \"days\": ");
  // Both ends count, so days 100 to 130 make 31; the first operand is widened so that the
  // subtraction is done in 64 bits.
  AddNumber(out, std::int64_t{calendar.previous.last} - calendar.previous.first + 1);
  AddBytes(out, ", \"counted\": ");
  AddNumber(out, before.counted);
  AddBytes(out, ", \"hours\": ");
  AddJsonCounts(out, before.hours, 24);
  AddBytes(out, ", \"speeds\": ");
  AddSpeeds(out, before.speeds);
  AddBytes(out, ", \"connects\": ");
  AddConnects(out, calendar, before.connects);
  AddBytes(out, "}");
}

}  // namespace

// Writes the fields in a fixed order straight into `out`: the report's facts, then the window,
// logs and day of the run, and last the calendar fields, which come without the closing brace.
void ComposeJson(const RunSettings& settings, const ReportFacts& facts,
                 const CalendarTally& calendar, const RunFacts& run, OutputText& out) {
  // Written by hand, since AddField would put a comma before the first field.
  AddBytes(out, "{\n  \"format\": ");
  AddNumber(out, kJsonFormat);
  AddField(out, "version");
  AddBytes(out, "\"" CALLBAR_VERSION "\"");
  AddField(out, "board");
  AddJsonString(out, TextView(settings.SystemName));
  AddField(out, "node");
  if (settings.AllNodes) {
    AddBytes(out, "\"all\"");
  } else {
    AddNumber(out, settings.NodeNumber);
  }
  AddField(out, "calls");
  AddNumber(out, facts.CallsShown);
  AddField(out, "counted");
  AddNumber(out, facts.CountedCalls);
  AddField(out, "first_caller");
  AddNumber(out, facts.FirstCaller);
  AddField(out, "last_caller");
  AddNumber(out, facts.LastCaller);
  AddField(out, "first_date");
  AddJsonDate(out, facts.FirstDateKnown, facts.FirstDateIso);
  AddField(out, "last_date");
  AddJsonDate(out, facts.LastDateKnown, facts.LastDateIso);
  AddField(out, "first_date_text");
  AddJsonString(out, facts.FirstDateText);
  AddField(out, "last_date_text");
  AddJsonString(out, facts.LastDateText);
  AddField(out, "days");
  // DaysText goes in bare, as a JSON number, only when DaysIsNumber says that it is one.
  AddBytes(out, facts.DaysIsNumber ? facts.DaysText : "null");
  AddField(out, "hours");
  AddJsonCounts(out, facts.HourCount, 24);
  AddField(out, "speeds");
  AddSpeeds(out, facts.SpeedCount);
  AddField(out, "error_correction");
  AddNumber(out, facts.EcCount);
  AddField(out, "ansi");
  AddNumber(out, facts.AnsiCount);
  // A window open at one end has the calendar's far end there.
  const DateWindow& window = run.window;
  AddField(out, "since");
  // An end counts as set only if it differs from that of a default DateWindow: with just `first`
  // given, "since" is a date and "until" is null.
  AddDayOrNull(out, window.limited && window.first != DateWindow{}.first, window.first);
  AddField(out, "until");
  AddDayOrNull(out, window.limited && window.last != DateWindow{}.last, window.last);
  AddField(out, "logs");
  AddBytes(out, "[");
  for (int i = 0; i < run.log_count; ++i) {
    if (i > 0) AddBytes(out, ", ");
    AddJsonPath(out, run.logs[i]);
  }
  AddBytes(out, "]");
  AddField(out, "generated");
  AddDayOrNull(out, true, run.today);
  AddCalendarFields(out, calendar);
  AddBytes(out, "\n}\n");
}
