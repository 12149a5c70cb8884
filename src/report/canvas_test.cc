/*
 * Compares whole canvas rows, byte for byte, with rows built by hand from the box characters.
 * Build makes a fresh canvas for a name, and Row gives a row's text for comparison. The frame is
 * checked once with a short name; the other tests vary the name's length, which moves or cuts the
 * title on row 1.
 */
#include "report/canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

std::string_view Row(const Canvas& canvas, int row) { return TextView(canvas.Row[row]); }

Canvas Build(std::string_view name) {
  Canvas canvas;
  BuildCanvas(MakeText(name), canvas);
  return canvas;
}

std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

const std::string kTitleFront = "\xB5 CallBar: Statistics For ";  // ╡

TEST(BuildCanvasTest, FramesTheBoxAndTheAxis) {
  Canvas canvas = Build("Board");
  // Five margin columns, an edge, 72 fill characters and an edge make the 79 columns.
  const std::string scale = "     \xD7" + Repeat('\xC4', 72) + "\xB6";   // ╫ ─ ╢
  const std::string blank = "     \xBA" + Repeat(' ', 72) + "\xBA";      // ║
  const std::string bottom = "     \xC8" + Repeat('\xCD', 72) + "\xBC";  // ╚ ═ ╝
  for (int row = 2; row <= 16; ++row) {
    bool separator = row == 2 || row == 7 || row == 12;
    EXPECT_EQ(Row(canvas, row), separator ? scale : blank) << "row " << row;
  }
  EXPECT_EQ(Row(canvas, 17), bottom);
  EXPECT_EQ(Row(canvas, 18),
            "       00 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 23");
  EXPECT_EQ(Row(canvas, 18).size(), 78u);
}

// The title starts at ((74 - L) div 2) + 5 for a title of L = name + 28 characters.
TEST(BuildCanvasTest, CentresTheTitle) {
  struct Case {
    int name_length;
    // The division drops the remainder, so an odd spare column falls to the right: 43 letters give
    // L = 71 and (74 - 71) / 2 + 5 = 6.
    int start;
  } cases[] = {{0, 28}, {1, 27}, {13, 21}, {42, 7}, {43, 6}, {44, 6}, {45, 5}, {46, 5}};
  for (const Case& c : cases) {
    std::string name = Repeat('N', c.name_length);
    Canvas canvas = Build(name);
    std::string_view top = Row(canvas, 1);
    std::string title = kTitleFront + name + " \xC6";                  // ╞
    std::string expected = "     \xC9" + Repeat('\xCD', 72) + "\xBB";  // ╔ ═ ╗
    // The title replaces as many border characters as it has, so the row keeps its 79 columns.
    expected.replace(static_cast<std::size_t>(c.start - 1), title.size(), title);
    EXPECT_EQ(top, expected) << "name of " << c.name_length;
    EXPECT_EQ(top.size(), 79u);
    EXPECT_EQ(top.back(), '\xBB');  // ╗
  }
}

TEST(BuildCanvasTest, ThirteenCharacterNameLeavesBorderEitherSide) {
  Canvas canvas = Build("The Rusty Nai");
  // The title of 41 characters takes columns 21 to 61, leaving border in columns 7 to 20 and 62 to
  // 78.
  EXPECT_EQ(Row(canvas, 1), "     \xC9" + Repeat('\xCD', 14) + kTitleFront + "The Rusty Nai \xC6" +
                                Repeat('\xCD', 17) + "\xBB");
}

TEST(BuildCanvasTest, LongNameKeepsItsFirst46Characters) {
  std::string name;
  for (int i = 0; i < 60; ++i) name += static_cast<char>('A' + i % 26);
  Canvas canvas = Build(name);
  // A full title of 74 characters starts in column 5 and so covers the left corner in column 6;
  // the right corner in column 79 stays.
  EXPECT_EQ(Row(canvas, 1), "    " + kTitleFront + name.substr(0, 46) + " \xC6\xBB");
  EXPECT_EQ(Row(canvas, 2).size(), 79u);
}

TEST(BuildCanvasTest, LongestPossibleNameStillFits) {
  Canvas canvas = Build(Repeat('x', 255));
  std::string_view top = Row(canvas, 1);
  EXPECT_EQ(top.size(), 79u);
  EXPECT_EQ(top.substr(75), "x \xC6\xBB");
}

}  // namespace
