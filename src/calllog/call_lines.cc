#include "calllog/call_lines.h"

#include <algorithm>
#include <cstring>

#include "calllog/day_number.h"
#include "platform/console.h"
#include "util/conversions.h"
#include "util/short_text.h"

namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

/// A text to look for, and which of its characters is sought first: one that is
/// rare in caller logs, so that few places need a full comparison.
struct Pattern {
  std::string_view text;
  std::size_t anchor = 0;
};

/// Where the first occurrence of `pattern` in `line` at or after `from` begins,
/// or kNowhere.
std::size_t FindPattern(std::string_view line, const Pattern& pattern, std::size_t from = 0) {
  const std::size_t size = pattern.text.size();
  if (line.size() < size || from > line.size() - size) return kNowhere;
  const char* begin = line.data();
  const char* last = begin + (line.size() - size) + pattern.anchor;  // last possible anchor
  const char* probe = begin + from + pattern.anchor;
  const char sought = pattern.text[pattern.anchor];
  while (probe <= last) {
    const void* found = std::memchr(probe, sought, static_cast<std::size_t>(last - probe) + 1);
    if (found == nullptr) return kNowhere;
    const char* start = static_cast<const char*>(found) - pattern.anchor;
    if (std::memcmp(start, pattern.text.data(), size) == 0) {
      return static_cast<std::size_t>(start - begin);
    }
    probe = static_cast<const char*>(found) + 1;
  }
  return kNowhere;
}

/// True when `line` holds `text`, whose character at `anchor` is the one sought
/// first. The lines of a record mostly begin with what is looked for in them.
template <std::size_t N>
bool HoldsText(std::string_view line, const char (&text)[N], std::size_t anchor) {
  constexpr std::size_t size = N - 1;
  if (line.size() < size) return false;
  if (std::memcmp(line.data(), text, size) == 0) return true;
  // The front is looked at: the search goes on from the second place.
  return FindPattern(line, Pattern{std::string_view(text, size), anchor}, 1) != kNowhere;
}

/// What follows a mark of four characters that first stands at `at`; without
/// one, the line from its fourth character on, as if the mark had stood at its front.
std::string_view AfterMark(std::string_view detail, std::size_t at) {
  std::size_t cut = at == kNowhere ? 3 : at + 4;
  return detail.substr(std::min(cut, detail.size()));
}

/// The hour: the first two characters of `piece`, as a number.
std::int32_t CutCallHour(std::string_view piece) {
  if (piece.size() >= 2 && IsDecimalDigit(piece[0]) && IsDecimalDigit(piece[1])) {
    return (piece[0] - '0') * 10 + (piece[1] - '0');
  }
  return ParseInteger(CopyView(piece, 1, 2)).value;
}

/// The caller number: spaces and up to nine digits, the common form, are read
/// here; every other text is left to ParseInteger.
std::int32_t ParseCallerNumber(std::string_view number) {
  std::size_t i = 0;
  while (i < number.size() && number[i] == ' ') ++i;
  const std::size_t digits = number.size() - i;
  if (digits == 0 || digits > 9) return ParseInteger(number).value;
  std::int32_t value = 0;
  for (; i < number.size(); ++i) {
    if (!IsDecimalDigit(number[i])) return ParseInteger(number).value;
    value = value * 10 + (number[i] - '0');
  }
  return value;
}

/// A date text of at most ten characters.
struct CallDate {
  char chars[10];
  std::size_t length = 0;
  std::string_view View() const { return std::string_view(chars, length); }
};

/// The date text: the first eight characters of `piece` with the century put in
/// front of the seventh (or after a shorter piece). Years 00 to 68 are of this
/// century, every other piece of the last.
CallDate CutCallDate(std::string_view piece) {
  piece = piece.substr(0, std::min<std::size_t>(8, piece.size()));
  const bool this_century = piece.size() >= 8 && IsDecimalDigit(piece[6]) &&
                            IsDecimalDigit(piece[7]) &&
                            (piece[6] - '0') * 10 + (piece[7] - '0') <= 68;
  CallDate date;
  const std::size_t head = std::min<std::size_t>(6, piece.size());
  // A piece may be empty and have no characters at all to copy.
  std::copy(piece.begin(), piece.begin() + head, date.chars);
  date.chars[head] = this_century ? '2' : '1';
  date.chars[head + 1] = this_century ? '0' : '9';
  std::copy(piece.begin() + head, piece.end(), date.chars + head + 2);
  date.length = piece.size() + 2;
  return date;
}

/// True when the date cut from a `piece` of eight characters or more is `last`:
/// its first six characters and the two of its year are those of the piece. The
/// century is then the same too, as `last` was cut from a piece with that year.
bool SameDatePiece(const ShortText& last, std::string_view piece) {
  const std::string_view date = TextView(last);
  return piece.size() >= 8 && date.size() == 10 && std::memcmp(date.data(), piece.data(), 6) == 0 &&
         date[8] == piece[6] && date[9] == piece[7];
}

/// Takes the date of a call as the first or the latest date.
void CountNewDate(const CallDate& date, CallTally& tally) {
  if (tally.FirstRecord) {
    StoreText(tally.FirstDate, date.View());
    tally.FirstDay = DayNumber(date.View());
    StoreText(tally.LastDate, date.View());
    tally.LastDay = tally.FirstDay;
  } else if (!TextEquals(tally.LastDate, date.View())) {
    StoreText(tally.LastDate, date.View());
    tally.LastDay = DayNumber(date.View());
  }
}

}  // namespace

bool HoldsCallerMark(std::string_view line) {
  return HoldsText(line, "CALLER #", kCallerMarkAnchor);
}

bool HoldsErrorCorrection(std::string_view line) { return HoldsText(line, "Error Correction", 0); }

// "ANSI" is sought by its 'N'.
bool HoldsAnsi(std::string_view line) { return HoldsText(line, "ANSI", 1); }

bool HoldsNodeMarker(std::string_view detail, std::string_view marker) {
  const Pattern pattern{marker, 0};
  std::size_t at = FindPattern(detail, pattern);
  while (at != kNowhere) {
    std::size_t after = at + marker.size();
    if (after == detail.size() || !IsDecimalDigit(detail[after])) return true;
    at = FindPattern(detail, pattern, at + 1);
  }
  return false;
}

std::int32_t CallerNumberOf(std::string_view header) {
  header = StripBlanks(header);
  return ParseCallerNumber(header.size() > 8 ? header.substr(8) : std::string_view());
}

void CountDetail(std::string_view detail, const DetailMarks& marks, CallTally& tally) {
  std::int32_t hour = CutCallHour(AfterMark(detail, marks.at));
  // An hour with no entry is left out of the hours; the rest of the call counts.
  if (hour >= 0 && hour < 24) AddOne(tally.HourCount[hour]);

  const std::string_view piece = AfterMark(detail, marks.on);
  if (!tally.FirstRecord && SameDatePiece(tally.LastDate, piece)) {
    // Most calls share the date of the call before; its day number stands.
  } else {
    CountNewDate(CutCallDate(piece), tally);
  }

  CountSpeeds(marks.speeds, tally);
  tally.FirstRecord = false;
}

void RefreshProgressLine(const CallTally& tally) {
  if (!ConsoleActive()) {
    CheckBreak();
    return;
  }
  ShortText line = MakeText("Processing Call # ");
  JoinText(line, TextView(FormatInteger(tally.LastCaller, 0)));
  JoinText(line, " on ");
  JoinText(line, TextView(tally.LastDate));
  ConsoleRewriteRow(TextView(line));
}
