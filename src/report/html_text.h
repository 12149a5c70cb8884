// The small pieces of text the web page is written with: the settings' and the
// log's texts escaped, numbers, shares and ISO dates.
#pragma once

#include <cstdint>
#include <string_view>

#include "report/output_text.h"
#include "util/calendar.h"

/// Text of the settings or the log, as the board's screen draws it, escaped for HTML.
void AddEscaped(OutputText& out, std::string_view cp437);

/// `value` (0 to 99) as two digits.
void AddTwoDigits(OutputText& out, int value);

/// `tenths` / 10 with one decimal ("12.5", "-0.5").
void AddTenths(OutputText& out, std::int64_t tenths);

/// The share `part` of `whole` in per cent with one decimal ("42.5 %"); "-" for a
/// whole of 0 or less.
void AddShare(OutputText& out, std::int64_t part, std::int64_t whole);

/// The day as YYYY-MM-DD.
void AddIsoDay(OutputText& out, CivilDay day);

/// "n call" or "n calls".
void AddCalls(OutputText& out, std::int64_t count);
