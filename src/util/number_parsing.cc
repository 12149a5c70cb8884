#include "util/number_parsing.h"

#include <cmath>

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

int DigitsValue(std::string_view text, std::size_t count) {
  if (text.size() < count) return -1;
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!IsDecimalDigit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}
