// Numbers read from texts: the digits of settings, dates and caller records.
#pragma once

#include <cstdint>
#include <string_view>

/// True for the ten bytes '0' to '9'.
inline bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

/// The value of the `count` decimal digits at the front of `text`, or -1 when
/// `text` is shorter or one of them is no digit. `count` stays below 10.
int DigitsValue(std::string_view text, std::size_t count);

/// The value of a text and whether the whole text was a number.
struct ParsedInteger {
  std::int32_t value;   // 0 when the text is not a number
  std::int16_t status;  // 0 when the whole text is a number, else the position of the first misfit
};

/// Leading spaces, an optional sign, then decimal digits or "$" and hex digits,
/// reaching the end of the text. Decimal up to 2147483647; hex any 32-bit pattern.
ParsedInteger ParseInteger(std::string_view text);

/// Leading spaces, an optional sign, digits with an optional point and an optional
/// exponent, reaching the end of the text; 0 for anything else.
double ParseReal(std::string_view text);
