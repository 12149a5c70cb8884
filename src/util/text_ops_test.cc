/*
 * Checks the text operations mostly through tables of inputs and expected results, chosen around
 * the edges where arguments are clamped or text is cut. Each table row is run through one
 * operation and compared as a std::string, with the input printed on a mismatch. The operations
 * that edit in place get a fresh ShortText for each row, so no row depends on another.
 */
#include "util/text_ops.h"

#include <gtest/gtest.h>

#include <string>

#include "model/text_edits.h"

namespace {

// Copies by the stored length rather than up to a zero byte, so texts with zero bytes compare
// whole.
std::string Str(const ShortText& t) { return std::string(TextView(t)); }

TEST(ShortTextTest, StoringAndJoiningCutWithoutReport) {
  std::string long_text(300, 'x');
  EXPECT_EQ(MakeText(long_text).length, 255);
  ShortText t = MakeText(std::string(250, 'a'));
  // Only 5 places are left after 250 characters, so "bcdef" is kept and "gh" dropped.
  JoinText(t, "bcdefgh");
  EXPECT_EQ(t.length, 255);
  EXPECT_EQ(Str(t).substr(250), "bcdef");
  BoundedText<79> row;
  StoreText(row, long_text);
  EXPECT_EQ(row.length, 79);
  // Any byte may stand in a text.
  EXPECT_EQ(Str(MakeText(std::string("a\0\r\n\x1a", 5))).size(), 5u);
}

TEST(TextOpsTest, UpStringChangesOnlyAsciiLetters) {
  // The bytes 0x81 and 0xE9 lie outside a to z whether char is signed or not, so they must come
  // through unchanged.
  ShortText t = MakeText("abc xyz 09;\x81\xe9Z");
  UpString(t);
  EXPECT_EQ(Str(t), "ABC XYZ 09;\x81\xe9Z");
}

// The tab is not in the blank set, so "\tx" stays whole, and blanks behind the text are kept.
TEST(TextOpsTest, StripLeading) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"  \r\n \f\bx y ", "x y "}, {"\tx", "\tx"}, {" \r\n ", ""}, {"", ""}, {"a  ", "a  "},
  };
  for (const Case& c : cases) {
    ShortText t = MakeText(c.in);
    StripLeading(t);
    EXPECT_EQ(Str(t), c.out) << c.in;
  }
}

TEST(TextOpsTest, FindText) {
  struct Case {
    std::string pattern, text;
    int position;
  } cases[] = {
      {"ab", "xxabyyab", 3}, {"zz", "xxabyyab", 0}, {"a", "", 0},
      {"abcd", "abc", 0},    {"abc", "abc", 1},     {"AB", "ab", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FindText(c.pattern, c.text), c.position) << c.pattern;
}

// An index below 1 is raised to 1 without shortening the count: index -5 with count 2 still gives
// "ab".
TEST(TextOpsTest, CopyTextClampsIndexAndCount) {
  struct Case {
    std::string text;
    int index, count;
    std::string out;
  } cases[] = {
      {"abcde", 1, 8, "abcde"}, {"abcdef", 7, 1, ""},    {"abcdef", 6, 1, "f"},
      {"abcdef", 0, 2, "ab"},   {"abcdef", -5, 2, "ab"}, {"abcdef", 2, -1, ""},
      {"abcdef", 3, 0, ""},     {"", 1, 1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Str(CopyText(c.text, static_cast<std::int16_t>(c.index),
                           static_cast<std::int16_t>(c.count))),
              c.out)
        << c.text << " " << c.index << " " << c.count;
  }
}

// Index 5 of "abcde" is the last character and index 6 the first place past it, where nothing is
// removed.
TEST(TextOpsTest, DeleteTextClamps) {
  struct Case {
    std::string text;
    int index, count;
    std::string out;
  } cases[] = {
      {"ab", 1, 3, ""},        {"abcde", 10, 1, "abcde"}, {"abcde", 2, 2, "ade"},
      {"abcde", 4, 9, "abc"},  {"abcde", 2, 0, "abcde"},  {"abcde", 2, -3, "abcde"},
      {"abcde", 5, 1, "abcd"}, {"abcde", 6, 1, "abcde"},
  };
  for (const Case& c : cases) {
    ShortText t = MakeText(c.text);
    DeleteText(t, static_cast<std::int16_t>(c.index), static_cast<std::int16_t>(c.count));
    EXPECT_EQ(Str(t), c.out) << c.text << " " << c.index << " " << c.count;
  }
}

TEST(TextOpsTest, InsertTextClampsAndCuts) {
  struct Case {
    std::string piece, text;
    int index;
    std::string out;
  } cases[] = {
      {"XY", "abcdefgh", 7, "abcdefXYgh"},
      {"XY", "ab", 7, "abXY"},
      {"XY", "ab", 3, "abXY"},
      {"XY", "ab", 0, "XYab"},
      {"XY", "ab", 1, "XYab"},
      {"19", "03-15-94", 7, "03-15-1994"},
      {"", "ab", 2, "ab"},
  };
  for (const Case& c : cases) {
    ShortText t = MakeText(c.text);
    InsertText(c.piece, t, static_cast<std::int16_t>(c.index));
    EXPECT_EQ(Str(t), c.out) << c.piece << " " << c.text << " " << c.index;
  }
  // The text is already full at 255. With three characters put in behind the first, only 251 of
  // the other 254 fit, so the last "aab" goes and the text ends in an 'a'.
  const std::string source = std::string(254, 'a') + "b";
  ShortText full = MakeText(source);
  InsertText("XYZ", full, 2);
  EXPECT_EQ(full.length, 255);
  EXPECT_EQ(Str(full).substr(0, 5), "aXYZa");
  EXPECT_EQ(full.chars[254], 'a');  // the tail that no longer fits is dropped
}

}  // namespace
