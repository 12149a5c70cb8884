#include "settings/setting_lines.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "util/text_ops.h"

namespace {

// Settings files are small; lines that run past one fill are read across fills.
constexpr std::size_t kSettingsBufferSize = 4096;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

/// Passes over a UTF-8 byte-order mark at the start of the text; true when one stood there.
bool SkipByteOrderMark(TextReader& reader) {
  const auto unread = [&reader] {
    const BufferedText bytes = BufferedBytes(reader);
    return std::string_view(bytes.text + bytes.position, bytes.end - bytes.position);
  };
  while (unread().size() < kByteOrderMark.size() && FillBuffer(reader)) {
  }
  const std::string_view left = unread();
  if (left.size() < kByteOrderMark.size() ||
      std::string_view(left.data(), kByteOrderMark.size()) != kByteOrderMark) {
    return false;
  }
  ConsumeBytes(reader, kByteOrderMark.size());
  return true;
}

}  // namespace

void ReadSettingLines(TextReader& reader, int limit, SettingLine& lines) {
  if (limit > kMaxSettingLines) limit = kMaxSettingLines;
  for (ShortText& slot : lines.Slot) slot.length = 0;
  lines.MarkedUtf8 = SkipByteOrderMark(reader);
  int counter = 1;
  // The whole text is read even after the last wanted line, so that a file is
  // always consumed the same way however many lines it holds.
  while (!AtEndOfText(reader)) {
    std::string_view line = ReadLineView(reader);
    // Only the very first column makes a comment: " ;" is a counted line.
    if (!line.empty() && line.front() == ';') continue;
    std::int16_t semicolon = FindText(";", line);
    std::string_view value = semicolon == 0 ? line : CopyView(line, 1, semicolon - 1);
    if (counter <= limit) StoreText(lines.Slot[counter], value);
    ++counter;
  }
}

void ReadSettingsFile(FileHandle& file, const char* path, int limit, SettingLine& lines) {
  char buffer[kSettingsBufferSize + kReadBehind + kReadAhead];
  TextReader reader;
  AttachTextFile(reader, file, path, buffer, sizeof buffer);
  ReadSettingLines(reader, limit, lines);
  CloseFile(file, path);
}
