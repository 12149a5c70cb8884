// The run's own files: the files it reads, noted by name or kept from their
// opening, and its error log; each known by its identity on the host.
#include "run/run_files.h"

#include "platform/file_guard.h"
#include "platform/file_identity.h"
#include "platform/host_calls.h"
#include "platform/letter_case.h"
#include "platform/link_target.h"
#include "platform/path_text.h"
#include "run/command_line.h"

namespace {

// The most files one run reads: the settings, the colours and every caller log.
constexpr int kMostFilesRead = kMostLogs + 8;

// The files the run read. Each is held open by a descriptor of its own, so that
// its identity cannot pass to a new file while the run lasts; the oldest gives
// way when all are taken, and all give way to a file the run must open when the
// host has no descriptor left.
struct KeptFile {
  int descriptor = -1;
  bool noted = false;
  FileIdentity identity;
};
KeptFile kept_files[kMostFilesRead];
int next_kept_file = 0;

// Other files of the run (the error log), noted just before the report, and the
// name they were noted by.
constexpr int kNotedFiles = 8;
FileIdentity noted_files[kNotedFiles];
int noted_file_count = 0;
PathText noted_name;

// The files the run reads, noted by name before they are opened: the name in its
// directory, found in any letter case unless it is `exact`. The texts are the
// caller's, which last for the run; one for each file a run may read, so none
// goes unchecked.
struct FileToRead {
  std::string_view directory;
  std::string_view name;
  bool exact = false;
};
FileToRead files_to_read[kMostFilesRead];
int file_to_read_count = 0;

/// True when `identity` is one of the files the run opened for reading.
bool IsKept(const FileIdentity& identity) {
  for (const KeptFile& kept : kept_files) {
    if (kept.noted && SameIdentity(kept.identity, identity)) return true;
  }
  return false;
}

void NoteIdentity(const char* path) {
  FileIdentity identity;
  if (noted_file_count < kNotedFiles && FindIdentity(path, identity)) {
    noted_files[noted_file_count++] = identity;
  }
}

void KeepFileRead(int descriptor, const FileIdentity& identity) {
  KeptFile& kept = kept_files[next_kept_file];
  next_kept_file = (next_kept_file + 1) % kMostFilesRead;
  if (kept.descriptor >= 0) DiscardDescriptor(kept.descriptor);
  kept.descriptor = HoldDescriptor(descriptor);  // -1: the identity alone
  kept.identity = identity;
  kept.noted = true;
}

bool ReleaseKeptFiles() {
  bool released = false;
  for (KeptFile& kept : kept_files) {
    if (kept.descriptor < 0) continue;
    DiscardDescriptor(kept.descriptor);
    kept.descriptor = -1;
    released = true;
  }
  return released;
}

bool IsFileRead(const FileIdentity& identity) {
  if (IsKept(identity)) return true;
  for (int i = 0; i < file_to_read_count; ++i) {
    const FileToRead& file = files_to_read[i];
    PathText path;
    if (!StorePath(path, file.directory) || !JoinPath(path, file.name)) continue;
    if (LeadsTo(path.chars, identity)) return true;
    if (file.exact) continue;
    const bool found = ScanForOtherCase(
        file.directory, file.name,
        [&identity](const PathText& other) { return LeadsTo(other.chars, identity); });
    if (found) return true;
  }
  return false;
}

bool IsRunFile(const FileIdentity& identity) {
  if (IsKept(identity)) return true;
  for (int i = 0; i < noted_file_count; ++i) {
    if (SameIdentity(noted_files[i], identity)) return true;
  }
  return IsProgramFile(identity);
}

/// True when `path` names the place of the files NoteRunFiles noted: that name in
/// any letter case, in the current directory, whether or not such a file exists.
bool NamesNotedPlace(std::string_view path) {
  const std::string_view directory = DirectoryPart(path);
  const std::string_view name(path.data() + directory.size(), path.size() - directory.size());
  if (noted_name.length == 0 || !SameIgnoringCase(name, PathView(noted_name))) return false;
  if (directory.empty()) return true;
  PathText folder;
  FileIdentity here;
  return StorePath(folder, directory) && FindIdentity(".", here) && LeadsTo(folder.chars, here);
}

}  // namespace

void GuardRunFiles() {
  FileGuard guard;
  guard.note_file_read = KeepFileRead;
  guard.release_descriptors = ReleaseKeptFiles;
  guard.is_file_read = IsFileRead;
  guard.is_run_file = IsRunFile;
  guard.names_run_place = NamesNotedPlace;
  SetFileGuard(guard);
}

void NoteStandardInputToRead() {
  FileIdentity identity;
  if (FindDescriptorIdentity(0, identity)) KeepFileRead(0, identity);
}

void NoteFileToRead(std::string_view directory, std::string_view name, bool exact) {
  if (file_to_read_count == kMostFilesRead) return;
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

bool NamesRunFile(const char* path) {
  FileIdentity identity;
  if (FindIdentity(path, identity) && IsRunFile(identity)) return true;
  PathText target;
  ResolveLinks(path, target);
  return NamesNotedPlace(PathView(target));
}

bool IsOwnFile(const FileIdentity& identity) { return IsFileRead(identity) || IsRunFile(identity); }
