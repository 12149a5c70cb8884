// OutputText: the bytes of one output beside the report, composed whole before
// the file is replaced, and the one home of how a figure or a text is written
// into an output: numbers, tenths, shares, hours and days, the texts of the
// settings and the log for the page (HTML) and as JSON strings, and the JSON's
// values. The writers lay out their output and reach here once for each piece.
// The text grows as needed: a JSON output names every caller log of the command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "util/calendar.h"

struct OutputText {
  char* bytes = nullptr;
  std::size_t length = 0;
  std::size_t capacity = 0;
};

/// Appends `piece`; running out of memory is fatal.
void AddBytes(OutputText& out, std::string_view piece);

/// The bytes so far, valid until the next addition.
inline std::string_view OutputView(const OutputText& out) {
  return std::string_view(out.bytes == nullptr ? "" : out.bytes, out.length);
}

/// Gives the memory back; the text is empty again.
void ReleaseOutput(OutputText& out);

// ---- Numbers and figures.

/// Appends the decimal digits of `value`, "-" in front when negative.
void AddNumber(OutputText& out, std::int64_t value);

/// `value` (0 to 99) as two digits.
void AddTwoDigits(OutputText& out, int value);

/// `tenths` / 10 with one decimal ("12.5", "-0.5").
void AddTenths(OutputText& out, std::int64_t tenths);

/// A count as a chart's value axis shows it: as it is below 10000 (9999), then in
/// thousands below ten million (12k, 12.5k), then in millions (25M, 25.5M).
void AddShortCount(OutputText& out, std::int64_t count);

/// The share `part` of `whole` in per cent with one decimal ("42.5 %"); "-" for a
/// whole of 0 or less.
void AddShare(OutputText& out, std::int64_t part, std::int64_t whole);

/// "n call" or "n calls".
void AddCalls(OutputText& out, std::int64_t count);

/// The hour (0 to 23) as "HH:00".
void AddHourOfDay(OutputText& out, int hour);

/// The day as YYYY-MM-DD.
void AddIsoDay(OutputText& out, CivilDay day);

// ---- Texts for the page.

/// Text of the settings or the log, as the board's screen draws it, escaped for HTML.
void AddEscaped(OutputText& out, std::string_view cp437);

/// A change from `before` to `now`: "+12 (+4.5 %)", "-3 (-1.2 %)" (with the minus
/// sign), "none"; the share, when there is one, in a span of its own, which a
/// narrow table puts below the count.
void AddChange(OutputText& out, std::int64_t now, std::int64_t before);

// ---- Values of the JSON object.

/// A JSON string of a code-page-437 text: quote, backslash and the control
/// characters escaped.
void AddJsonString(OutputText& out, std::string_view cp437);

/// A JSON string of a host path: its UTF-8 kept, any other byte as U+FFFD.
void AddJsonPath(OutputText& out, std::string_view path);

/// An ISO date (CCYY-MM-DD) as a JSON string, or null when not `known`.
void AddJsonDate(OutputText& out, bool known, std::string_view iso);

/// `size` counts as a JSON array, written on one line.
void AddJsonCounts(OutputText& out, const std::int32_t* counts, int size);
