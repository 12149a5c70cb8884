// Fuzzes the settings readers on one text, read as a settings file (three
// counted lines) and as a colour file (seven): the slots must follow the
// setting-line rule after a UTF-8 byte-order mark in front, the fields must agree
// with the slots (the board name of a marked file in code page 437), and the colour table
// must come out whole with an ANSI flag of "Y" or "N". Every value is also
// converted as a node number and compared with the number rule worked by hand.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "model/line_rule.h"
#include "platform/line_reader.h"
#include "settings/load_colours.h"
#include "settings/load_settings.h"
#include "settings/run_settings.h"
#include "settings/setting_lines.h"
#include "util/code_page_437.h"
#include "util/number_parsing.h"
#include "util/short_text.h"

namespace {

/// The value of a line by the setting-line rule; false for a comment line.
bool ExpectedSettingValue(std::string_view line, std::string_view& value) {
  if (!line.empty() && line[0] == ';') return false;
  value = line.substr(0, line.find(';'));
  return true;
}

/// The number rule, step by step: spaces, one sign, "$" and hexadecimal digits
/// or decimal digits, nothing after them; else 0 and the place of the misfit.
ParsedInteger ExpectedInteger(std::string_view text) {
  const std::size_t n = text.size();
  const auto misfit = [](std::size_t i) {
    return ParsedInteger{0, static_cast<std::int16_t>(i + 1)};
  };
  std::size_t i = 0;
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool hex = i < n && text[i] == '$';
  if (hex) ++i;
  const std::size_t first = i;
  std::uint64_t value = 0;
  for (; i < n; ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) break;
    value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    if (value > (hex ? 0xFFFFFFFFu : 2147483647u)) return misfit(i);
  }
  if (i == first || i < n) return misfit(i);
  std::uint32_t pattern = static_cast<std::uint32_t>(value);
  if (negative) pattern = 0u - pattern;
  return ParsedInteger{static_cast<std::int32_t>(pattern), 0};
}

void CheckInteger(std::string_view text) {
  const ParsedInteger got = ParseInteger(text);
  const ParsedInteger expected = ExpectedInteger(text);
  FUZZ_CHECK(got.status == expected.status);
  FUZZ_CHECK(got.value == expected.value);
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

/// Reads `raw` with `limit` and compares every slot with the line rule, which
/// reads `text` behind the byte-order mark, if there is one.
void CheckSettingLines(std::string_view raw, std::string_view text, int limit, SettingLine& lines) {
  static TextReader reader;
  std::vector<char> buffer(4096 + kReadBehind + kReadAhead);
  AttachMemoryText(reader, raw.data(), raw.size(), buffer.data(), buffer.size());
  ReadSettingLines(reader, limit, lines);
  // The file is always read to its end.
  FUZZ_CHECK(AtEndOfText(reader));
  const bool marked = text.starts_with(kByteOrderMark);
  FUZZ_CHECK(lines.MarkedUtf8 == marked);
  if (marked) text.remove_prefix(kByteOrderMark.size());

  std::size_t position = 0;
  int counted = 0;
  while (position < text.size()) {
    std::string_view value;
    if (!ExpectedSettingValue(NextExpectedLine(text, position), value)) continue;
    if (++counted > limit) continue;
    FUZZ_CHECK(TextView(lines.Slot[counted]) == value);
  }
  for (int slot = counted + 1; slot <= limit; ++slot) FUZZ_CHECK(lines.Slot[slot].length == 0);
}

void CheckSettings(const SettingLine& lines) {
  RunSettings settings;
  bool valid = FillSettings(lines, settings);
  const ShortText name = lines.MarkedUtf8 ? Cp437FromUtf8(TextView(lines.Slot[1])) : lines.Slot[1];
  FUZZ_CHECK(TextView(settings.SystemName) == TextView(name));
  FUZZ_CHECK(TextView(settings.NodeText) == TextView(lines.Slot[2]));
  FUZZ_CHECK(TextView(settings.ReportPath) == TextView(lines.Slot[3]));
  FUZZ_CHECK(settings.AllNodes == (settings.NodeNumber == 0));
  ParsedInteger node = ParseInteger(TextView(settings.NodeText));
  if (valid) {
    FUZZ_CHECK(node.status == 0);
    FUZZ_CHECK(node.value == settings.NodeNumber);
  } else {
    FUZZ_CHECK(settings.NodeNumber == 0);
    FUZZ_CHECK(settings.AllNodes);
  }
}

void CheckColours(const SettingLine& lines) {
  ColourTable colours;
  StartColours(colours);
  FUZZ_CHECK(TextEquals(colours.AnsiFlag, "Y"));
  FillColours(lines, colours);
  FUZZ_CHECK(TextEquals(colours.AnsiFlag, "Y") || TextEquals(colours.AnsiFlag, "N"));
  char first = CharAt(lines.Slot[7], 1);
  FUZZ_CHECK(TextEquals(colours.AnsiFlag, "Y") == (first == 'Y' || first == 'y'));
  for (int i = 0; i < 6; ++i) {
    // A value is kept, or replaced by an escape text of 7 characters, and at
    // most two characters are then folded away.
    std::size_t value = lines.Slot[i + 1].length;
    std::size_t entry = colours.ColourEntry[i].length;
    FUZZ_CHECK(entry <= (value > 7 ? value : 7));
    FUZZ_CHECK(entry + 2 >= (value < 7 ? value : 7));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  const std::string_view text = ReadableBytes(raw);

  SettingLine settings_lines;
  CheckSettingLines(raw, text, 3, settings_lines);
  CheckSettings(settings_lines);

  SettingLine colour_lines;
  CheckSettingLines(raw, text, kMaxSettingLines, colour_lines);
  for (int slot = 1; slot <= 3; ++slot) {
    FUZZ_CHECK(TextView(colour_lines.Slot[slot]) == TextView(settings_lines.Slot[slot]));
  }
  CheckColours(colour_lines);
  for (int slot = 1; slot <= kMaxSettingLines; ++slot)
    CheckInteger(TextView(colour_lines.Slot[slot]));
  return 0;
}
