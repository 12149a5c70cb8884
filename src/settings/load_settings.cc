#include "settings/load_settings.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/files.h"
#include "platform/line_reader.h"
#include "settings/settings_dir.h"
#include "util/code_page_437.h"
#include "util/number_parsing.h"

bool FillSettings(const SettingLine& lines, RunSettings& settings) {
  // A file marked as UTF-8 names the board in UTF-8; the report is code page 437.
  // Its other lines are paths and numbers, taken byte for byte either way.
  settings.SystemName = lines.MarkedUtf8 ? Cp437FromUtf8(TextView(lines.Slot[1])) : lines.Slot[1];
  settings.ReportPath = lines.Slot[3];
  return TakeNodeLine(TextView(lines.Slot[2]), settings);
}

bool TakeNodeLine(std::string_view text, RunSettings& settings) {
  StoreText(settings.NodeText, text);
  ParsedInteger node = ParseInteger(TextView(settings.NodeText));
  // A node number is kept in 16 bits. A value that does not fit is refused like
  // any other non-number rather than wrapped, so that 65536 cannot turn into 0
  // and select all nodes without a word in the error log.
  bool valid = node.status == 0 && node.value >= INT16_MIN && node.value <= INT16_MAX;
  settings.NodeNumber = valid ? static_cast<std::int16_t>(node.value) : 0;
  settings.AllNodes = settings.NodeNumber == 0;
  return valid;
}

std::string_view DescribeNodeLine(const RunSettings& settings, std::string_view source) {
  constexpr std::string_view kQuote = " '";
  constexpr std::string_view kBack = "' is not a node number";
  static char described[kLongestNodeSource + kQuote.size() + kShortTextCapacity + kBack.size()];
  source = FirstChars(source, kLongestNodeSource);
  std::size_t used = 0;
  for (std::string_view piece : {source, kQuote, TextView(settings.NodeText), kBack}) {
    std::memcpy(described + used, piece.data(), piece.size());
    used += piece.size();
  }
  return std::string_view(described, used);
}

SettingsOutcome LoadSettings(const char* named_path, RunSettings& settings) {
  FindSettingsDir(settings.ProgramDir);

  // The path as the user named it, or the fixed name in the program's own
  // directory; the latter is also found when its letter case differs.
  PathText path;
  FileHandle file;
  bool opened;
  if (named_path != nullptr) {
    StorePath(path, named_path);
    opened = OpenForReading(named_path, file);
  } else {
    StorePath(path, PathView(settings.ProgramDir));
    JoinPath(path, kSettingsName);
    opened = OpenFixedName(PathView(settings.ProgramDir), kSettingsName, file);
  }
  if (!opened) return SettingsOutcome::kMissing;

  SettingLine lines;
  ReadSettingsFile(file, path.chars, 3, lines);
  return FillSettings(lines, settings) ? SettingsOutcome::kRead : SettingsOutcome::kNodeInvalid;
}
