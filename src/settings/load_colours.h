// Reading the colour file CALLBAR.COL from the program's directory.
#pragma once

#include <string_view>

#include "settings/run_settings.h"
#include "settings/setting_lines.h"

/// The colour file's name in the program's directory.
inline constexpr std::string_view kColoursName = "CALLBAR.COL";

/// Reads ProgramDir + CALLBAR.COL into the colour table; false when it cannot be
/// opened, and the start values stand.
bool LoadColours(RunSettings& settings);

/// The colours that stand when there is no colour file.
void StartColours(ColourTable& colours);

/// Fills the table from the seven values of a colour file that was read.
void FillColours(const SettingLine& lines, ColourTable& colours);
