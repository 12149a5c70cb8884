// What the file services ask before they read, add to or replace a file: which
// files the run holds as its own is the run's to say (run/run_files.h), and it
// answers through the guard it sets. Without a guard every file may be read,
// added to or replaced.
#pragma once

#include <string_view>

#include "platform/file_identity.h"

struct FileGuard {
  /// Told of each file opened for reading, open on `descriptor`.
  void (*note_file_read)(int descriptor, const FileIdentity& identity) = nullptr;
  /// Gives back the descriptors kept for the files read, for a file that must be
  /// opened when the host has none left; false when none was kept.
  bool (*release_descriptors)() = nullptr;
  /// True when no line may be added to the file: one the run reads.
  bool (*is_file_read)(const FileIdentity& identity) = nullptr;
  /// True when the file may not be replaced: one of the run's own files.
  bool (*is_run_file)(const FileIdentity& identity) = nullptr;
  /// True when `path` (links followed) names a place kept for the run's own
  /// files, whether or not a file stands there yet.
  bool (*names_run_place)(std::string_view path) = nullptr;
};

/// Sets the guard the file services ask from now on.
void SetFileGuard(const FileGuard& guard);

/// The guard's answers, or the answers of no guard.
void NoteFileRead(int descriptor, const FileIdentity& identity);
bool ReleaseKeptDescriptors();
bool IsGuardedFileRead(const FileIdentity& identity);
bool IsGuardedRunFile(const FileIdentity& identity);
bool NamesGuardedPlace(std::string_view path);
