#include "calllog/call_lines.h"

#include "calllog/scan/digit_word.h"
#include "util/number_parsing.h"

std::int32_t CallerNumberOf(std::string_view header) {
  // The common form, a header that begins with the mark (whose first character
  // is no blank, so there is none to strip), a space and one to eight digits, is
  // read as one word. The eight bytes can be read: a line lies in a buffer with
  // bytes behind it, a kept header in a text.
  const std::size_t digits = header.size() - 9;
  if (header.size() >= 10 && digits <= 8 && header[0] == kCallerMark[0] && header[8] == ' ') {
    const std::int32_t value = ValueOfDigits(header.data() + 9, digits);
    if (value >= 0) return value;
  }
  const std::string_view stripped = StripBlanks(header);
  return ParseInteger(CharsFrom(stripped, 8)).value;
}

std::int32_t CutCallHourByRule(std::string_view piece) {
  return ParseInteger(FirstChars(piece, 2)).value;
}

bool IsOfThisCentury(std::string_view piece) {
  return piece.size() >= 8 && IsDecimalDigit(piece[6]) && IsDecimalDigit(piece[7]) &&
         (piece[6] - '0') * 10 + (piece[7] - '0') <= kLastYearOfThisCentury;
}

ShortText CutCallDate(std::string_view piece) {
  piece = FirstChars(piece, kDatePieceSize);
  const bool this_century = IsOfThisCentury(piece);
  const std::size_t head = piece.size() < 6 ? piece.size() : 6;
  ShortText date;
  StoreText(date, FirstChars(piece, head));
  JoinText(date, this_century ? "20" : "19");
  JoinText(date, CharsFrom(piece, head));
  return date;
}
