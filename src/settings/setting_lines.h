// The line rule of both settings files: a ";" in the first column makes a
// comment line; every other line, an empty one too, is counted, and its value
// ends at its first ";". Nothing is trimmed. A UTF-8 byte-order mark at the very
// start, as a modern editor may save one, is no part of the first line.
#pragma once

#include "platform/line_reader.h"
#include "util/short_text.h"

inline constexpr int kMaxSettingLines = 7;

/// The values of the first counted lines: Slot[1] to Slot[7] (Slot[0] unused).
struct SettingLine {
  ShortText Slot[kMaxSettingLines + 1];
  bool MarkedUtf8 = false;  // the text began with a UTF-8 byte-order mark, now dropped
};

/// Reads the text to its end; slots 1 to `limit` get the first counted values,
/// slots without a counted line are empty. A byte-order mark in front is dropped.
void ReadSettingLines(TextReader& reader, int limit, SettingLine& lines);

/// ReadSettingLines over an open settings file, which is then closed.
void ReadSettingsFile(FileHandle& file, const char* path, int limit, SettingLine& lines);
