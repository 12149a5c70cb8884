// The rules of a caller record, in one place: the marks and texts a record's
// lines are tested for and the connect-speed tokens. Every reading of a record
// (the pass, its plain and its vector scans, the tests, the fuzzers) takes them
// from here; a fast scan that assumes something of them checks it at compile time.
// The connect class and the node of a call are read by the rules of call_origin.h.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

/// A header line holds this anywhere in its first 255 characters.
inline constexpr std::string_view kCallerMark = "CALLER #";
/// The first of these in a detail line is followed by the hour, the other by the date.
inline constexpr std::string_view kTimeMark = " at ";
inline constexpr std::string_view kDateMark = " on ";
/// The third line of an error-correcting connect holds this.
inline constexpr std::string_view kErrorCorrectionText = "Error Correction";
/// The ANSI line of a caller who chose ANSI graphics holds this.
inline constexpr std::string_view kAnsiText = "ANSI";
/// In one-node mode, the detail line holds this followed by the node text.
inline constexpr std::string_view kNodeWord = "Node ";

/// The connect-speed tokens: a detail line that holds row k as a plain substring
/// counts in SpeedCount entry k. A row added here is counted by every scan; one
/// that the vector scans cannot find stops the build there, saying why.
inline constexpr std::string_view kSpeedTokens[] = {"LOCAL", "300",  "1200",  "2400",
                                                    "4800",  "9600", "14400", "16800"};
inline constexpr int kSpeedCount = static_cast<int>(std::size(kSpeedTokens));

/// The rows by name, as the report shows them (the statistics block checks them
/// against its labels). A row added for another output goes behind these.
enum SpeedIndex { kLocal, k300, k1200, k2400, k4800, k9600, k14400, k16800 };

static_assert(kTimeMark.size() == kDateMark.size(),
              "the hour and the date are cut from behind marks of one length");
