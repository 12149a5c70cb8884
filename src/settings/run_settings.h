// RunSettings: what the settings file and the colour file say, filled once at
// the start of the run and read-only afterwards.
#pragma once

#include <cstdint>

#include "platform/path_text.h"
#include "util/short_text.h"

/// The six colour texts and the ANSI flag of the colour file.
struct ColourTable {
  ShortText ColourEntry[6];  // entries 1 to 6 at indexes 0 to 5
  ShortText AnsiFlag;        // "Y" or "N"
};

struct RunSettings {
  ShortText SystemName;         // board name for the report title, as written
  ShortText ReportPath;         // path of the report file, as written
  ShortText NodeText;           // node line as written, spaces included
  std::int16_t NodeNumber = 0;  // NodeText as a number, 0 when it is none
  bool AllNodes = true;         // NodeNumber is 0: every node's calls count
  PathText ProgramDir;          // directory of the program's own file, ending in "/"
  ColourTable Colours;
};
