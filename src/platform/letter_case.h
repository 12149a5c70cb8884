// File names in any letter case: the board's fixed names are found whatever case
// a copy from another system gave them. The program's locale stays "C", so only
// A to Z and a to z are folded.
#pragma once

#include <string_view>

#include "platform/path_text.h"

/// True when the two names differ at most in the case of their ASCII letters.
bool SameIgnoringCase(std::string_view left, std::string_view right);

/// Calls `try_entry(path, context)` for each entry of `directory` ("" for the
/// current directory, else ending in "/") whose name is `name` in another letter
/// case, with `path` the directory and the entry's name, until it returns true;
/// false when none did or the directory cannot be read.
bool ScanEntriesForOtherCase(std::string_view directory, std::string_view name,
                             bool (*try_entry)(const PathText& path, void* context), void* context);

/// As ScanEntriesForOtherCase, with a callable `try_entry(path)`.
template <typename TryEntry>
bool ScanForOtherCase(std::string_view directory, std::string_view name, TryEntry try_entry) {
  return ScanEntriesForOtherCase(
      directory, name,
      [](const PathText& path, void* context) { return (*static_cast<TryEntry*>(context))(path); },
      &try_entry);
}
