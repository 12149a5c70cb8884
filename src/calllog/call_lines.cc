#include "calllog/call_lines.h"

#include "util/conversions.h"

namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool HoldsNodeMarker(std::string_view detail, std::string_view marker) {
  for (std::size_t at = detail.find(marker); at != std::string_view::npos;
       at = detail.find(marker, at + 1)) {
    const std::size_t after = at + marker.size();
    if (after == detail.size() || !IsDecimalDigit(detail[after])) return true;
  }
  return false;
}

std::int32_t CallerNumberOf(std::string_view header) {
  header = StripBlanks(header);
  const std::string_view number = header.size() > 8 ? header.substr(8) : std::string_view();
  // One space and one to nine digits, the common form, are read here; every
  // other text is left to the number rule.
  if (number.size() < 2 || number.size() > 10 || number[0] != ' ')
    return ParseInteger(number).value;
  // Worked out without a branch on each character, in unsigned arithmetic, so
  // that a character that is no digit spoils only the value thrown away.
  std::uint32_t value = 0;
  bool digits = true;
  for (std::size_t i = 1; i < number.size(); ++i) {
    const unsigned digit = static_cast<unsigned char>(number[i]) - unsigned{'0'};
    digits = digits && digit <= 9;
    value = value * 10 + digit;
  }
  return digits ? static_cast<std::int32_t>(value) : ParseInteger(number).value;
}

std::int32_t CutCallHour(std::string_view piece) {
  if (piece.size() >= 2 && IsDecimalDigit(piece[0]) && IsDecimalDigit(piece[1])) {
    return (piece[0] - '0') * 10 + (piece[1] - '0');
  }
  return ParseInteger(piece.substr(0, 2)).value;
}

ShortText CutCallDate(std::string_view piece) {
  piece = piece.substr(0, 8);
  const bool this_century = piece.size() == 8 && IsDecimalDigit(piece[6]) &&
                            IsDecimalDigit(piece[7]) &&
                            (piece[6] - '0') * 10 + (piece[7] - '0') <= 68;
  const std::size_t head = piece.size() < 6 ? piece.size() : 6;
  ShortText date;
  StoreText(date, piece.substr(0, head));
  JoinText(date, this_century ? "20" : "19");
  JoinText(date, piece.substr(head));
  return date;
}
