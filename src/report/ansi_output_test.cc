/*
 * Draws a small report and checks its coloured form against the plain one. Draw fills the
 * settings, the canvas and the totals; Ansi and Plain turn that same data into bytes through
 * ComposeAnsi and ComposeReport. Cells then splits the coloured bytes back into lines of cells,
 * each with the colour in force, so that a test can ask for the colour at a row and column.
 */
#include "report/ansi_output.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "report/hour_bars.h"
#include "report/write_report.h"
#include "support/ansi_text.h"

namespace {

// Six colours of the colour file's names, none folded.
const char* const kColours[6] = {"\x1B[0;31m", "\x1B[1;32m", "\x1B[0;34m",
                                 "\x1B[1;36m", "\x1B[0;35m", "\x1B[0;37m"};

struct Drawn {
  RunSettings settings;
  Canvas canvas;
  StatisticsBlock block;
};

/// A board with bars at hours 0 and 5 (one scaled below zero) and its canvas drawn.
void Draw(Drawn& drawn, std::string_view name) {
  StoreText(drawn.settings.SystemName, name);
  for (int entry = 0; entry < 6; ++entry) {
    StoreText(drawn.settings.Colours.ColourEntry[entry], kColours[entry]);
  }
  // ComposeAnsi adds colours only when this flag starts with Y; otherwise it gives the plain
  // report.
  StoreText(drawn.settings.Colours.AnsiFlag, "Y");
  CallTally tally;
  ResetTally(tally);
  // The peak of 40 needs (40 - 15 + 4) / 5 = 5 scaling passes, so hour 0 falls to 15 and its bar
  // reaches row 2. Hour 5 goes from 3 to -2 and gets the marker in row 16 instead of a bar.
  tally.HourCount[0] = 40;
  tally.HourCount[5] = 3;
  StoreText(tally.FirstDate, "01-01-1994");
  tally.FirstRecord = false;
  ReportFacts facts;
  MakeReportFacts(tally, true, facts);
  // The canvas comes before the bars: BuildCanvas fills every row anew and would wipe them out.
  BuildCanvas(drawn.settings.SystemName, drawn.canvas);
  DrawHourBars(facts, drawn.canvas);
  FormatStatisticsBlock(facts, drawn.block);
}

std::string Ansi(const Drawn& drawn) {
  OutputText out;
  ComposeAnsi(drawn.settings, drawn.canvas, drawn.block, out);
  // The bytes are copied before ReleaseOutput, so the returned string does not depend on the
  // output's buffer.
  std::string text(OutputView(out));
  ReleaseOutput(out);
  return text;
}

std::string Plain(const Drawn& drawn) {
  ReportBytes report;
  ComposeReport(drawn.canvas, drawn.block, report);
  return std::string(report.bytes, report.length);
}

/// Each cell of each line with the colour escape in force where it stands ("" for
/// none); the escapes themselves taken out.
struct Cell {
  char byte;
  std::string colour;
};
std::vector<std::vector<Cell>> Cells(const std::string& ansi) {
  std::vector<std::vector<Cell>> lines(1);
  // Kept from line to line, so a colour not reset at a line's end would show in the first cells of
  // the next.
  std::string colour;
  for (std::size_t at = 0; at < ansi.size(); ++at) {
    if (ansi[at] == '\x1B') {
      const std::size_t end = ansi.find('m', at);
      const std::string escape = ansi.substr(at, end + 1 - at);
      colour = escape == "\x1B[0m" ? "" : escape;
      // Stops on the closing "m"; the loop's own step then moves past it.
      at = end;
    } else if (ansi.compare(at, 2, "\r\n") == 0) {
      lines.emplace_back();
      ++at;
    } else {
      lines.back().push_back({ansi[at], colour});
    }
  }
  lines.pop_back();  // after the last line end
  return lines;
}

TEST(AnsiOutputTest, TakingTheEscapesOutGivesTheReport) {
  for (std::string_view name :
       {"", "B", "The Rusty Modem BBS", "A board name of forty-six characters, no less!",
        "A name much too long to fit the top border of the box at all"}) {
    Drawn drawn;
    Draw(drawn, name);
    const std::string ansi = Ansi(drawn);
    EXPECT_EQ(StripEscapes(ansi), Plain(drawn)) << name;
    // Every line, the byte-2 line too, ends with a reset.
    std::size_t lines = 0;
    for (std::size_t end = ansi.find("\r\n"); end != std::string::npos;
         end = ansi.find("\r\n", end + 2), ++lines) {
      EXPECT_EQ(ansi.compare(end - 4, 4, "\x1B[0m"), 0) << "line " << lines + 1;
    }
    // The byte-2 line, the 18 canvas rows and the 4 lines of totals.
    EXPECT_EQ(lines, 23u);
  }
}

TEST(AnsiOutputTest, EachPartHasItsEntrysColour) {
  Drawn drawn;
  Draw(drawn, "The Rusty Modem BBS");  // title in columns 18 to 64
  const std::vector<std::vector<Cell>> lines = Cells(Ansi(drawn));
  ASSERT_EQ(lines.size(), 23u);
  // None of these cells is a space: a space takes whatever colour is in force, so it could not
  // tell whether its part was coloured rightly.
  struct Case {
    int row;  // canvas row; 19 to 22 the totals
    int column;
    char byte;
    int entry;
  } const cases[] = {
      {1, 6, '\xC9', 1},  {1, 17, '\xCD', 1},  {1, 18, '\xB5', 2},  {1, 20, 'C', 2},
      {1, 64, '\xC6', 2}, {1, 65, '\xCD', 1},  {1, 79, '\xBB', 1},  {2, 2, '4', 4},
      {2, 3, '0', 4},     {2, 6, '\xD7', 1},   {2, 7, '\xC4', 1},   {2, 8, '\xDB', 3},
      {2, 9, '\xDB', 3},  {2, 10, '\xC4', 1},  {2, 79, '\xB6', 1},  {12, 2, '3', 4},
      {16, 6, '\xBA', 1}, {16, 23, '\xDC', 3}, {16, 24, '\xDC', 3}, {16, 79, '\xBA', 1},
      {17, 6, '\xC8', 1}, {17, 40, '\xCD', 1}, {18, 8, '0', 5},     {18, 78, '3', 5},
      {19, 1, '\xB3', 6}, {19, 3, 'L', 6},     {21, 68, '0', 6},    {22, 69, '\xB3', 6},
  };
  for (const Case& c : cases) {
    const std::vector<Cell>& line = lines[c.row];  // line 0 is the byte-2 line
    ASSERT_LE(c.column, static_cast<int>(line.size())) << c.row;
    const Cell& cell = line[c.column - 1];
    EXPECT_EQ(cell.byte, c.byte) << "row " << c.row << ", column " << c.column;
    EXPECT_EQ(cell.colour, kColours[c.entry - 1]) << "row " << c.row << ", column " << c.column;
  }
}

TEST(AnsiOutputTest, AnEntryThatIsNoColourLeavesItsPartUncoloured) {
  const char* const not_colours[] = {"",          "BOGUS",  "\x1B[1;31M", "\x1B[m",
                                     "\x1B[1;31", "[1;31m", "\x1B[1;3xm", " \x1B[1;31m"};
  for (const char* entry : not_colours) {
    // The message leaves out a leading ESC, so that printing a failure does not steer the
    // terminal.
    EXPECT_FALSE(IsColourEscape(entry)) << entry + (entry[0] == '\x1B');
    Drawn drawn;
    Draw(drawn, "B");
    StoreText(drawn.settings.Colours.ColourEntry[2], entry);  // the bars
    const std::vector<std::vector<Cell>> lines = Cells(Ansi(drawn));
    // Row 2, column 8 is the top of hour 0's bar; column 10, checked below, is just past the bar's
    // two columns.
    EXPECT_EQ(lines[2][7].byte, '\xDB');
    EXPECT_EQ(lines[2][7].colour, "");
    EXPECT_EQ(lines[2][9].colour, kColours[0]);  // the scale line beside it
  }
  for (const char* entry : {"\x1B[31m", "\x1B[1;31m", "\x1B[0;1;44m", "\x1B[38;5;208m"}) {
    EXPECT_TRUE(IsColourEscape(entry));
  }
}

TEST(AnsiOutputTest, WithoutAnsiTheFileIsThePlainReport) {
  for (const char* flag : {"N", ""}) {
    Drawn drawn;
    Draw(drawn, "B");
    StoreText(drawn.settings.Colours.AnsiFlag, flag);
    EXPECT_EQ(Ansi(drawn), Plain(drawn));
  }
}

}  // namespace
