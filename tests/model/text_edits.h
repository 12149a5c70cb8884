// Edits of a whole text that the program makes only through views: kept for the
// tests, which pin down their rules of clipping beside the operations it uses.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "util/short_text.h"
#include "util/text_ops.h"

/// Removes the leading run of BlankSet characters.
inline void StripLeading(ShortText& text) { StoreText(text, StripLeadingView(TextView(text))); }

/// CopyView into a new text.
inline ShortText CopyText(std::string_view text, std::int16_t index, std::int16_t count) {
  return MakeText(CopyView(text, index, count));
}

/// Puts `piece` in front of the character at `index`: an index below 1 puts it at
/// the front, an index past the end appends; the result is cut to 255 characters.
inline void InsertText(std::string_view piece, ShortText& text, std::int16_t index) {
  // Clip the insertion point to [1, length + 1].
  const std::size_t at =
      index < 1 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(index - 1), text.length);
  ShortText result;
  StoreText(result, std::string_view(text.chars, at));
  JoinText(result, piece);
  JoinText(result, std::string_view(text.chars + at, text.length - at));
  text = result;
}
