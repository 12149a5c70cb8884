// File services of the host. The only place, with the rest of src/platform/,
// that calls the operating system. Every call is made again when a signal
// interrupts it (platform/host_calls.h).
#pragma once

#include <cstddef>
#include <string_view>

/// The bytes that shape the board's text files: the line ends, and the mark
/// after which a text file holds nothing more.
inline constexpr char kCarriageReturn = 13;
inline constexpr char kLineFeed = 10;
inline constexpr char kEndOfTextMark = 26;

struct FileHandle {
  int descriptor = -1;
};

/// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no
/// file of the run takes its place; call first thing. Fatal when it cannot.
void OpenClosedStandardStreams();

/// Opens an existing regular file for reading; false when it cannot be opened
/// for whatever reason (a directory cannot be opened either). The file becomes
/// one of the run's own files, which ReplaceFileContents never replaces.
bool OpenForReading(const char* path, FileHandle& file);

/// Opens `name` in `directory` ("" for the current directory, else ending in "/")
/// for reading: the exact name, else the one entry whose name matches it when
/// letter case is ignored. False when neither can be opened.
bool OpenFixedName(std::string_view directory, std::string_view name, FileHandle& file);

/// Notes the existing files called `name` in the current directory (exact name
/// and any letter case) as the run's own files, which ReplaceFileContents never
/// replaces; nothing when there is none.
void NoteRunFiles(std::string_view name);

/// True when `path` names one of the run's own files (see OpenForReading and
/// NoteRunFiles) or the program itself; links are followed.
bool NamesRunFile(const char* path);

/// True when `first` and `second` name the same file: one existing file, or for a
/// file not made yet the same name in the same directory. Links are followed.
bool NameSameFile(const char* first, const char* second);

/// True when `path` names a file `name` of the current directory in any letter
/// case, made yet or not. Links are followed.
bool NamesFileOfAnyCase(const char* path, std::string_view name);

/// Reads up to `size` bytes; 0 at the end of the file. A failed read is fatal.
std::size_t ReadFileBytes(FileHandle file, char* bytes, std::size_t size, const char* path);

/// Closes the file; a failed close is fatal.
void CloseFile(FileHandle& file, const char* path);

/// Adds `bytes` at the end of the text file `name` in the current directory, in
/// one write: an existing file (exact name, else any letter case) is opened for
/// appending and an end-of-file mark (byte 26) in its last 128 bytes is removed
/// with what follows it, unless whole lines follow it or the file refuses to be
/// cut (append-only): the bytes then follow the mark. The file is created only
/// when no such file exists. An existing file is never emptied. Any other failure
/// is fatal.
void AppendToTextFile(const char* name, std::string_view bytes);

/// Writes all of `bytes` to standard output; a failure is fatal.
void WriteStandardOutput(std::string_view bytes);

/// Replaces the file at `path` with `bytes` so that a reader sees either the old
/// file or the whole new one: written beside it under a temporary name, flushed,
/// closed and renamed over it. A link is followed, a device or pipe written in
/// place. A failure, or a signal that ends the run, leaves the old file as it was
/// and no temporary file. One of the run's own files is not replaced: access
/// denied (fatal). An existing file that may be written but not replaced (no
/// temporary file can be made beside it, or the rename is refused) is rewritten
/// in place, locked against other runs: never cut before the new bytes are
/// written over the old ones, cut right after, then flushed; a failure puts the
/// old bytes back (all of them for an old file of up to 8 KiB, as a report is), and
/// contents larger than the file-size limit are not begun. A reader at that
/// moment may see a mix of both.
void ReplaceFileContents(const char* path, std::string_view bytes);
