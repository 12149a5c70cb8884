// Operations on texts. Positions count from 1; positions and counts outside a
// text are clamped as each function says, so no operation ever fails.
#pragma once

#include <cstdint>
#include <string_view>

#include "util/short_text.h"

/// Turns the letters a to z into A to Z in place; every other byte stays.
void UpString(ShortText& text);

/// True for the blanks that StripLeadingView removes: bytes 8, 10, 12, 13 and 32 (not the tab).
inline bool InBlankSet(char c) { return c == 8 || c == 10 || c == 12 || c == 13 || c == 32; }

/// The leading run of BlankSet characters removed from a view, without copying.
inline std::string_view StripLeadingView(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && InBlankSet(text[i])) ++i;
  return CharsFrom(text, i);
}

/// Position of the first occurrence of `pattern` in `text`, 0 when there is none
/// (also when the text is empty or shorter than the pattern).
std::int16_t FindText(std::string_view pattern, std::string_view text);

/// At most `count` characters of `text` from `index` on: an index below 1 counts
/// as 1, an index past the end gives an empty piece, a negative count counts as 0.
std::string_view CopyView(std::string_view text, std::int16_t index, std::int16_t count);

/// Removes the characters at `index` .. index + count - 1; a count of 0 or less or
/// an index past the end removes nothing; a short rest is removed to the end.
void DeleteText(ShortText& text, std::int16_t index, std::int16_t count);
