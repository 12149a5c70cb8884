// ShortText: the text type of the whole program. A text of 0 to 255 single-byte
// characters (code page 437) that carries its own length; any byte may stand in
// it. Storing or joining never fails: what does not fit is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

/// A text whose capacity is fixed at compile time (at most 255 characters).
template <int Capacity>
struct BoundedText {
  static_assert(Capacity >= 1 && Capacity <= 255, "a text holds 1 to 255 characters");
  std::uint8_t length = 0;
  char chars[Capacity];
};

/// The text type of capacity 255, 256 bytes in all.
using ShortText = BoundedText<255>;

inline constexpr int kShortTextCapacity = 255;

/// The first `count` characters of `text`, all of it when it is shorter. Unlike
/// substr it has no case that throws, so the program needs no C++ runtime for it.
inline std::string_view FirstChars(std::string_view text, std::size_t count) {
  return std::string_view(text.data(), count < text.size() ? count : text.size());
}

/// The characters of `text` from place `from` (counted from 0) on; none past its end.
inline std::string_view CharsFrom(std::string_view text, std::size_t from) {
  const std::size_t at = from < text.size() ? from : text.size();
  return std::string_view(text.data() + at, text.size() - at);
}

/// The characters of a text, valid while the text lives and is unchanged.
template <int N>
inline std::string_view TextView(const BoundedText<N>& text) {
  return std::string_view(text.chars, text.length);
}

/// Replaces the content of `text` with the first characters of `value` that fit.
template <int N>
inline void StoreText(BoundedText<N>& text, std::string_view value) {
  std::size_t n = value.size() < static_cast<std::size_t>(N) ? value.size() : N;
  if (n > 0) std::memmove(text.chars, value.data(), n);
  text.length = static_cast<std::uint8_t>(n);
}

/// Appends `value` to `text`; characters beyond the capacity are dropped.
template <int N>
inline void JoinText(BoundedText<N>& text, std::string_view value) {
  std::size_t room = static_cast<std::size_t>(N) - text.length;
  std::size_t n = value.size() < room ? value.size() : room;
  if (n > 0) std::memmove(text.chars + text.length, value.data(), n);
  text.length = static_cast<std::uint8_t>(text.length + n);
}

/// A ShortText holding the first 255 characters of `value`.
inline ShortText MakeText(std::string_view value) {
  ShortText text;
  StoreText(text, value);
  return text;
}

/// Replaces the character at 1-based `position`; positions outside the text change nothing.
template <int N>
inline void SetCharAt(BoundedText<N>& text, int position, char c) {
  if (position >= 1 && position <= text.length) text.chars[position - 1] = c;
}

/// The character at 1-based `position`, or 0 when the position lies outside the text.
template <int N>
inline char CharAt(const BoundedText<N>& text, int position) {
  return (position >= 1 && position <= text.length) ? text.chars[position - 1] : '\0';
}

/// Two texts are equal when they hold the same bytes; letter case counts.
template <int N>
inline bool TextEquals(const BoundedText<N>& text, std::string_view other) {
  return TextView(text) == other;
}
