#include "settings/load_colours.h"

#include <string_view>

#include "platform/files.h"
#include "platform/line_reader.h"
#include "util/text_ops.h"

namespace {

/// A colour name of the colour file and the escape text that replaces it.
struct ColourName {
  std::string_view name;
  std::string_view escape;
};

// The board's own files spell magenta "MAGNETA"; the right spelling is taken too.
// clang-format off
constexpr ColourName kColourNames[] = {
    {"RED", "\x1B[0;31m"},     {"BRED", "\x1B[1;31m"},
    {"BLUE", "\x1B[0;34m"},    {"BBLUE", "\x1B[1;34m"},
    {"GREEN", "\x1B[0;32m"},   {"BGREEN", "\x1B[1;32m"},
    {"CYAN", "\x1B[0;36m"},    {"BCYAN", "\x1B[1;36m"},
    {"MAGNETA", "\x1B[0;35m"}, {"BMAGNETA", "\x1B[1;35m"},
    {"MAGENTA", "\x1B[0;35m"}, {"BMAGENTA", "\x1B[1;35m"},
    {"BROWN", "\x1B[0;33m"},   {"YELLOW", "\x1B[1;33m"},
    {"GRAY", "\x1B[0;37m"},    {"WHITE", "\x1B[1;37m"},
};
// clang-format on

constexpr std::string_view kStartEntries[6] = {
    "\x1B[1;33m", "\x1B[1;36m", "\x1B[1;31m", "\x1B[1;37m", "\x1B[0;35m", "\x1B[1;33m",
};

/// True when every entry has `digit` as its third character.
bool AllThirdCharsAre(const ColourTable& colours, char digit) {
  for (const ShortText& entry : colours.ColourEntry) {
    // An entry of fewer than three characters has no third one and never matches.
    if (entry.length < 3 || CharAt(entry, 3) != digit) return false;
  }
  return true;
}

}  // namespace

void StartColours(ColourTable& colours) {
  for (int i = 0; i < 6; ++i) StoreText(colours.ColourEntry[i], kStartEntries[i]);
  StoreText(colours.AnsiFlag, "Y");
}

void FillColours(const SettingLine& lines, ColourTable& colours) {
  for (int i = 0; i < 6; ++i) {
    ShortText& entry = colours.ColourEntry[i];
    entry = lines.Slot[i + 1];
    UpString(entry);
    // Only a whole-value match counts: " RED" or "RED " stay as they are.
    for (const ColourName& colour : kColourNames) {
      if (TextEquals(entry, colour.name)) {
        StoreText(entry, colour.escape);
        break;
      }
    }
  }

  ShortText ansi = lines.Slot[7];
  UpString(ansi);
  StoreText(colours.AnsiFlag, CharAt(ansi, 1) == 'Y' ? "Y" : "N");

  // When all six share one intensity, the intensity digit and the ";" behind it
  // (characters 3 and 4 of an escape text) are dropped from every entry.
  if (AllThirdCharsAre(colours, '1') || AllThirdCharsAre(colours, '0')) {
    for (ShortText& entry : colours.ColourEntry) DeleteText(entry, 3, 2);
  }
}

bool LoadColours(RunSettings& settings) {
  StartColours(settings.Colours);

  FileHandle file;
  if (!OpenFixedName(PathView(settings.ProgramDir), kColoursName, file)) return false;

  PathText path;
  StorePath(path, PathView(settings.ProgramDir));
  JoinPath(path, kColoursName);
  SettingLine lines;
  ReadSettingsFile(file, path.chars, 7, lines);
  FillColours(lines, settings.Colours);
  return true;
}
