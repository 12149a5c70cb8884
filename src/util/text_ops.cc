/*
 * Searches, copies and edits texts by turning 1-based positions into 0-based offsets and clamping
 * them first, so that positions outside a text give an empty or unchanged result.
 */
#include "util/text_ops.h"

#include <algorithm>

void UpString(ShortText& text) {
  for (int i = 0; i < text.length; ++i) {
    char c = text.chars[i];
    if (c >= 'a' && c <= 'z') text.chars[i] = static_cast<char>(c - 32);
  }
}

std::int16_t FindText(std::string_view pattern, std::string_view text) {
  if (pattern.empty() || text.empty()) return 0;
  std::size_t at = text.find(pattern);
  // Adding 1 leaves 0 free to mean no match: "ab" in "xxabyyab" is found at offset 2 and gives 3.
  return at == std::string_view::npos ? 0 : static_cast<std::int16_t>(at + 1);
}

std::string_view CopyView(std::string_view text, std::int16_t index, std::int16_t count) {
  // Clip the index to [1, length + 1] and the count to [0, what is left].
  std::size_t start = index < 1 ? 0 : static_cast<std::size_t>(index - 1);
  // A negative count must stop here, since the cast below would turn it into a huge one and take
  // the whole rest.
  if (start >= text.size() || count <= 0) return std::string_view();
  return FirstChars(CharsFrom(text, start), static_cast<std::size_t>(count));
}

void DeleteText(ShortText& text, std::int16_t index, std::int16_t count) {
  if (count <= 0) return;
  std::size_t start = index < 1 ? 0 : static_cast<std::size_t>(index - 1);
  if (start >= text.length) return;
  std::size_t removed = std::min<std::size_t>(static_cast<std::size_t>(count), text.length - start);
  // The tail may overlap the place it moves to, which memmove allows and memcpy does not.
  std::memmove(text.chars + start, text.chars + start + removed, text.length - start - removed);
  text.length = static_cast<std::uint8_t>(text.length - removed);
}
