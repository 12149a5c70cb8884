// PathText: a file path of any length this host allows. Paths are not
// ShortTexts: a board may live in a deep directory, so a path is never cut to
// fit a text. It is always terminated by a zero byte for the host's calls.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

inline constexpr std::size_t kPathCapacity = 4095;

struct PathText {
  std::size_t length = 0;
  char chars[kPathCapacity + 1] = {};
};

inline std::string_view PathView(const PathText& path) {
  return std::string_view(path.chars, path.length);
}

/// The directory part of `path`: empty, or ending in "/".
inline std::string_view DirectoryPart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // An empty part still points into `path`: a null view must never reach memcpy.
  return std::string_view(path.data(), slash == std::string_view::npos ? 0 : slash + 1);
}

/// Appends `piece`; returns false (and leaves the path unchanged) when it would not fit.
inline bool JoinPath(PathText& path, std::string_view piece) {
  if (piece.size() > kPathCapacity - path.length) return false;
  if (!piece.empty()) std::memcpy(path.chars + path.length, piece.data(), piece.size());
  path.length += piece.size();
  path.chars[path.length] = '\0';
  return true;
}

/// Replaces the path with `value`; returns false (path left empty) when it would not fit.
inline bool StorePath(PathText& path, std::string_view value) {
  path.length = 0;
  path.chars[0] = '\0';
  return JoinPath(path, value);
}
