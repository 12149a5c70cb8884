// The error log callbar.err and the date stamp that ends each of its lines.
#include "run/error_log.h"

#include <cstddef>
#include <cstring>

#include "platform/append_text.h"
#include "platform/standard_streams.h"
#include "util/conversions.h"

namespace {

// Indexed by the day of the week, 0 being Sunday. Every name but Wednesday's fills
// eight characters, so the stamp is 19 characters long, 20 on a Wednesday.
constexpr std::string_view kDayNames[7] = {
    "  SUNDAY", "  MONDAY", " TUESDAY", "WEDNESDAY", "THURSDAY", "  FRIDAY", "SATURDAY",
};

// A stamp, its message and the line end always fit: messages are ShortTexts.
constexpr std::size_t kLineCapacity = kShortTextCapacity + 32;

// The lines this run added, kept for a sysop at a terminal. A run adds at most
// three; any beyond the room here are in the log alone.
constexpr int kKeptLines = 4;
char kept_lines[kKeptLines][kLineCapacity];
std::size_t kept_lengths[kKeptLines];
int kept_count = 0;

/// Appends `value` in decimal, with a "0" in front of a single digit.
void JoinTwoDigits(ShortText& text, int value) {
  if (value >= 0 && value <= 9) JoinText(text, "0");
  JoinText(text, TextView(FormatInteger(value, 0)));
}

}  // namespace

ShortText FormatStamp(const CalendarDate& date) {
  ShortText stamp;
  // The date service only gives 0 to 6; anything else still gets a name of the table.
  int weekday = date.weekday >= 0 && date.weekday <= 6 ? date.weekday : 0;
  StoreText(stamp, kDayNames[weekday]);
  JoinText(stamp, " ");
  JoinTwoDigits(stamp, date.month);
  JoinText(stamp, "-");
  JoinTwoDigits(stamp, date.day);
  JoinText(stamp, "-");
  JoinText(stamp, TextView(FormatInteger(date.year, 0)));
  return stamp;
}

void AppendErrorLine(std::string_view message) {
  message = FirstChars(message, kShortTextCapacity);
  ShortText stamp = FormatStamp(TodayDate());
  char line[kLineCapacity];
  std::size_t length = 0;
  std::memcpy(line + length, message.data(), message.size());
  length += message.size();
  std::memcpy(line + length, stamp.chars, stamp.length);
  length += stamp.length;
  line[length++] = '\r';
  line[length++] = '\n';
  // One write per line, so that several nodes sharing the log never mix their lines.
  AppendToTextFile("callbar.err", std::string_view(line, length));
  if (kept_count < kKeptLines) {
    // Kept without its CR LF: it is repeated as a line of standard error.
    std::memcpy(kept_lines[kept_count], line, length - 2);
    kept_lengths[kept_count++] = length - 2;
  }
}

void RepeatErrorLines() {
  if (kept_count == 0 || !StandardErrorIsTerminal()) return;
  for (int i = 0; i < kept_count; ++i) {
    char line[kLineCapacity + 16];
    std::size_t length = 0;
    constexpr std::string_view kPrefix = "callbar: ";
    std::memcpy(line, kPrefix.data(), kPrefix.size());
    length += kPrefix.size();
    std::memcpy(line + length, kept_lines[i], kept_lengths[i]);
    length += kept_lengths[i];
    line[length++] = '\n';
    WriteStandardError(std::string_view(line, length));
  }
}
