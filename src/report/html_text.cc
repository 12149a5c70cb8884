/*
 * Turns single values into fragments of an HTML page, appended to the caller's OutputText in the
 * order of the calls. Text is decoded from its code page one byte at a time, then written as an
 * entity or as UTF-8. Shares go through the tenths writer, so both show one decimal.
 */
#include "report/html_text.h"

#include "util/code_page_437.h"

void AddEscaped(OutputText& out, std::string_view cp437) {
  for (char byte : cp437) {
    const char32_t character = Cp437ScreenCharacter(static_cast<unsigned char>(byte));
    switch (character) {
      case '&':
        AddBytes(out, "&amp;");
        break;
      case '<':
        AddBytes(out, "&lt;");
        break;
      case '>':
        AddBytes(out, "&gt;");
        break;
      case '"':
        AddBytes(out, "&quot;");
        break;
      case '\'':
        AddBytes(out, "&#39;");
        break;
      default: {
        const Utf8Char utf8 = EncodeUtf8(character);
        AddBytes(out, std::string_view(utf8.bytes, utf8.length));
      }
    }
  }
}

void AddTwoDigits(OutputText& out, int value) {
  const char digits[2] = {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
  AddBytes(out, std::string_view(digits, 2));
}

void AddTenths(OutputText& out, std::int64_t tenths) {
  if (tenths < 0) {
    // The sign goes out first because -5 / 10 is 0 and would lose it; -5 becomes "-0.5".
    AddBytes(out, "-");
    tenths = -tenths;
  }
  AddNumber(out, tenths / 10);
  AddBytes(out, ".");
  AddNumber(out, tenths % 10);
}

void AddShare(OutputText& out, std::int64_t part, std::int64_t whole) {
  if (whole <= 0) {
    AddBytes(out, "-");
    return;
  }
  // Rounded to the nearest tenth, halves away from zero.
  const std::int64_t scaled = part * 2000 / whole;
  // `scaled` is twice the tenths, so the halving rounds: 1 of 16 gives 125, then 63, shown as 6.3.
  AddTenths(out, scaled >= 0 ? (scaled + 1) / 2 : (scaled - 1) / 2);
  AddBytes(out, "\xC2\xA0%");  // a no-break space before the sign
}

void AddIsoDay(OutputText& out, CivilDay day) {
  char iso[11];
  FormatIsoDate(day, iso);
  AddBytes(out, std::string_view(iso, 10));
}

void AddCalls(OutputText& out, std::int64_t count) {
  AddNumber(out, count);
  AddBytes(out, count == 1 ? " call" : " calls");
}
