#include "util/number_formatting.h"

#include <charconv>
#include <cstdio>

namespace {

// Puts spaces in front of `digits` up to `width`; never cuts.
ShortText PadLeft(std::string_view digits, int width) {
  ShortText text;
  text.length = 0;
  for (int pad = width - static_cast<int>(digits.size()); pad > 0 && text.length < 255; --pad) {
    text.chars[text.length++] = ' ';
  }
  JoinText(text, digits);
  return text;
}

}  // namespace

ShortText FormatInteger(std::int32_t value, int width) {
  char digits[12];  // "-2147483648" and one more
  const std::to_chars_result done = std::to_chars(digits, digits + sizeof digits, value);
  return PadLeft(std::string_view(digits, static_cast<std::size_t>(done.ptr - digits)), width);
}

ShortText FormatReal(double value, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 30) decimals = 30;
  char digits[400];
  int n = std::snprintf(digits, sizeof digits, "%.*f", decimals, value);
  if (n < 0) n = 0;
  if (n >= static_cast<int>(sizeof digits)) n = sizeof digits - 1;
  std::string_view text(digits, static_cast<std::size_t>(n));
  // A value that rounds to zero is written without a sign.
  if (text.size() > 1 && text[0] == '-' &&
      text.find_first_not_of("0.", 1) == std::string_view::npos) {
    text.remove_prefix(1);
  }
  return PadLeft(text, width);
}
