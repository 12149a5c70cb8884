// Process services: the program's own directory, where it finds its settings, and
// the end of the run.
#pragma once

#include <string_view>

#include "platform/path_text.h"

/// The directory the settings are read from, ending in "/": the program's own
/// directory when CALLBAR.CFG or CALLBAR.COL lies there (any letter case), else,
/// for a program in the install's bin directory, the install's settings directory
/// found from it. "/" when the host does not say where the program is.
void FindProgramDir(PathText& directory);

/// The settings directory for a program in `program_dir` (ending in "/"):
/// `program_dir` when it holds CALLBAR.CFG or CALLBAR.COL, or when it does not end
/// in "/" + `bindir` + "/"; else `program_dir` followed by the relative way
/// `settings_from_bindir`, without "." and "..".
void ChooseSettingsDir(std::string_view program_dir, std::string_view bindir,
                       std::string_view settings_from_bindir, PathText& directory);

/// Ends the run with `status` (0 to 255).
[[noreturn]] void EndRun(int status);
