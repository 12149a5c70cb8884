// Finding and reading the settings file CALLBAR.CFG.
#pragma once

#include <cstddef>
#include <string_view>

#include "settings/run_settings.h"
#include "settings/setting_lines.h"

/// The settings file's name in the program's directory.
inline constexpr std::string_view kSettingsName = "CALLBAR.CFG";

/// What reading the settings file came to; the run decides what is logged.
enum class SettingsOutcome {
  kRead,         // every field filled
  kNodeInvalid,  // filled, but the node line is not a number: all nodes are counted
  kMissing,      // the settings file cannot be opened; only ProgramDir is set
};

/// Fixes ProgramDir, reads the settings file (`named_path` as given, or when it
/// is null ProgramDir + CALLBAR.CFG) and fills the main fields.
SettingsOutcome LoadSettings(const char* named_path, RunSettings& settings);

/// Fills SystemName, ReportPath, NodeText, NodeNumber and AllNodes from the
/// three slots, the board name turned from UTF-8 into code page 437 when the file
/// was marked as UTF-8; false when the node line is not a number (all nodes are
/// counted).
bool FillSettings(const SettingLine& lines, RunSettings& settings);

/// Makes `text` the node line: NodeText, NodeNumber and AllNodes as a node line
/// of the settings file gives them; false when it is not a number (all nodes are
/// counted).
bool TakeNodeLine(std::string_view text, RunSettings& settings);

/// The longest name of where a node line came from that DescribeNodeLine shows.
inline constexpr std::size_t kLongestNodeSource = 32;

/// What is wrong with a node line that is not a node number, with the line as it
/// was read and `source`, where it came from: "node line 'x' is not a node
/// number". Valid until the next call.
std::string_view DescribeNodeLine(const RunSettings& settings,
                                  std::string_view source = "node line");
