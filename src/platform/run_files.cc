// The run's own files: the files it reads, noted by name or held from their
// opening, and its error log; each known by its device and inode.
#include "platform/run_files.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/host_calls.h"
#include "platform/letter_case.h"
#include "platform/link_target.h"
#include "platform/path_text.h"

namespace {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

FileIdentity IdentityOf(const struct stat& status) { return {status.st_dev, status.st_ino}; }

bool SameFile(const FileIdentity& left, const FileIdentity& right) {
  return left.device == right.device && left.inode == right.inode;
}

// The files the run read. Each is held open by a descriptor of its own, so that
// its identity cannot pass to a new file while the run lasts; the oldest gives
// way when all are taken (a run reads the settings, the colours and up to 4096
// caller logs), and all give way to a file the run must open when the host has
// no descriptor left.
constexpr int kHeldFiles = 4096 + 8;
struct HeldFile {
  int descriptor = -1;
  bool noted = false;
  FileIdentity identity;
};
HeldFile held_files[kHeldFiles];
int next_held_file = 0;

// Other files of the run (the error log), noted just before the report, and the
// name they were noted by.
constexpr int kNotedFiles = 8;
FileIdentity noted_files[kNotedFiles];
int noted_file_count = 0;
PathText noted_name;

// The files the run reads, noted by name before they are opened: the name in its
// directory, found in any letter case unless it is `exact`. The texts are the
// caller's, which last for the run; one for each file a run may read (the
// settings, the colours and up to 4096 caller logs), so none goes unchecked.
struct FileToRead {
  std::string_view directory;
  std::string_view name;
  bool exact = false;
};
constexpr int kFilesToRead = 4096 + 8;
FileToRead files_to_read[kFilesToRead];
int file_to_read_count = 0;

// True when `identity` is one of the files the run opened for reading.
bool IsHeld(const FileIdentity& identity) {
  for (const HeldFile& held : held_files) {
    if (held.noted && SameFile(held.identity, identity)) return true;
  }
  return false;
}

bool IsAt(const char* path, const FileIdentity& identity) {
  struct stat status;
  return stat(path, &status) == 0 && SameFile(IdentityOf(status), identity);
}

void NoteIdentity(const char* path) {
  struct stat status;
  if (noted_file_count < kNotedFiles && stat(path, &status) == 0) {
    noted_files[noted_file_count++] = IdentityOf(status);
  }
}

}  // namespace

void HoldFileRead(int descriptor, const struct stat& status) {
  HeldFile& held = held_files[next_held_file];
  next_held_file = (next_held_file + 1) % kHeldFiles;
  if (held.descriptor >= 0) DiscardDescriptor(held.descriptor);
  held.descriptor = fcntl(descriptor, F_DUPFD_CLOEXEC, 3);  // -1: the identity alone
  held.identity = IdentityOf(status);
  held.noted = true;
}

bool ReleaseHeldDescriptors() {
  bool released = false;
  for (HeldFile& held : held_files) {
    if (held.descriptor < 0) continue;
    DiscardDescriptor(held.descriptor);
    held.descriptor = -1;
    released = true;
  }
  return released;
}

bool IsFileRead(const struct stat& status) {
  const FileIdentity identity = IdentityOf(status);
  if (IsHeld(identity)) return true;
  for (int i = 0; i < file_to_read_count; ++i) {
    const FileToRead& file = files_to_read[i];
    PathText path;
    if (!StorePath(path, file.directory) || !JoinPath(path, file.name)) continue;
    if (IsAt(path.chars, identity)) return true;
    if (file.exact) continue;
    const bool found = ScanForOtherCase(
        file.directory, file.name,
        [&identity](const PathText& other) { return IsAt(other.chars, identity); });
    if (found) return true;
  }
  return false;
}

bool NamesNotedPlace(std::string_view path) {
  const std::string_view directory = DirectoryPart(path);
  const std::string_view name(path.data() + directory.size(), path.size() - directory.size());
  if (noted_name.length == 0 || !SameIgnoringCase(name, PathView(noted_name))) return false;
  PathText folder;
  if (directory.empty()) return true;
  if (!StorePath(folder, directory)) return false;
  struct stat here;
  return stat(".", &here) == 0 && IsAt(folder.chars, IdentityOf(here));
}

bool IsRunFile(const struct stat& status) {
  const FileIdentity identity = IdentityOf(status);
  if (IsHeld(identity)) return true;
  for (int i = 0; i < noted_file_count; ++i) {
    if (SameFile(noted_files[i], identity)) return true;
  }
  struct stat program;
  return stat("/proc/self/exe", &program) == 0 && SameFile(IdentityOf(program), identity);
}

void NoteStandardInputToRead() {
  struct stat status;
  if (fstat(STDIN_FILENO, &status) == 0) HoldFileRead(STDIN_FILENO, status);
}

void NoteFileToRead(std::string_view directory, std::string_view name, bool exact) {
  if (file_to_read_count == kFilesToRead) return;
  files_to_read[file_to_read_count++] = {directory, name, exact};
}

void NoteRunFiles(std::string_view name) {
  PathText path;
  if (!StorePath(path, name)) return;
  noted_name = path;
  NoteIdentity(path.chars);
  ScanForOtherCase("", name, [](const PathText& other) {
    NoteIdentity(other.chars);
    return false;  // every one of them
  });
}

namespace {

// Where a path leads: the file when it exists, else the directory and the name
// it would be made under.
struct FilePlace {
  bool exists = false;
  FileIdentity file;
  bool directory_found = false;
  FileIdentity directory;
  PathText name;
};

void FindPlace(const char* path, FilePlace& place) {
  struct stat status;
  if (stat(path, &status) == 0) {
    place.exists = true;
    place.file = IdentityOf(status);
    return;
  }
  PathText target;
  ResolveLinks(path, target);
  const std::string_view directory = DirectoryPart(PathView(target));
  StorePath(place.name,
            std::string_view(target.chars + directory.size(), target.length - directory.size()));
  PathText directory_path;
  if (!StorePath(directory_path, directory.empty() ? std::string_view(".") : directory)) return;
  if (stat(directory_path.chars, &status) == 0) {
    place.directory_found = true;
    place.directory = IdentityOf(status);
  }
}

}  // namespace

bool NamesRunFile(const char* path) {
  struct stat status;
  if (stat(path, &status) == 0 && IsRunFile(status)) return true;
  PathText target;
  ResolveLinks(path, target);
  return NamesNotedPlace(PathView(target));
}

bool NameSameFile(const char* first, const char* second) {
  FilePlace one;
  FilePlace two;
  FindPlace(first, one);
  FindPlace(second, two);
  if (one.exists || two.exists) return one.exists && two.exists && SameFile(one.file, two.file);
  return one.directory_found && two.directory_found && SameFile(one.directory, two.directory) &&
         PathView(one.name) == PathView(two.name);
}
