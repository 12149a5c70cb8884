// The run's own files: the settings file, the colour file and the caller logs it
// reads, and its error log. The error log is never one of the files read, and
// neither the report nor an output replaces any of them. The file services ask
// through the guard GuardRunFiles sets (platform/file_guard.h).
#pragma once

#include <string_view>

#include "platform/file_identity.h"

/// Sets the guard by which the file services keep the run's files: before the
/// run opens its first file.
void GuardRunFiles();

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

/// True when `identity` is one of the run's own files: one it reads (opened yet
/// or not), one NoteRunFiles noted, or the program itself.
bool IsOwnFile(const FileIdentity& identity);
