// The last file the run could not open for reading: the path tried and the host's
// reason, for the person who runs the program. The error log keeps the board's own
// lines; this says what lies behind one of them.
#pragma once

#include <string_view>

/// Notes that `path` could not be opened, with the host's error number. A relative
/// path is noted from the current directory; a name that is no path ("standard
/// input", `is_path` false) as it is.
void NoteOpenFailure(std::string_view path, int error_number, bool is_path = true);

/// "PATH: reason" of the last failure noted, e.g. "/srv/bbs/CALLERS.LOG: Permission
/// denied"; "" when none was. Valid until the next failure is noted.
std::string_view LastOpenFailure();

/// The host's error number of the last failure noted; 0 when none was.
int LastOpenErrorNumber();
