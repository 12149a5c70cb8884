// Where the settings are read from: beside the program, or the install's own
// settings directory.
#pragma once

#include <string_view>

#include "platform/path_text.h"

/// The directory the settings are read from, ending in "/": the program's own
/// directory when CALLBAR.CFG or CALLBAR.COL lies there (any letter case), else,
/// for a program in the install's bin directory, the install's settings directory
/// found from it. "/" when the host does not say where the program is.
void FindSettingsDir(PathText& directory);

/// The settings directory for a program in `program_dir` (ending in "/"):
/// `program_dir` when it holds CALLBAR.CFG or CALLBAR.COL, or when it does not end
/// in "/" + `bindir` + "/"; else `program_dir` followed by the relative way
/// `settings_from_bindir`, without "." and "..".
void ChooseSettingsDir(std::string_view program_dir, std::string_view bindir,
                       std::string_view settings_from_bindir, PathText& directory);
