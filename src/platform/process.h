// Process services: the program's own directory and the end of the run.
#pragma once

#include "platform/path_text.h"

/// The directory of the running program's own file, ending in "/"; just "/" when
/// the host does not say.
void FindProgramDir(PathText& directory);

/// Ends the run with `status` (0 to 255).
[[noreturn]] void EndRun(int status);
