// Finding and reading the settings file CALLBAR.CFG.
#pragma once

#include "settings/run_settings.h"
#include "settings/setting_lines.h"

/// Fixes ProgramDir, reads the settings file (the first argument, else
/// ProgramDir + CALLBAR.CFG) and fills the main fields. A settings file that
/// cannot be opened is logged and ends the run with status 1.
void LoadSettings(int argc, char** argv, RunSettings& settings);

/// Fills SystemName, ReportPath, NodeText, NodeNumber and AllNodes from the
/// three slots; false when the node line is not a number (all nodes are counted).
bool FillSettings(const SettingLine& lines, RunSettings& settings);
