#include "util/conversions.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

int HexDigitValue(char c) {
  if (IsDecimalDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Where a number's digits begin: after leading spaces (byte 32 only) and one
// optional sign, which sets `negative`.
std::size_t SkipSpacesAndSign(std::string_view text, bool& negative) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  return i;
}

// A text that is not a number: value 0 and the 1-based position of the misfit.
ParsedInteger NotANumber(std::size_t zero_based_position) {
  return ParsedInteger{0, static_cast<std::int16_t>(zero_based_position + 1)};
}

}  // namespace

ParsedInteger ParseInteger(std::string_view text) {
  const std::size_t n = text.size();
  bool negative = false;
  std::size_t i = SkipSpacesAndSign(text, negative);
  std::uint32_t value = 0;
  std::size_t first_digit;
  if (i < n && text[i] == '$') {
    ++i;
    first_digit = i;
    for (; i < n; ++i) {
      int d = HexDigitValue(text[i]);
      if (d < 0) break;
      if (value > 0x0FFFFFFFu) return NotANumber(i);  // a ninth significant digit
      value = (value << 4) | static_cast<std::uint32_t>(d);
    }
  } else {
    first_digit = i;
    for (; i < n && IsDecimalDigit(text[i]); ++i) {
      std::uint64_t next = std::uint64_t{value} * 10 + static_cast<std::uint32_t>(text[i] - '0');
      if (next > 2147483647u) return NotANumber(i);
      value = static_cast<std::uint32_t>(next);
    }
  }
  if (i == first_digit || i < n) return NotANumber(i);  // no digit, or something after them
  if (negative) value = 0u - value;                     // wraps, as the 32-bit pattern does
  return ParsedInteger{static_cast<std::int32_t>(value), 0};
}

// Kept by hand: std::from_chars for a double lives in the C++ runtime library,
// which the program does not link, and it takes neither leading spaces nor a '+'.
double ParseReal(std::string_view text) {
  const std::size_t n = text.size();
  bool negative = false;
  std::size_t i = SkipSpacesAndSign(text, negative);
  double mantissa = 0;
  int digits = 0;
  int scale = 0;  // power of ten owed by digits after the point
  for (; i < n && IsDecimalDigit(text[i]); ++i, ++digits)
    mantissa = mantissa * 10 + (text[i] - '0');
  if (i < n && text[i] == '.') {
    for (++i; i < n && IsDecimalDigit(text[i]); ++i, ++digits, --scale) {
      mantissa = mantissa * 10 + (text[i] - '0');
    }
  }
  if (digits == 0) return 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool negative_exponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      negative_exponent = text[i] == '-';
      ++i;
    }
    if (i == n || !IsDecimalDigit(text[i])) return 0;
    int exponent = 0;
    for (; i < n && IsDecimalDigit(text[i]); ++i) {
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    }
    scale += negative_exponent ? -exponent : exponent;
  }
  if (i < n) return 0;
  // Dividing by an exact power of ten keeps short decimal fractions as close as they can be.
  double value = scale >= 0 ? mantissa * std::pow(10.0, scale) : mantissa / std::pow(10.0, -scale);
  return negative ? -value : value;
}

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

int DigitsValue(std::string_view text, std::size_t count) {
  if (text.size() < count) return -1;
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!IsDecimalDigit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}
