// Standard error: the stream for a word to the person at the command line (a
// mistyped option, the problems of a run started by hand). Standard output stays
// the stream of the report and of a fatal error.
#pragma once

#include <string_view>

/// True when standard error is open on a terminal.
bool StandardErrorIsTerminal();

/// Writes all of `bytes` to standard error. A failure is not reported: there is no
/// other place to report it, and the run's outcome does not depend on it.
void WriteStandardError(std::string_view bytes);
