// The JSON object: one field a line, in the order the manual lists them.
#include "report/json_output.h"

#include <cstdint>
#include <string_view>

#include "util/code_page_437.h"

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

/// A character of a JSON string: quote, backslash and the control characters escaped.
void AddJsonCharacter(OutputText& out, char32_t character) {
  switch (character) {
    case '"':
      AddBytes(out, "\\\"");
      return;
    case '\\':
      AddBytes(out, "\\\\");
      return;
    case '\n':
      AddBytes(out, "\\n");
      return;
    case '\r':
      AddBytes(out, "\\r");
      return;
    case '\t':
      AddBytes(out, "\\t");
      return;
    default:
      break;
  }
  if (character < 0x20 || character == 0x7F) {
    const char escape[6] = {
        '\\', 'u', '0', '0', kHexDigits[character >> 4], kHexDigits[character & 0xF]};
    AddBytes(out, std::string_view(escape, sizeof escape));
    return;
  }
  const Utf8Char utf8 = EncodeUtf8(character);
  AddBytes(out, std::string_view(utf8.bytes, utf8.length));
}

/// A JSON string of a code-page-437 text.
void AddCp437String(OutputText& out, std::string_view text) {
  AddBytes(out, "\"");
  for (char byte : text)
    AddJsonCharacter(out, Cp437TextCharacter(static_cast<unsigned char>(byte)));
  AddBytes(out, "\"");
}

/// A JSON string of a host path: its UTF-8 kept, any other byte as U+FFFD.
void AddPathString(OutputText& out, std::string_view path) {
  AddBytes(out, "\"");
  while (!path.empty()) {
    const std::size_t length = WellFormedUtf8Length(path);
    if (length == 1) {
      AddJsonCharacter(out, static_cast<unsigned char>(path[0]));
    } else if (length == 0) {
      AddBytes(out, "\xEF\xBF\xBD");  // U+FFFD
    } else {
      AddBytes(out, FirstChars(path, length));
    }
    path.remove_prefix(length == 0 ? 1 : length);
  }
  AddBytes(out, "\"");
}

void AddField(OutputText& out, std::string_view key) {
  AddBytes(out, ",\n  \"");
  AddBytes(out, key);
  AddBytes(out, "\": ");
}

/// An ISO date (CCYY-MM-DD) as a JSON string, or null when not `known`.
void AddIsoDateOrNull(OutputText& out, bool known, std::string_view text) {
  if (!known) {
    AddBytes(out, "null");
    return;
  }
  AddBytes(out, "\"");
  AddBytes(out, text);
  AddBytes(out, "\"");
}

void AddDayOrNull(OutputText& out, bool known, CivilDay day) {
  char iso[11] = "";
  if (known) FormatIsoDate(day, iso);
  AddIsoDateOrNull(out, known, iso);
}

}  // namespace

void ComposeJson(const RunSettings& settings, const ReportFacts& facts, const RunFacts& run,
                 OutputText& out) {
  AddBytes(out, "{\n  \"format\": ");
  AddNumber(out, kJsonFormat);
  AddField(out, "version");
  AddBytes(out, "\"" CALLBAR_VERSION "\"");
  AddField(out, "board");
  AddCp437String(out, TextView(settings.SystemName));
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
  AddIsoDateOrNull(out, facts.FirstDateKnown, facts.FirstDateIso);
  AddField(out, "last_date");
  AddIsoDateOrNull(out, facts.LastDateKnown, facts.LastDateIso);
  AddField(out, "first_date_text");
  AddCp437String(out, facts.FirstDateText);
  AddField(out, "last_date_text");
  AddCp437String(out, facts.LastDateText);
  AddField(out, "days");
  AddBytes(out, facts.DaysIsNumber ? facts.DaysText : "null");
  AddField(out, "hours");
  for (int hour = 0; hour < 24; ++hour) {
    AddBytes(out, hour == 0 ? "[" : ", ");
    AddNumber(out, facts.HourCount[hour]);
  }
  AddBytes(out, "]");
  AddField(out, "speeds");
  for (int speed = 0; speed < kSpeedCount; ++speed) {
    AddBytes(out, speed == 0 ? "{\"" : ", \"");
    AddBytes(out, kSpeedRules[speed].key);
    AddBytes(out, "\": ");
    AddNumber(out, facts.SpeedCount[speed]);
  }
  AddBytes(out, "}");
  AddField(out, "error_correction");
  AddNumber(out, facts.EcCount);
  AddField(out, "ansi");
  AddNumber(out, facts.AnsiCount);
  // A window open at one end has the calendar's far end there.
  const DateWindow& window = run.window;
  AddField(out, "since");
  AddDayOrNull(out, window.limited && window.first != DateWindow{}.first, window.first);
  AddField(out, "until");
  AddDayOrNull(out, window.limited && window.last != DateWindow{}.last, window.last);
  AddField(out, "logs");
  AddBytes(out, "[");
  for (int i = 0; i < run.log_count; ++i) {
    if (i > 0) AddBytes(out, ", ");
    AddPathString(out, run.logs[i]);
  }
  AddBytes(out, "]");
  AddField(out, "generated");
  AddDayOrNull(out, true, run.today);
  AddBytes(out, "\n}\n");
}
