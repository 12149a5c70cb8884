/*
 * Appends figures and texts to a growing byte buffer, which has no ending NUL and belongs to the
 * caller until ReleaseOutput. Bytes go in through AddBytes, the one function that grows the
 * buffer, and larger forms are built from smaller ones: a change calls for a share, a share for
 * tenths, tenths for numbers. Code-page-437 texts are mapped byte by byte to characters, escaped
 * for HTML or JSON, then encoded as UTF-8. Nothing already written is changed, so the order of
 * calls is the order of the output.
 */
#include "report/output_text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/fatal.h"
#include "util/code_page_437.h"
#include "util/short_text.h"

// `piece` must not view this output's own bytes: growing may move them and leave the view
// dangling.
void AddBytes(OutputText& out, std::string_view piece) {
  if (piece.empty()) return;
  if (piece.size() > out.capacity - out.length) {
    std::size_t capacity = out.capacity == 0 ? 8192 : out.capacity;
    // A first piece of 10000 bytes takes the capacity from 8192 to 16384. The test before each
    // doubling keeps it from wrapping around.
    while (capacity - out.length < piece.size()) {
      if (capacity > SIZE_MAX / 2) FailIo(ENOMEM, IoOperation::kWrite, "an output");
      capacity *= 2;
    }
    char* grown = static_cast<char*>(std::realloc(out.bytes, capacity));
    if (grown == nullptr) FailIo(ENOMEM, IoOperation::kWrite, "an output");
    out.bytes = grown;
    out.capacity = capacity;
  }
  std::memcpy(out.bytes + out.length, piece.data(), piece.size());
  out.length += piece.size();
}

void ReleaseOutput(OutputText& out) {
  // An output never written to holds a null pointer, which free accepts; the reset lets the same
  // output be filled again.
  std::free(out.bytes);
  out = OutputText{};
}

void AddNumber(OutputText& out, std::int64_t value) {
  char digits[24];
  std::size_t at = sizeof digits;
  // Worked on the magnitude as unsigned, so that the lowest value has one too.
  std::uint64_t magnitude =
      value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  // The lowest digit comes first, so the buffer fills from its end, and testing at the bottom
  // gives 0 its one digit. Nineteen digits and a sign, the longest result, take 20 of the 24
  // bytes.
  do {
    digits[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[--at] = '-';
  AddBytes(out, std::string_view(digits + at, sizeof digits - at));
}

void AddTwoDigits(OutputText& out, int value) {
  const char digits[2] = {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
  AddBytes(out, std::string_view(digits, 2));
}

void AddTenths(OutputText& out, std::int64_t tenths) {
  // The sign goes out on its own because the whole part can lose it: -5 / 10 is 0.
  if (tenths < 0) {
    AddBytes(out, "-");
    tenths = -tenths;
  }
  AddNumber(out, tenths / 10);
  AddBytes(out, ".");
  AddNumber(out, tenths % 10);
}

void AddShortCount(OutputText& out, std::int64_t count) {
  if (count < 10000) {
    AddNumber(out, count);
  } else if (count < 10000000) {
    // The division drops the rest instead of rounding: 12345 / 100 is 123, written 12.3k.
    count % 1000 == 0 ? AddNumber(out, count / 1000) : AddTenths(out, count / 100);
    AddBytes(out, "k");
  } else {
    count % 1000000 == 0 ? AddNumber(out, count / 1000000) : AddTenths(out, count / 100000);
    AddBytes(out, "M");
  }
}

void AddShare(OutputText& out, std::int64_t part, std::int64_t whole) {
  if (whole <= 0) {
    AddBytes(out, "-");
    return;
  }
  // Rounded to the nearest tenth, halves away from zero.
  const std::int64_t scaled = part * 2000 / whole;
  // `scaled` counts half tenths of a per cent. 1 of 16 gives 125, then 126 / 2 = 63, written 6.3;
  // -1 of 16 gives -125, then -63.
  AddTenths(out, scaled >= 0 ? (scaled + 1) / 2 : (scaled - 1) / 2);
  AddBytes(out, "\xC2\xA0%");  // a no-break space before the sign
}

void AddCalls(OutputText& out, std::int64_t count) {
  AddNumber(out, count);
  AddBytes(out, count == 1 ? " call" : " calls");
}

void AddHourOfDay(OutputText& out, int hour) {
  AddTwoDigits(out, hour);
  AddBytes(out, ":00");
}

void AddIsoDay(OutputText& out, CivilDay day) {
  char iso[11];
  FormatIsoDate(day, iso);
  AddBytes(out, std::string_view(iso, 10));
}

namespace {

/// A character in UTF-8, the one form both outputs of text are written in.
void AddUtf8(OutputText& out, char32_t character) {
  const Utf8Char utf8 = EncodeUtf8(character);
  AddBytes(out, std::string_view(utf8.bytes, utf8.length));
}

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
  // The highest value here is 0x7F, so the first hex digit is at most 7 and two zeros can stand
  // before the pair.
  if (character < 0x20 || character == 0x7F) {
    const char escape[6] = {
        '\\', 'u', '0', '0', kHexDigits[character >> 4], kHexDigits[character & 0xF]};
    AddBytes(out, std::string_view(escape, sizeof escape));
    return;
  }
  AddUtf8(out, character);
}

}  // namespace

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
      default:
        AddUtf8(out, character);
    }
  }
}

void AddChange(OutputText& out, std::int64_t now, std::int64_t before) {
  const std::int64_t change = now - before;
  if (change == 0) {
    AddBytes(out, "none");
    return;
  }
  AddBytes(out, change > 0 ? "+" : "\xE2\x88\x92");  // U+2212, the minus sign
  // The sign is already written as U+2212, so the magnitude goes on; a negative number would add a
  // hyphen of its own.
  AddNumber(out, change > 0 ? change : -change);
  if (before > 0) {
    AddBytes(out, " <span>(");
    AddBytes(out, change > 0 ? "+" : "\xE2\x88\x92");
    AddShare(out, change > 0 ? change : -change, before);
    AddBytes(out, ")</span>");
  }
}

void AddJsonString(OutputText& out, std::string_view cp437) {
  AddBytes(out, "\"");
  for (char byte : cp437)
    AddJsonCharacter(out, Cp437TextCharacter(static_cast<unsigned char>(byte)));
  AddBytes(out, "\"");
}

void AddJsonPath(OutputText& out, std::string_view path) {
  AddBytes(out, "\"");
  while (!path.empty()) {
    const std::size_t length = WellFormedUtf8Length(path);
    if (length == 1) {
      // A one-byte sequence is ASCII, where the quote, the backslash and the control characters
      // lie; longer ones need no escape.
      AddJsonCharacter(out, static_cast<unsigned char>(path[0]));
    } else if (length == 0) {
      AddBytes(out, "\xEF\xBF\xBD");  // U+FFFD
    } else {
      AddBytes(out, FirstChars(path, length));
    }
    // A malformed byte is stepped over alone, so the loop always moves on and the next byte is
    // judged afresh.
    path.remove_prefix(length == 0 ? 1 : length);
  }
  AddBytes(out, "\"");
}

void AddJsonDate(OutputText& out, bool known, std::string_view iso) {
  if (!known) {
    AddBytes(out, "null");
    return;
  }
  AddBytes(out, "\"");
  // `iso` goes out unescaped, so it must hold no character that JSON escapes.
  AddBytes(out, iso);
  AddBytes(out, "\"");
}

void AddJsonCounts(OutputText& out, const std::int32_t* counts, int size) {
  // The first pass writes the opening bracket, so `size` must be at least 1.
  for (int i = 0; i < size; ++i) {
    AddBytes(out, i == 0 ? "[" : ", ");
    AddNumber(out, counts[i]);
  }
  AddBytes(out, "]");
}
