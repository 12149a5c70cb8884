// Where the settings are read from: beside the program, or the install's own
// settings directory.
#include "settings/settings_dir.h"

#include "platform/files.h"
#include "platform/letter_case.h"
#include "platform/process.h"
#include "settings/load_colours.h"
#include "settings/load_settings.h"

// The build sets the install's directory of programs and the way from there to its
// settings directory; without them the settings are looked for beside the program.
#ifndef CALLBAR_INSTALL_BINDIR
#define CALLBAR_INSTALL_BINDIR "bin"
#endif
#ifndef CALLBAR_SETTINGS_FROM_BINDIR
#define CALLBAR_SETTINGS_FROM_BINDIR "."
#endif

namespace {

/// True when `directory` (ending in "/") holds a file named `name` in any letter
/// case, the same names the settings readers take.
bool HoldsFile(std::string_view directory, std::string_view name) {
  PathText path;
  if (!StorePath(path, directory) || !JoinPath(path, name)) return false;
  if (IsFileEntry(path.chars)) return true;
  return ScanForOtherCase(directory, name,
                          [](const PathText& other) { return IsFileEntry(other.chars); });
}

/// True when `program_dir` (ending in "/") is a directory named `bindir`, which may
/// be a path of several names ("bin", "usr/bin", "/usr/bin").
bool IsBinDir(std::string_view program_dir, std::string_view bindir) {
  while (!bindir.empty() && bindir.back() == '/') bindir.remove_suffix(1);
  if (bindir.empty() || program_dir.empty() || program_dir.back() != '/') return false;
  const std::string_view named(program_dir.data(), program_dir.size() - 1);
  if (bindir.front() == '/') return named == bindir;
  return named.size() > bindir.size() && named.ends_with(bindir) &&
         named[named.size() - bindir.size() - 1] == '/';
}

/// Follows `way` from `directory` (ending in "/"), one name at a time: "." and
/// empty names stay, ".." goes up one directory (never above "/"). False when the
/// result would not fit; `directory` is then unfinished.
bool FollowWay(PathText& directory, std::string_view way) {
  if (!way.empty() && way.front() == '/') StorePath(directory, "/");
  while (!way.empty()) {
    const std::size_t slash = way.find('/');
    const std::size_t length = slash == std::string_view::npos ? way.size() : slash;
    const std::string_view name(way.data(), length);
    way.remove_prefix(slash == std::string_view::npos ? way.size() : slash + 1);
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      // The program's directory has no links in it, so going up by name is exact.
      std::size_t end = directory.length - 1;  // the "/" that ends the directory
      while (end > 0 && directory.chars[end - 1] != '/') --end;
      directory.length = end > 0 ? end : 1;
      directory.chars[directory.length] = '\0';
      continue;
    }
    if (!JoinPath(directory, name) || !JoinPath(directory, "/")) return false;
  }
  return true;
}

}  // namespace

void ChooseSettingsDir(std::string_view program_dir, std::string_view bindir,
                       std::string_view settings_from_bindir, PathText& directory) {
  StorePath(directory, program_dir);
  // A board-local copy: the settings lie beside the program.
  if (HoldsFile(program_dir, kSettingsName) || HoldsFile(program_dir, kColoursName)) return;
  // A program that lies elsewhere than in an install has only its own directory:
  // the way would lead to whatever happens to be there.
  if (!IsBinDir(program_dir, bindir)) return;
  if (!FollowWay(directory, settings_from_bindir)) StorePath(directory, program_dir);
}

void FindSettingsDir(PathText& directory) {
  PathText program_dir;
  FindProgramDir(program_dir);
  ChooseSettingsDir(PathView(program_dir), CALLBAR_INSTALL_BINDIR, CALLBAR_SETTINGS_FROM_BINDIR,
                    directory);
}
