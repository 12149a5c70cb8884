// Process services: the program's own directory and the end of the run.
#pragma once

#include <string_view>

#include "platform/path_text.h"

/// The directory that holds the running program, ending in "/"; "/" when the
/// host does not say where the program is.
void FindProgramDir(PathText& directory);

/// Ends the run with `status` (0 to 255).
[[noreturn]] void EndRun(int status);
