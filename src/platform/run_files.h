// The run's own files: the settings file, the colour file and the caller log it
// reads, and its error log. The error log is never one of the files read, and the
// report never replaces any of them.
#pragma once

#include <sys/stat.h>

#include <string_view>

/// Notes `name` in `directory` ("" for the current directory, else ending in "/")
/// as a file the run reads, opened yet or not: the exact name, and unless `exact`
/// the entries whose name matches it when letter case is ignored, as they are when
/// it is checked. AppendToTextFile never adds to such a file. Both texts must last
/// for the run (the command line's words, the program-wide settings).
void NoteFileToRead(std::string_view directory, std::string_view name, bool exact);

/// Notes what standard input is, when it is a file, as a file the run reads, for
/// a run that will read its caller log there: before any line goes to the error
/// log, which must never be it.
void NoteStandardInputToRead();

/// Notes the existing files called `name` in the current directory (exact name
/// and any letter case) as the run's own files, which ReplaceFileContents never
/// replaces, and `name` itself: a report path whose last part is `name` in any
/// letter case, in the current directory, is refused whether or not it exists.
void NoteRunFiles(std::string_view name);

/// True when `path` names one of the run's own files (opened for reading, or
/// noted by NoteRunFiles), the program itself, or the place NoteRunFiles noted;
/// links are followed.
bool NamesRunFile(const char* path);

/// True when `first` and `second` name the same file: one existing file, or for a
/// file not made yet the same name in the same directory. Links are followed.
bool NameSameFile(const char* first, const char* second);

// For the file services of the platform.

/// Keeps the identity of a file just opened for reading (`status` is its fstat)
/// for the rest of the run, as one of the files the run reads.
void HoldFileRead(int descriptor, const struct stat& status);

/// Closes the descriptors that hold the files read so far, keeping their
/// identities, for a file the run must open when no descriptor is left; false
/// when none was held.
bool ReleaseHeldDescriptors();

/// True when `status` is a file the run reads, opened yet or not.
bool IsFileRead(const struct stat& status);

/// True when `status` is one of the run's own files (opened for reading, or
/// noted by NoteRunFiles), or the program itself.
bool IsRunFile(const struct stat& status);

/// True when `path` names the place of the files NoteRunFiles noted: that name in
/// any letter case, in the current directory, whether or not such a file exists.
bool NamesNotedPlace(std::string_view path);
