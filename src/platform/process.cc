// Process services: where the running program lives, where it finds its settings,
// and the end of the run.
#include "platform/process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/letter_case.h"

// The build sets the install's directory of programs and the way from there to its
// settings directory; without them the settings are looked for beside the program.
#ifndef CALLBAR_INSTALL_BINDIR
#define CALLBAR_INSTALL_BINDIR "bin"
#endif
#ifndef CALLBAR_SETTINGS_FROM_BINDIR
#define CALLBAR_SETTINGS_FROM_BINDIR "."
#endif

namespace {

/// True when `path` names something other than a directory.
bool IsFileEntry(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && !S_ISDIR(status.st_mode);
}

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
  if (HoldsFile(program_dir, "CALLBAR.CFG") || HoldsFile(program_dir, "CALLBAR.COL")) return;
  // A program that lies elsewhere than in an install has only its own directory:
  // the way would lead to whatever happens to be there.
  if (!IsBinDir(program_dir, bindir)) return;
  if (!FollowWay(directory, settings_from_bindir)) StorePath(directory, program_dir);
}

void FindProgramDir(PathText& directory) {
  StorePath(directory, "/");
  char target[kPathCapacity + 1];
  const ssize_t length = readlink("/proc/self/exe", target, sizeof(target));
  // A failed or cut-off answer leaves the fallback; so does a path that is not absolute.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof(target) || target[0] != '/') {
    return;
  }
  std::size_t end = static_cast<std::size_t>(length);
  while (target[end - 1] != '/') --end;  // keeps everything up to the last "/"
  ChooseSettingsDir(std::string_view(target, end), CALLBAR_INSTALL_BINDIR,
                    CALLBAR_SETTINGS_FROM_BINDIR, directory);
}

void EndRun(int status) { std::exit(status & 0xFF); }
