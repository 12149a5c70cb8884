// The JSON object: one field a line, in the order the manual lists them.
#include "report/json_output.h"

#include <cstdint>
#include <string_view>

#include "report/statistics_block.h"
#include "util/code_page_437.h"
#include "util/conversions.h"

namespace {

// The keys of "speeds", in SpeedCount's order.
constexpr std::string_view kSpeedKeys[kSpeedCount] = {"local", "300",  "1200",  "2400",
                                                      "4800",  "9600", "14400", "16800"};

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

/// The length of the UTF-8 sequence at the front of `text` (1 to 4), or 0 when
/// its first byte starts none: overlong forms and surrogates are none.
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t at = 2; at < length; ++at) {
    if (byte(at) < 0x80 || byte(at) > 0xBF) return 0;
  }
  return length;
}

/// A JSON string of a host path: its UTF-8 kept, any other byte as U+FFFD.
void AddPathString(OutputText& out, std::string_view path) {
  AddBytes(out, "\"");
  while (!path.empty()) {
    const std::size_t length = Utf8SequenceLength(path);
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

void AddDayOrNull(OutputText& out, bool known, CivilDay day) {
  if (!known) {
    AddBytes(out, "null");
    return;
  }
  char iso[11];
  FormatIsoDate(day, iso);
  AddBytes(out, "\"");
  AddBytes(out, std::string_view(iso, 10));
  AddBytes(out, "\"");
}

void AddDateOfText(OutputText& out, bool counted, std::string_view text) {
  char iso[11];
  if (!counted || !IsoDateOfDateText(text, iso)) {
    AddBytes(out, "null");
    return;
  }
  AddBytes(out, "\"");
  AddBytes(out, std::string_view(iso, 10));
  AddBytes(out, "\"");
}

/// Days in report as the report writes it, without its padding; null for a value
/// that is no number.
void AddDays(OutputText& out, double days) {
  const ShortText text = FormatReal(days, 0, 0);
  const std::string_view digits = TextView(text);
  bool number = !digits.empty();
  for (std::size_t at = 0; at < digits.size(); ++at) {
    number = number && (IsDecimalDigit(digits[at]) || (at == 0 && digits[at] == '-'));
  }
  AddBytes(out, number ? digits : std::string_view("null"));
}

}  // namespace

bool IsoDateOfDateText(std::string_view text, char* iso) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return false;
  for (std::size_t at : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (!IsDecimalDigit(text[at])) return false;
  }
  const auto number = [&text](std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const int month = number(0, 2);
  const int day = number(3, 2);
  const int year = number(6, 4);
  if (year == 0 || !IsCalendarDate(year, month, day)) return false;
  FormatIsoDate(CivilDayOf(year, month, day), iso);
  return true;
}

void ComposeJson(const RunSettings& settings, const CallTally& tally, const RunFacts& facts,
                 OutputText& out) {
  const bool counted = !tally.FirstRecord;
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
  AddNumber(out, CallsShown(tally, settings.AllNodes));
  AddField(out, "counted");
  AddNumber(out, tally.CountedCalls);
  AddField(out, "first_caller");
  AddNumber(out, tally.FirstCaller);
  AddField(out, "last_caller");
  AddNumber(out, tally.LastCaller);
  AddField(out, "first_date");
  AddDateOfText(out, counted, TextView(tally.FirstDate));
  AddField(out, "last_date");
  AddDateOfText(out, counted, TextView(tally.LastDate));
  AddField(out, "first_date_text");
  AddCp437String(out, TextView(tally.FirstDate));
  AddField(out, "last_date_text");
  AddCp437String(out, TextView(tally.LastDate));
  AddField(out, "days");
  AddDays(out, DaysShown(tally));
  AddField(out, "hours");
  for (int hour = 0; hour < 24; ++hour) {
    AddBytes(out, hour == 0 ? "[" : ", ");
    AddNumber(out, tally.HourCount[hour]);
  }
  AddBytes(out, "]");
  AddField(out, "speeds");
  for (int speed = 0; speed < kSpeedCount; ++speed) {
    AddBytes(out, speed == 0 ? "{\"" : ", \"");
    AddBytes(out, kSpeedKeys[speed]);
    AddBytes(out, "\": ");
    AddNumber(out, tally.SpeedCount[speed]);
  }
  AddBytes(out, "}");
  AddField(out, "error_correction");
  AddNumber(out, tally.EcCount);
  AddField(out, "ansi");
  AddNumber(out, tally.AnsiCount);
  // A window open at one end has the calendar's far end there.
  const DateWindow& window = facts.window;
  AddField(out, "since");
  AddDayOrNull(out, window.limited && window.first != DateWindow{}.first, window.first);
  AddField(out, "until");
  AddDayOrNull(out, window.limited && window.last != DateWindow{}.last, window.last);
  AddField(out, "logs");
  AddBytes(out, "[");
  for (int i = 0; i < facts.log_count; ++i) {
    if (i > 0) AddBytes(out, ", ");
    AddPathString(out, facts.logs[i]);
  }
  AddBytes(out, "]");
  AddField(out, "generated");
  AddDayOrNull(out, true, facts.today);
  AddBytes(out, "\n}\n");
}
