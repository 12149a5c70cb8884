// Where a call came in: its connect class (a rate, a local log-on or a kind of
// line such as TELNET) and its node, each read from the call's detail line. The
// report's eight speed tokens stay as they are; these are counted beside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "util/short_text.h"

/// The longest word a connect class keeps; a longer word is of no class we name.
inline constexpr int kConnectWordCapacity = 15;

/// The blanks that cut a connect word: a space and a tab.
inline bool IsConnectBlank(char c) { return c == ' ' || c == '\t'; }

/// What the first word after a call's date piece says about its connect.
enum class ConnectKind : std::uint8_t {
  kUnknown,  // no word, or the word "Node"
  kRate,     // a word of decimal digits
  kLocal,    // LOCAL in any letter case
  kName,     // another word of letters: TELNET, SSH, RLOGIN
  kOther,    // any other word: digits and letters mixed, other bytes, too long
};

/// A connect class: its kind and the text it is shown by.
struct ConnectClass {
  ConnectKind kind = ConnectKind::kUnknown;
  // kRate: the digits without leading zeros ("0" for zeros only); kLocal: "LOCAL";
  // kName: the word in capitals; kUnknown and kOther: empty.
  BoundedText<kConnectWordCapacity> text{};
};

/// The connect class of a call from its detail line after its leading blanks:
/// the first word after the date piece (the eight characters after the first
/// " on "), a word being cut at a space or a tab. No " on ", no word: unknown.
ConnectClass ConnectClassOf(std::string_view detail);

/// ConnectClassOf from what follows the first " on " of the detail line, which
/// the pass has at hand.
ConnectClass ConnectClassAfterDate(std::string_view after_on);

/// A call whose detail line names no node.
inline constexpr std::int32_t kUnknownNode = -1;

/// The node of a call from its detail line: the decimal digits right after the
/// line's first "Node ", as a number (0 to 999999999); kUnknownNode when no
/// "Node " stands in the line, no digit follows it or the number has more than
/// nine digits after its leading zeros. Unlike the settings' node test, which
/// looks for "Node " and the node text anywhere, only the first "Node " counts.
std::int32_t NodeOfCall(std::string_view detail);

/// NodeOfCall for a detail line whose first "Node " stands at `at` (npos: none),
/// which a fast search of the pass has found.
std::int32_t NodeAtWord(std::string_view detail, std::size_t at);
