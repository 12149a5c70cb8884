/*
 * Checks the connect class and the node of a call against tables of detail lines with the expected
 * answers written out. The last test compares two entry points with each other: the class read
 * from a whole line and the class read from the text behind its first " on ". The tests share no
 * state, and a failed check prints the line it was reading.
 */
#include "calllog/call_origin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Turns a kind into a word so that a failed comparison prints "rate" or "name" in place of a bare
// number. The "?" is reached only by a value outside the enumerators.
const char* KindName(ConnectKind kind) {
  switch (kind) {
    case ConnectKind::kUnknown:
      return "unknown";
    case ConnectKind::kRate:
      return "rate";
    case ConnectKind::kLocal:
      return "local";
    case ConnectKind::kName:
      return "name";
    case ConnectKind::kOther:
      return "other";
  }
  return "?";
}

// The connect class: the first word after the date piece, cut at a blank.
TEST(CallOriginTest, ConnectClassIsTheFirstWordAfterTheDate) {
  struct ClassCase {
    const char* detail;
    ConnectKind kind;
    const char* text;
  };
  using K = ConnectKind;
  // Several rows sit at a limit. Sixteen digits without a leading zero are too long and give
  // other, while a longer word made mostly of leading zeros shrinks to 31200. Fifteen letters are
  // kept as a name, sixteen are not. In "11-3-26 9600" the date piece takes in the blank after the
  // short date, so the word is still 9600; in "11-03-2026 9600" the piece ends after "11-03-20"
  // and leaves "26" as the word.
  const ClassCase cases[] = {
      {"Ann Lee from Oslo at 14:03 on 11-03-26 38400 Baud Node 2", K::kRate, "38400"},
      {"Ann at 14:03 on 11-03-26 57600", K::kRate, "57600"},
      {"Ann at 14:03 on 11-03-26 115200 Node 1", K::kRate, "115200"},
      {"Ann at 14:03 on 11-03-26   26400\tBaud", K::kRate, "26400"},
      {"Ann at 14:03 on 11-03-26\t2400", K::kRate, "2400"},
      {"Ann at 14:03 on 11-03-26 0300", K::kRate, "300"},
      {"Ann at 14:03 on 11-03-26 000", K::kRate, "0"},
      {"Ann at 14:03 on 11-03-26 000000000000000000031200", K::kRate, "31200"},
      {"Ann at 14:03 on 11-03-26 1234567890123456", K::kOther, ""},
      {"Ann at 14:03 on 11-03-26 LOCAL", K::kLocal, "LOCAL"},
      {"Ann at 14:03 on 11-03-26 Local Node 1", K::kLocal, "LOCAL"},
      {"Ann at 14:03 on 11-03-26 local", K::kLocal, "LOCAL"},
      {"Ann at 14:03 on 11-03-26 LOCALS", K::kName, "LOCALS"},
      {"Ann at 14:03 on 11-03-26 TELNET Node 3", K::kName, "TELNET"},
      {"Ann at 14:03 on 11-03-26 telnet", K::kName, "TELNET"},
      {"Ann at 14:03 on 11-03-26 Ssh", K::kName, "SSH"},
      {"Ann at 14:03 on 11-03-26 RLOGIN", K::kName, "RLOGIN"},
      {"Ann at 14:03 on 11-03-26 ABCDEFGHIJKLMNOP", K::kOther, ""},
      {"Ann at 14:03 on 11-03-26 ABCDEFGHIJKLMNO", K::kName, "ABCDEFGHIJKLMNO"},
      {"Ann at 14:03 on 11-03-26 V.34", K::kOther, ""},
      {"Ann at 14:03 on 11-03-26 28800bps", K::kOther, ""},
      {"Ann at 14:03 on 11-03-26 \x82t\x82", K::kOther, ""},
      {"Ann at 14:03 on 11-03-26 Node 2", K::kUnknown, ""},
      {"Ann at 14:03 on 11-03-26 NODE 2", K::kName, "NODE"},
      {"Ann at 14:03 on 11-03-26", K::kUnknown, ""},
      {"Ann at 14:03 on 11-03-26   ", K::kUnknown, ""},
      {"Ann at 14:03 on 11-3-26 9600", K::kRate, "9600"},
      {"Ann at 14:03 on 11-03-2026 9600", K::kRate, "26"},  // the piece is eight characters
      {"Ann at 14:03 on 11-03", K::kUnknown, ""},
      {"Ann at 14:03 11-03-26 9600 Node 1", K::kUnknown, ""},        // no " on "
      {"Ann on 11-03-26 9600 on 12-01-26 LOCAL", K::kRate, "9600"},  // the first " on "
      {"", K::kUnknown, ""},
  };
  for (const ClassCase& c : cases) {
    const ConnectClass found = ConnectClassOf(c.detail);
    EXPECT_STREQ(KindName(found.kind), KindName(c.kind)) << '"' << c.detail << '"';
    // Compares the whole text, so an unknown or other class must also come back with an empty one.
    EXPECT_EQ(TextView(found.text), c.text) << '"' << c.detail << '"';
  }
}

// The node: the digits right after the first "Node ".
TEST(CallOriginTest, NodeIsTheNumberAfterTheFirstNodeWord) {
  struct NodeCase {
    const char* detail;
    std::int32_t node;
  };
  // The rows fix where reading starts and stops. "Node 3b" gives 3 because the number ends at the
  // first character that is no digit, but a second blank or a sign right after the word gives no
  // node. "Node x Node 4" stays unknown, since a failed first match does not move on to the next.
  // In the row with Node 7 in front, the match before the date wins. Nine digits are the most that
  // count, once leading zeros are gone.
  const NodeCase cases[] = {
      {"Ann at 14:03 on 11-03-26 38400 Baud Node 2", 2},
      {"Ann at 14:03 on 11-03-26 38400 Baud Node 12", 12},
      {"Ann at 14:03 on 11-03-26 Node 02 more", 2},
      {"Ann at 14:03 on 11-03-26 Node 0", 0},
      {"Ann at 14:03 on 11-03-26 Node 3b", 3},
      {"Ann at 14:03 on 11-03-26 Node 999999999", 999999999},
      {"Ann at 14:03 on 11-03-26 Node 0000000000007", 7},
      {"Ann at 14:03 on 11-03-26 Node 1000000000", kUnknownNode},
      {"Ann at 14:03 on 11-03-26 Node x Node 4", kUnknownNode},
      {"Ann at 14:03 on 11-03-26 Node  4", kUnknownNode},
      {"Ann at 14:03 on 11-03-26 Node +4", kUnknownNode},
      {"Ann at 14:03 on 11-03-26 Node ", kUnknownNode},
      {"Ann at 14:03 on 11-03-26 Node", kUnknownNode},
      {"Ann at 14:03 on 11-03-26 node 4", kUnknownNode},
      {"Node 7 at 14:03 on 11-03-26 Node 4", 7},
      {"", kUnknownNode},
  };
  for (const NodeCase& c : cases) {
    EXPECT_EQ(NodeOfCall(c.detail), c.node) << '"' << c.detail << '"';
  }
}

// The pass's form reads what follows " on " just as the whole line is read.
TEST(CallOriginTest, ClassAfterDateAgreesWithClassOfLine) {
  // Covers a name, a rate, no word at all and a mixed word. Each line must hold " on ", because
  // the cut below does not test whether the search found it.
  const std::string details[] = {"x on 01-02-03 TELNET", "x on 01-02-03 9600 Node 1",
                                 "x on 01-02-03", "x on 01-02-03 x9"};
  for (const std::string& detail : details) {
    const ConnectClass whole = ConnectClassOf(detail);
    // The string made by substr lives until the end of this statement. The class holds its own
    // copy of the characters, so it can be compared afterwards.
    const ConnectClass after = ConnectClassAfterDate(detail.substr(detail.find(" on ") + 4));
    EXPECT_EQ(whole.kind, after.kind) << detail;
    EXPECT_EQ(TextView(whole.text), TextView(after.text)) << detail;
  }
}

}  // namespace
