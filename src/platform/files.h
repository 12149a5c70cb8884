// Opening and reading the board's files. The only place, with the rest of
// src/platform/, that calls the operating system. Every call is made again when
// a signal interrupts it (platform/host_calls.h).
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

/// True when `path` names something other than a directory.
bool IsFileEntry(const char* path);

/// Opens an existing regular file for reading; false when it cannot be opened
/// for whatever reason (a directory cannot be opened either), and the path and
/// reason are noted for LastOpenFailure. The file becomes one of the files the
/// run reads (platform/file_guard.h).
bool OpenForReading(const char* path, FileHandle& file);

/// True when standard input is a terminal.
bool StandardInputIsTerminal();

/// True when `path` leads to a terminal (/dev/tty, /dev/stdin at a terminal);
/// only a character device is opened to ask, so a FIFO sees no reader come and go.
bool PathIsTerminal(const char* path);

/// Opens standard input for reading as a file of its own (a pipe, a file, a
/// terminal), which can be closed without closing standard input; false when it
/// is a directory, cannot be read or was closed when the run began, noted for
/// LastOpenFailure. A file opened by name is refused in the same way when it is
/// the stand-in of a standard input that was closed (/dev/stdin).
bool OpenStandardInput(FileHandle& file);

/// How messages name standard input, read as a file.
inline constexpr char kStandardInputName[] = "standard input";

/// Gives a pipe room for `size` bytes, so that a reader that takes that much at
/// a time is not woken for every few pages (a pipe holds 64 KiB at first);
/// anything else is left as it is.
void WidenPipe(FileHandle file, std::size_t size);

/// Lets the run open as many files as the host allows: the open-file limit is
/// raised to its hard limit (each file read takes two descriptors: one keeps its
/// identity for ReplaceFileContents).
void AllowOpenFiles();

/// The number of files the run may have open at once now; -1 for no limit.
long OpenFileLimit();

/// True when the last failure noted for LastOpenFailure came of the open-file
/// limit (the run's, or the host's own), not of the file itself.
bool OpenFailedForLimit();

/// Opens `name` in `directory` ("" for the current directory, else ending in "/")
/// for reading: the exact name, else the one entry whose name matches it when
/// letter case is ignored. False when neither can be opened; LastOpenFailure
/// then names the last one tried.
bool OpenFixedName(std::string_view directory, std::string_view name, FileHandle& file);

/// Reads up to `size` bytes; 0 at the end of the file. A failed read is fatal.
std::size_t ReadFileBytes(FileHandle file, char* bytes, std::size_t size, const char* path);

/// Closes the file; a failed close is fatal.
void CloseFile(FileHandle& file, const char* path);

/// Writes all of `bytes` to standard output; a failure is fatal.
void WriteStandardOutput(std::string_view bytes);
