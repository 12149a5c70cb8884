// File names in any letter case, found by one scan of a directory.
#include "platform/letter_case.h"

#include <dirent.h>
#include <strings.h>

// Names of equal length are compared within that length, as views need no terminator; the
// directory scan offers matches to the callback until one is accepted.
bool SameIgnoringCase(std::string_view left, std::string_view right) {
  return left.size() == right.size() && strncasecmp(left.data(), right.data(), left.size()) == 0;
}

bool ScanEntriesForOtherCase(std::string_view directory, std::string_view name,
                             bool (*try_entry)(const PathText& path, void* context),
                             void* context) {
  PathText folder;
  if (!StorePath(folder, directory.empty() ? std::string_view("./") : directory)) return false;
  DIR* listing = opendir(folder.chars);
  if (listing == nullptr) return false;
  bool found = false;
  while (!found) {
    const dirent* entry = readdir(listing);
    if (entry == nullptr) break;
    const std::string_view entry_name(entry->d_name);
    // For "a.txt", "A.TXT" is tried but "a.txt" itself is passed over.
    if (entry_name == name || !SameIgnoringCase(entry_name, name)) continue;
    PathText path;
    // If either step fails, found stays false and the scan goes on.
    if (StorePath(path, directory) && JoinPath(path, entry_name)) found = try_entry(path, context);
  }
  closedir(listing);
  return found;
}
