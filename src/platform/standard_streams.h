// Standard error: the stream for a word to the person at the command line (a
// mistyped option, the problems of a run started by hand). Standard output stays
// the stream of the report and of a fatal error.
#pragma once

#include <cstddef>
#include <string_view>

/// Keeps the run's own words (a fatal error's line, the problems repeated) out of
/// standard output, standard error or both from now on: each is a file that
/// must take nothing of them (one of the run's files, the report, an output).
void BarStandardStreams(bool output, bool error);

/// True when BarStandardStreams barred the stream (1 standard output, 2 standard
/// error).
bool IsStandardStreamBarred(int descriptor);

/// Writes all of `bytes` to standard error, unless it is barred. A failure is not reported: there
/// is no other place to report it, and the run's outcome does not depend on it.
void WriteStandardError(std::string_view bytes);

/// `bytes` with every byte that would steer a terminal as "?": the control bytes,
/// DEL, the C1 controls as single bytes (0x80..0x9F outside a well-formed UTF-8
/// character) and in UTF-8 (0xC2 0x80..0x9F, one "?" for both). Well-formed UTF-8
/// characters and the other bytes stay. Writes at most `size` bytes to `shown`,
/// never part of a character, and returns how many.
std::size_t ShowSafely(std::string_view bytes, char* shown, std::size_t size);

/// Writes `text` to standard error as ShowSafely shows it.
void WriteShown(std::string_view text);
