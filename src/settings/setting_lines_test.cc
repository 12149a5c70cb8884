/*
 * Runs the settings line rule over texts held in memory and compares the values left in the slots
 * with those expected. The tests go through one helper, which dirties the slots, reads the text
 * and checks that nothing is left unread, so a reader that stopped at the last wanted line would
 * fail. A table covers comment lines, line ends, long lines and byte-order marks with a limit of
 * 3; the remaining tests look at the mark flag, the limit and the slots that no line fills.
 */
#include "settings/setting_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "model/memory_text.h"
#include "platform/line_reader.h"

namespace {

/// The slots 1 to `limit` that the line rule yields from `bytes`, after checking
/// that the whole text was consumed.
SettingLine ReadAll(std::string_view bytes, int limit) {
  MemoryText text(bytes);
  TextReader& reader = text.reader;
  SettingLine lines;
  // ReadSettingLines must empty the slots itself, also those beyond the limit. With fresh slots a
  // missing reset would go unnoticed; the old text makes it show.
  for (ShortText& slot : lines.Slot) StoreText(slot, "stale");
  ReadSettingLines(reader, limit, lines);
  EXPECT_TRUE(AtEndOfText(reader)) << "the text is read to its end";
  return lines;
}

// The bytes are a std::string so that a case can be put together from long_line. slot[0] only
// keeps the numbering in step with SettingLine and is not compared.
struct LineCase {
  const char* name;
  std::string bytes;
  std::string slot[4];  // slots 1 to 3 at indexes 1 to 3
};

TEST(ReadSettingLinesTest, LineRule) {
  // Longer than the 255 characters a slot keeps, so the cases built from it show where the cut
  // falls.
  const std::string long_line(300, 'x');
  // In "a;b;c" the first semicolon is at place 2, so one character is copied and slot 1 is "a".
  // The lines ";" and ";;" are comments and leave the counter at 2, which is why "x;" puts "x" in
  // slot 2 and slot 3 stays empty. The line-end cases expect the first line end to set the rule
  // for the rest: after a line feed a lone carriage return is text, after a carriage return a lone
  // line feed is.
  const LineCase cases[] = {
      {"plain", "a\r\nb\r\nc\r\n", {"", "a", "b", "c"}},
      {"no final line end", "a\r\nb\r\nc", {"", "a", "b", "c"}},
      {"comments anywhere", ";x\r\na\r\n;y\r\n;z\r\nb\r\nc\r\n;w\r\n", {"", "a", "b", "c"}},
      {"comment after a space is counted", " ;x\r\na\r\nb\r\n", {"", " ", "a", "b"}},
      {"empty comment line", ";\r\na\r\n", {"", "a", "", ""}},
      {"empty lines count", "\r\n\r\nc\r\n", {"", "", "", "c"}},
      {"nothing trimmed", "  a  \r\n\tb\r\nc ;x\r\n", {"", "  a  ", "\tb", "c "}},
      {"value ends at first ;", "a;b;c\r\n;\r\n;;\r\nx;\r\n", {"", "a", "x", ""}},
      {"fewer lines than slots", "a\r\n", {"", "a", "", ""}},
      {"empty text", "", {"", "", "", ""}},
      {"comments only", ";a\r\n;b\r\n", {"", "", "", ""}},
      {"carriage return alone ends a line", "a\rb\rc\r", {"", "a", "b", "c"}},
      {"line feeds alone end the lines of a Unix text", "a\nb\nc\n", {"", "a", "b", "c"}},
      {"a Unix text drops a carriage return before a line feed",
       "a\n\r\nb\r\n",
       {"", "a", "", "b"}},
      {"a carriage return alone is text in a Unix text", "a\nb\rc\n", {"", "a", "b\rc", ""}},
      {"a line feed after the first carriage return is text",
       "a\r\nb\nc\r\n",
       {"", "a", "b\nc", ""}},
      {"extra line feed starts the next line", "a\r\n\nb\r\n", {"", "a", "\nb", ""}},
      {"carriage return twice gives an empty line", "a\r\r\nc\r\n", {"", "a", "", "c"}},
      {"byte 26 ends the text", "a\r\nb\x1A\r\nc\r\n", {"", "a", "b", ""}},
      {"long line gives 255 characters",
       long_line + "\r\nb\r\n",
       {"", std::string(255, 'x'), "b", ""}},
      {"; beyond 255 characters is never seen",
       long_line + ";z\r\nb\r\n",
       {"", std::string(255, 'x'), "b", ""}},
      {"; inside a long line", "ab;" + long_line + "\r\nb\r\n", {"", "ab", "b", ""}},
      {"comment line of 300 characters", ";" + long_line + "\r\na\r\n", {"", "a", "", ""}},
      {"a byte-order mark in front is dropped",
       "\xEF\xBB\xBF"
       "a\r\nb\r\n",
       {"", "a", "b", ""}},
      {"a comment line behind the mark", "\xEF\xBB\xBF;x\r\na\r\n", {"", "a", "", ""}},
      {"a mark on the second line is text",
       "a\r\n\xEF\xBB\xBF"
       "b\r\n",
       {"", "a",
        "\xEF\xBB\xBF"
        "b",
        ""}},
      {"half a mark is text",
       "\xEF\xBB"
       "a\r\n",
       {"",
        "\xEF\xBB"
        "a",
        "", ""}},
      {"a mark alone", "\xEF\xBB\xBF", {"", "", "", ""}},
  };
  for (const LineCase& c : cases) {
    SettingLine lines = ReadAll(c.bytes, 3);
    for (int slot = 1; slot <= 3; ++slot) {
      EXPECT_EQ(TextView(lines.Slot[slot]), c.slot[slot]) << c.name << ", slot " << slot;
    }
  }
}

TEST(ReadSettingLinesTest, TheMarkTellsAUtf8Text) {
  EXPECT_TRUE(ReadAll("\xEF\xBB\xBF"
                      "a\r\n",
                      3)
                  .MarkedUtf8);
  EXPECT_TRUE(ReadAll("\xEF\xBB\xBF", 3).MarkedUtf8);
  EXPECT_FALSE(ReadAll("a\r\n", 3).MarkedUtf8);
  EXPECT_FALSE(ReadAll("\x1A\xEF\xBB\xBF", 3).MarkedUtf8) << "behind the end of the text";
  EXPECT_FALSE(ReadAll("", 3).MarkedUtf8);
}

TEST(ReadSettingLinesTest, OnlyTheFirstLimitLinesAreKept) {
  std::string bytes;
  // Twenty lines outrun even the seven usable slots, so storing without the check against the
  // limit would write past the array.
  for (int i = 1; i <= 20; ++i) bytes += "line" + std::to_string(i) + "\r\n";
  SettingLine three = ReadAll(bytes, 3);
  EXPECT_EQ(TextView(three.Slot[3]), "line3");
  for (int slot = 4; slot <= kMaxSettingLines; ++slot) {
    EXPECT_EQ(three.Slot[slot].length, 0) << "slot " << slot << " is beyond the limit";
  }
  SettingLine seven = ReadAll(bytes, 7);
  for (int slot = 1; slot <= 7; ++slot) {
    EXPECT_EQ(TextView(seven.Slot[slot]), "line" + std::to_string(slot));
  }
}

TEST(ReadSettingLinesTest, SlotsWithoutALineAreEmptied) {
  SettingLine lines = ReadAll("a\r\n", 7);
  for (int slot = 2; slot <= 7; ++slot) EXPECT_EQ(lines.Slot[slot].length, 0) << slot;
}

}  // namespace
