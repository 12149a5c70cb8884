/*
 * Runs ShowSafely over a table of byte strings and compares what it stores with the expected
 * bytes, then gives it a buffer too small for the input.
 */
#include "platform/standard_streams.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct ShownCase {
  const char* name;
  std::string_view bytes;
  std::string_view shown;
};

TEST(ShowSafelyTest, NothingThatSteersATerminalIsShown) {
  // Some literals are split after a byte such as 0x9B because a hex escape takes in the hex digits
  // that follow it: with "1m" joined on, the 1 would become part of the escape.
  const ShownCase cases[] = {
      {"a plain path", "/srv/bbs/CALLERS.LOG: Permission denied",
       "/srv/bbs/CALLERS.LOG: Permission denied"},
      {"control bytes and DEL", "a\x1B[2Jb\rc\nd\x7F", "a?[2Jb?c?d?"},
      {"UTF-8 stays", "/srv/caf\xC3\xA9/\xC5\x9B", "/srv/caf\xC3\xA9/\xC5\x9B"},
      {"a C1 control in UTF-8 is one ?",
       "a\xC2\x9B"
       "1m\xC2\x85",
       "a?1m?"},
      {"a C2 lead of a printable character", "\xC2\xA0", "\xC2\xA0"},
      {"a C2 lead at the end", "a\xC2", "a\xC2"},
      {"C1 controls as single bytes",
       "W\x9B"
       "2J\x85x\x80",
       "W?2J?x?"},
      {"continuation bytes 0x80..0x9F of whole characters stay", "\xC4\x80\xE2\x80\x9C",
       "\xC4\x80\xE2\x80\x9C"},
      {"a cut character: its C1-range bytes go", "\xE2\x80", "\xE2?"},
      {"an overlong form is no character", "\xE0\x80\x9B", "\xE0??"},
      {"code page 437 letters above 0x9F stay", "caf\xA0\xE9", "caf\xA0\xE9"},
  };
  for (const ShownCase& c : cases) {
    char shown[64];
    const std::size_t length = ShowSafely(c.bytes, shown, sizeof shown);
    EXPECT_EQ(std::string_view(shown, length), c.shown) << c.name;
  }
  char small[4];
  EXPECT_EQ(ShowSafely("abcdefgh", small, sizeof small), 4u) << "cut at the room given";
  // "ab" takes two of the four bytes and the three of E2 80 9C do not fit in the rest, so the
  // count stays at 2.
  EXPECT_EQ(ShowSafely("ab\xE2\x80\x9C", small, sizeof small), 2u) << "never inside a character";
}

}  // namespace
