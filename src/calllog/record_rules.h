// The rules of a caller record, in one place: the marks and texts a record's
// lines are tested for and the connect-speed tokens. Every reading of a record
// (the pass, its plain and its vector scans, the tests, the fuzzers) takes them
// from here; a fast scan that assumes something of them checks it at compile time.
// The connect class and the node of a call are read by the rules of call_origin.h.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

/// A header line holds this anywhere in its first 255 characters.
inline constexpr std::string_view kCallerMark = "CALLER #";
/// The first of these in a detail line is followed by the hour, the other by the date.
inline constexpr std::string_view kTimeMark = " at ";
inline constexpr std::string_view kDateMark = " on ";
/// The date after the date mark, MM-DD-YY, is this many characters.
inline constexpr std::size_t kDatePieceSize = 8;
/// The third line of an error-correcting connect holds this.
inline constexpr std::string_view kErrorCorrectionText = "Error Correction";
/// The ANSI line of a caller who chose ANSI graphics holds this.
inline constexpr std::string_view kAnsiText = "ANSI";
/// In one-node mode, the detail line holds this followed by the node text.
inline constexpr std::string_view kNodeWord = "Node ";

/// A connect speed: the token a detail line holds for it and how the outputs
/// name it. A detail line that holds row k's token as a plain substring counts in
/// SpeedCount entry k.
struct SpeedRule {
  std::string_view token;
  std::string_view name;  // the report's and the page's name of the speed
  std::string_view key;   // its key in the JSON object's "speeds"
  bool bit_rate;          // a rate in bits per second, which the page says
};

/// A speed named by its rate: the token, the name and the key are its digits.
constexpr SpeedRule BitRate(std::string_view digits) { return {digits, digits, digits, true}; }

/// The connect speeds. A row added here is counted by every scan and shown by
/// every output; one that the vector scans or the report's layout cannot serve
/// stops the build there, saying why.
inline constexpr SpeedRule kSpeedRules[] = {
    {"LOCAL", "Local", "local", false},
    BitRate("300"),
    BitRate("1200"),
    BitRate("2400"),
    BitRate("4800"),
    BitRate("9600"),
    BitRate("14400"),
    BitRate("16800"),
};
inline constexpr int kSpeedCount = static_cast<int>(std::size(kSpeedRules));

/// The tokens alone, in the rules' order, for the scans.
inline constexpr std::array<std::string_view, kSpeedCount> kSpeedTokens = [] {
  std::array<std::string_view, kSpeedCount> tokens{};
  for (int k = 0; k < kSpeedCount; ++k) tokens[k] = kSpeedRules[k].token;
  return tokens;
}();

/// The rows by name, for the outputs that lay out certain speeds in certain places.
enum SpeedIndex { kLocal, k300, k1200, k2400, k4800, k9600, k14400, k16800 };
static_assert(k16800 < kSpeedCount, "every speed named here is a row of kSpeedRules");

static_assert(
    [] {
      for (const SpeedRule& rule : kSpeedRules) {
        if (rule.token.empty() || rule.name.empty() || rule.key.empty()) return false;
      }
      return true;
    }(),
    "every speed has a token to count it by, a name and a key to show it by");

static_assert(kTimeMark.size() == kDateMark.size(),
              "the hour and the date are cut from behind marks of one length");
