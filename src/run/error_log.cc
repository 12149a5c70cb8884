// The error log callbar.err and the date stamp that ends each of its lines.
#include "run/error_log.h"

#include <cstddef>
#include <cstring>

#include "platform/append_text.h"
#include "platform/standard_streams.h"
#include "util/number_formatting.h"

namespace {

// Indexed by the day of the week, 0 being Sunday. Every name but Wednesday's fills
// eight characters, so the stamp is 19 characters long, 20 on a Wednesday.
constexpr std::string_view kDayNames[7] = {
    "  SUNDAY", "  MONDAY", " TUESDAY", "WEDNESDAY", "THURSDAY", "  FRIDAY", "SATURDAY",
};

// A stamp, its message and the line end always fit: messages are ShortTexts.
constexpr std::size_t kLineCapacity = kShortTextCapacity + 32;

// The lines this run added, as standard error shows them, kept to be written
// after the report. A run adds at most three; any beyond the room here are in the
// log alone. A detail is a path and a reason: a path may be as long as the host
// allows, and the current directory in front of it as long again.
constexpr int kKeptLines = 4;
constexpr std::size_t kKeptCapacity = kLineCapacity + 3 * 4096;
char kept_lines[kKeptLines][kKeptCapacity];
std::size_t kept_lengths[kKeptLines];
int kept_count = 0;

/// Appends `value` in decimal, with a "0" in front of a single digit.
void JoinTwoDigits(ShortText& text, int value) {
  if (value >= 0 && value <= 9) JoinText(text, "0");
  JoinText(text, TextView(FormatInteger(value, 0)));
}

/// Keeps the log's `line` of `length` bytes, CR LF included, with `detail` for
/// RepeatErrorLines: kept before the line is written, so that a line the error
/// log could not take still reaches the person.
void KeepForStandardError(const char* line, std::size_t length, std::string_view detail) {
  if (kept_count == kKeptLines) return;
  // The log's line without its CR LF, then the detail: one line of standard error.
  char* kept = kept_lines[kept_count];
  constexpr std::string_view kPrefix = "callbar: ";
  std::size_t used = 0;
  std::memcpy(kept, kPrefix.data(), kPrefix.size());
  used += kPrefix.size();
  std::memcpy(kept + used, line, length - 2);
  used += length - 2;
  if (!detail.empty()) {
    kept[used++] = ' ';
    kept[used++] = '(';
    // Room is left for ")" and LF; a longer detail is cut.
    used += ShowSafely(detail, kept + used, kKeptCapacity - used - 2);
    kept[used++] = ')';
  }
  kept[used++] = '\n';
  kept_lengths[kept_count++] = used;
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

void AppendErrorLine(std::string_view message, std::string_view detail) {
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
  KeepForStandardError(line, length, detail);
  // One write per line, so that several nodes sharing the log never mix their lines.
  AppendToTextFile(kErrorLogName, std::string_view(line, length));
}

void RepeatErrorLines() {
  for (int i = 0; i < kept_count; ++i) {
    WriteStandardError(std::string_view(kept_lines[i], kept_lengths[i]));
  }
}
