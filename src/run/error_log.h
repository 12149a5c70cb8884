// The error log callbar.err and the date stamp that ends each of its lines.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/clock.h"
#include "util/short_text.h"

/// The error log, in the current directory, under any letter case.
inline constexpr char kErrorLogName[] = "callbar.err";

inline constexpr std::string_view kConfigMissing = "CALLBAR Config File not Found on: ";
inline constexpr std::string_view kNodeInvalid =
    "Node Number Invalid, Defaulting To All Nodes On: ";
inline constexpr std::string_view kColoursMissing = "CALLBAR Color Config File not Found on: ";
inline constexpr std::string_view kCallerLogMissing = "Callers.Log Not Found on ";

/// Day name, a space, MM-DD-YYYY: 19 characters, 20 on a Wednesday.
ShortText FormatStamp(const CalendarDate& date);

/// Adds the message, today's stamp and CR LF to callbar.err in one write, and
/// keeps the line for RepeatErrorLines with `detail`: what was tried and why it
/// failed, for standard error only.
void AppendErrorLine(std::string_view message, std::string_view detail = {});

/// Writes to standard error, terminal or not, each line this run added to
/// callbar.err: "callbar: ", the line, " (" detail ")" when it has one, LF. Bytes
/// of the detail that would steer a terminal are shown as "?".
void RepeatErrorLines();
