/*
 * Passes colour file texts held in memory through ReadSettingLines, StartColours and FillColours,
 * in that order, and compares the six entries and the ANSI flag with what is expected. No colour
 * file is opened, so finding CALLBAR.COL is not covered here. A separate test looks at the start
 * values alone, which stand when there is no file to read.
 */
#include "settings/load_colours.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "model/memory_text.h"
#include "platform/line_reader.h"

namespace {

/// ESC followed by `rest`. Appended to ESC, not ESC put in front (`"\x1B" + text`):
/// g++ 12 at -O3 wrongly warns that the copy of such an insertion may overlap.
std::string Esc(std::string_view rest) {
  // The parentheses choose the constructor that takes a count and a character. Braces would give
  // two characters, byte 1 and ESC.
  std::string text(1, '\x1B');
  text.append(rest);
  return text;
}

/// The colour table from a colour file's text, as LoadColours fills it.
ColourTable FillFromText(std::string_view bytes) {
  // The reader is part of `text`, so `text` has to live until the last line is read.
  MemoryText text(bytes);
  TextReader& reader = text.reader;
  SettingLine lines;
  ReadSettingLines(reader, 7, lines);
  // Holds even for a text of nine lines: reading goes on past the seventh value to the end.
  EXPECT_TRUE(AtEndOfText(reader));
  ColourTable colours;
  // Set first so that a start value left behind by FillColours would show. An empty file must give
  // six empty entries and "N", not the start colours and "Y".
  StartColours(colours);
  FillColours(lines, colours);
  return colours;
}

// The texts are owned strings because Esc returns temporaries, which a view kept in the table
// would outlive. The entries are given as they stand after folding, the removal of a shared
// intensity.
struct ColourCase {
  const char* name;
  std::string bytes;
  std::string entry[6];
  std::string ansi_flag;
};

// Folding goes by the third character of an entry, whether or not a colour name was matched.
// "xy1;z" loses its comment and becomes "XY1"; its third character is 1, like that of the others,
// so deleting from there leaves "XY". "ab1defg" becomes "AB1DEFG" and loses "1D", which leaves
// "ABEFG". One entry that is too short, such as "AB" or an empty one, keeps all six unfolded.
TEST(FillColoursTest, ColourFiles) {
  // The flag depends on the first character of line seven after upper-casing: "yes" gives "Y",
  // while " Y", an empty line and a missing line give "N".
  const ColourCase cases[] = {
      {"mixed intensities are not folded",
       "YELLOW\r\nBCYAN\r\nBRED\r\nWHITE\r\nMAGNETA\r\nBROWN\r\nY\r\n",
       {Esc("[1;33m"), Esc("[1;36m"), Esc("[1;31m"), Esc("[1;37m"), Esc("[0;35m"), Esc("[0;33m")},
       "Y"},
      {"all bright names are folded",
       "YELLOW\r\nBCYAN\r\nBRED\r\nWHITE\r\nBMAGNETA\r\nBGREEN\r\nY\r\n",
       {Esc("[33m"), Esc("[36m"), Esc("[31m"), Esc("[37m"), Esc("[35m"), Esc("[32m")},
       "Y"},
      {"all dim names are folded",
       "BROWN\r\nCYAN\r\nRED\r\nGRAY\r\nMAGNETA\r\nGREEN\r\nN\r\n",
       {Esc("[33m"), Esc("[36m"), Esc("[31m"), Esc("[37m"), Esc("[35m"), Esc("[32m")},
       "N"},
      {"names in any letter case",
       "bblue\r\nBlue\r\nbGREEN\r\ngreen\r\nWhite\r\ngray\r\nyes\r\n",
       {Esc("[1;34m"), Esc("[0;34m"), Esc("[1;32m"), Esc("[0;32m"), Esc("[1;37m"), Esc("[0;37m")},
       "Y"},
      {"a short entry prevents folding",
       "BRED\r\nBRED\r\nBRED\r\nBRED\r\nBRED\r\nAB\r\nY\r\n",
       {Esc("[1;31m"), Esc("[1;31m"), Esc("[1;31m"), Esc("[1;31m"), Esc("[1;31m"), "AB"},
       "Y"},
      {"an empty entry prevents folding",
       "RED\r\nRED\r\nRED\r\nRED\r\nRED\r\n\r\nY\r\n",
       {Esc("[0;31m"), Esc("[0;31m"), Esc("[0;31m"), Esc("[0;31m"), Esc("[0;31m"), ""},
       "Y"},
      {"unknown names stay, in capitals",
       "purple\r\nBRED\r\nBRED\r\nBRED\r\nBRED\r\nBRED\r\nY\r\n",
       {"PURPLE", Esc("[1;31m"), Esc("[1;31m"), Esc("[1;31m"), Esc("[1;31m"), Esc("[1;31m")},
       "Y"},
      {"spaces around a name match nothing",
       " RED\r\nRED \r\nRED\r\nRED\r\nRED\r\nRED\r\nY\r\n",
       {" RED", "RED ", Esc("[0;31m"), Esc("[0;31m"), Esc("[0;31m"), Esc("[0;31m")},
       "Y"},
      {"a trailing comment ends the name",
       "; colours\r\nred;first\r\nred ;second\r\nRED\r\nRED\r\nRED\r\nRED\r\ny\r\n",
       {Esc("[0;31m"), "RED ", Esc("[0;31m"), Esc("[0;31m"), Esc("[0;31m"), Esc("[0;31m")},
       "Y"},
      {"a written text with a third 1 folds too",
       "xy1;z\r\nBRED\r\nBRED\r\nBRED\r\nBRED\r\nab1defg\r\nY\r\n",
       {"XY", Esc("[31m"), Esc("[31m"), Esc("[31m"), Esc("[31m"), "ABEFG"},
       "Y"},
      {"bytes above 127 are not upper-cased",
       "\x82t\xE9\r\n",
       {"\x82T\xE9", "", "", "", "", ""},
       "N"},
      {"ansi n",
       "RED\r\nRED\r\nRED\r\nRED\r\nRED\r\nBRED\r\nn\r\n",
       {Esc("[0;31m"), Esc("[0;31m"), Esc("[0;31m"), Esc("[0;31m"), Esc("[0;31m"), Esc("[1;31m")},
       "N"},
      {"ansi empty",
       "RED\r\nRED\r\nRED\r\nRED\r\nRED\r\nBRED\r\n\r\n",
       {Esc("[0;31m"), Esc("[0;31m"), Esc("[0;31m"), Esc("[0;31m"), Esc("[0;31m"), Esc("[1;31m")},
       "N"},
      {"ansi missing",
       "RED\r\nRED\r\nRED\r\nRED\r\nRED\r\nBRED\r\n",
       {Esc("[0;31m"), Esc("[0;31m"), Esc("[0;31m"), Esc("[0;31m"), Esc("[0;31m"), Esc("[1;31m")},
       "N"},
      {"ansi after a space",
       "RED\r\nRED\r\nRED\r\nRED\r\nRED\r\nBRED\r\n Y\r\n",
       {Esc("[0;31m"), Esc("[0;31m"), Esc("[0;31m"), Esc("[0;31m"), Esc("[0;31m"), Esc("[1;31m")},
       "N"},
      {"lines after the seventh change nothing",
       "RED\r\nRED\r\nRED\r\nRED\r\nRED\r\nBRED\r\nYES\r\nN\r\nWHITE\r\n",
       {Esc("[0;31m"), Esc("[0;31m"), Esc("[0;31m"), Esc("[0;31m"), Esc("[0;31m"), Esc("[1;31m")},
       "Y"},
      {"magenta spelled either way",
       "MAGNETA\r\nmagenta\r\nBMAGNETA\r\nBMagenta\r\nRED\r\nRED\r\nY\r\n",
       {Esc("[0;35m"), Esc("[0;35m"), Esc("[1;35m"), Esc("[1;35m"), Esc("[0;31m"), Esc("[0;31m")},
       "Y"},
      {"a byte-order mark in front of a comment line",
       "\xEF\xBB\xBF; colours\r\nMAGENTA\r\nCYAN\r\nRED\r\nBLUE\r\nGREEN\r\nGRAY\r\nN\r\n",
       {Esc("[35m"), Esc("[36m"), Esc("[31m"), Esc("[34m"), Esc("[32m"), Esc("[37m")},
       "N"},
      {"a byte-order mark in front of the first name",
       "\xEF\xBB\xBFRED\r\nBRED\r\nRED\r\nRED\r\nRED\r\nRED\r\nY\r\n",
       {Esc("[0;31m"), Esc("[1;31m"), Esc("[0;31m"), Esc("[0;31m"), Esc("[0;31m"), Esc("[0;31m")},
       "Y"},
      {"an empty file is read", "", {"", "", "", "", "", ""}, "N"},
      {"comment lines only", ";a\r\n;b\r\n", {"", "", "", "", "", ""}, "N"},
  };
  for (const ColourCase& c : cases) {
    ColourTable colours = FillFromText(c.bytes);
    for (int i = 0; i < 6; ++i) {
      // The entry is printed counting from 1, which is also its place among the counted lines of
      // the colour file.
      EXPECT_EQ(TextView(colours.ColourEntry[i]), c.entry[i]) << c.name << ", entry " << i + 1;
    }
    EXPECT_EQ(TextView(colours.AnsiFlag), c.ansi_flag) << c.name;
  }
}

// The fifth start value is dim and the other five are bright, so folding would not apply to this
// set. StartColours stores the texts as they are, with the intensity digit still in each.
TEST(StartColoursTest, StartValuesStandUnfolded) {
  ColourTable colours;
  StartColours(colours);
  const std::string expected[6] = {Esc("[1;33m"), Esc("[1;36m"), Esc("[1;31m"),
                                   Esc("[1;37m"), Esc("[0;35m"), Esc("[1;33m")};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(TextView(colours.ColourEntry[i]), expected[i]) << i + 1;
  EXPECT_EQ(TextView(colours.AnsiFlag), "Y");
}

}  // namespace
