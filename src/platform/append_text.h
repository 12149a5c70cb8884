// Adding lines to a text file of the board, the error log, as the board's own
// programs add them: never emptied, an end-of-file mark taken away first.
#pragma once

#include <string_view>

/// Adds `bytes` at the end of the text file `name` in the current directory, in
/// one write: an existing file (exact name, else any letter case) is opened for
/// appending and an end-of-file mark (byte 26) in its last 128 bytes is removed
/// with what follows it, unless whole lines follow it or the file refuses to be
/// cut (append-only): the bytes then follow the mark. The file is created only
/// when no such file exists. An existing file is never emptied. A file that is
/// one the run reads (NoteFileToRead, OpenForReading; links followed) is left
/// untouched: access denied (fatal). A FIFO takes the bytes only when a program
/// reads it, else the run ends (write fault). Any other failure is fatal.
void AppendToTextFile(const char* name, std::string_view bytes);
