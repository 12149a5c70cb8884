// Standard error: the stream for a word to the person at the command line (a
// mistyped option, the problems of a run started by hand). Standard output stays
// the stream of the report and of a fatal error.
#pragma once

#include <cstddef>
#include <string_view>

/// Writes all of `bytes` to standard error. A failure is not reported: there is no
/// other place to report it, and the run's outcome does not depend on it.
void WriteStandardError(std::string_view bytes);

/// `bytes` with every byte that would steer a terminal as "?": the control bytes,
/// DEL and the UTF-8 form of a C1 control (0xC2 0x80..0x9F, one "?" for both).
/// Writes at most `size` bytes to `shown` and returns how many.
std::size_t ShowSafely(std::string_view bytes, char* shown, std::size_t size);

/// Writes `text` to standard error as ShowSafely shows it.
void WriteShown(std::string_view text);
