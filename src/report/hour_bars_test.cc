/*
 * Checks the hour bars by drawing chosen hour counts and reading the canvas back cell by cell.
 * Draw turns the counts into a tally, then into report facts, and draws them over a freshly built
 * canvas, keeping a copy from before the drawing. Cell, Shown and Margin turn canvas positions
 * into levels, bar heights and scale labels, so the tests can state results as plain numbers.
 * Peaks above 15 are compared with figures worked out by hand and with ShownByPasses, a direct run
 * of the subtract-five loop.
 */
#include "report/hour_bars.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr char kBar = '\xDB';  // █
constexpr char kLow = '\xDC';  // ▄

// The same canvas after and before the bars were drawn; comparing the two shows which cells the
// drawing changed.
struct Drawn {
  Canvas canvas;
  Canvas blank;
};

/// Draws the hour counts (hour, count pairs; every other hour 0) on a fresh canvas.
Drawn Draw(std::initializer_list<std::pair<int, std::int32_t>> counts) {
  CallTally tally;
  ResetTally(tally);
  // The hour is used as an index unchecked, so it must be 0 to 23; an hour given twice keeps its
  // last count.
  for (auto [hour, count] : counts) tally.HourCount[hour] = count;
  Drawn drawn;
  BuildCanvas(MakeText("Test"), drawn.canvas);
  // The copy must be taken between BuildCanvas and DrawHourBars, or it would not be the empty
  // canvas.
  drawn.blank = drawn.canvas;
  ReportFacts facts;
  MakeReportFacts(tally, true, facts);
  DrawHourBars(facts, drawn.canvas);
  return drawn;
}

// Level 1 is row 16 and level 15 is row 2. Columns count from 1 and each hour takes three, two for
// the bar and one gap: hour 0 has 8 and 9, hour 23 has 77 and 78. Only the left one is read here.
char Cell(const Canvas& canvas, int hour, int level) {
  return CharAt(canvas.Row[17 - level], 8 + 3 * hour);
}

/// What hour `hour` shows: the bar height, or -1 for the below-zero marker.
int Shown(const Canvas& canvas, int hour) {
  EXPECT_EQ(CharAt(canvas.Row[16], 8 + 3 * hour), CharAt(canvas.Row[16], 9 + 3 * hour));
  if (Cell(canvas, hour, 1) == kLow) return -1;
  int height = 0;
  while (height < 15 && Cell(canvas, hour, height + 1) == kBar) ++height;
  // The count above stops at the first cell that is no bar, so a bar with a hole would pass as a
  // shorter one without this look at the levels left.
  for (int level = height + 1; level <= 15; ++level) {
    EXPECT_NE(Cell(canvas, hour, level), kBar) << "hour " << hour << " level " << level;
  }
  return height;
}

// Five characters of label and the axis character after them.
std::string_view Margin(const Canvas& canvas, int row) {
  return TextView(canvas.Row[row]).substr(0, 6);
}

TEST(DrawHourBarsTest, NoCallsGivesFixedScaleAndNoBars) {
  Drawn drawn = Draw({});
  EXPECT_EQ(Margin(drawn.canvas, 2), " 15  \xD7");
  EXPECT_EQ(Margin(drawn.canvas, 7), " 10  \xD7");
  EXPECT_EQ(Margin(drawn.canvas, 12), " 5   \xD7");
  // The comparison starts at column 7, since the labels are written into the margin even without
  // calls.
  for (int row = 1; row <= 18; ++row) {
    EXPECT_EQ(TextView(drawn.canvas.Row[row]).substr(6), TextView(drawn.blank.Row[row]).substr(6))
        << "row " << row;
  }
}

TEST(DrawHourBarsTest, PeakOf15FillsTheWholeColumnOverTheSeparators) {
  Drawn drawn = Draw({{0, 15}, {9, 4}, {23, 1}});
  EXPECT_EQ(Margin(drawn.canvas, 2), " 15  \xD7");
  EXPECT_EQ(Shown(drawn.canvas, 0), 15);
  EXPECT_EQ(Shown(drawn.canvas, 9), 4);
  EXPECT_EQ(Shown(drawn.canvas, 23), 1);
  for (int row : {2, 7, 12}) {
    std::string_view r = TextView(drawn.canvas.Row[row]);
    EXPECT_EQ(r.substr(6, 3), "\xC4\xDB\xDB") << "row " << row;  // gap ─ stays
    EXPECT_EQ(r.substr(9, 1), "\xC4");
  }
  EXPECT_EQ(TextView(drawn.canvas.Row[1]), TextView(drawn.blank.Row[1]));
}

// One pass takes 16 to 11, so 10 calls show 5 cells and 4 calls fall to -1. Hour 0, without calls,
// must stay empty and not show the marker.
TEST(DrawHourBarsTest, PeakOf16TakesOnePass) {
  Drawn drawn = Draw({{1, 16}, {2, 1}, {3, 4}, {4, 5}, {5, 6}, {6, 10}});
  EXPECT_EQ(Margin(drawn.canvas, 2), " 16  \xD7");
  EXPECT_EQ(Margin(drawn.canvas, 7), " 11  \xD7");
  EXPECT_EQ(Margin(drawn.canvas, 12), " 6   \xD7");
  EXPECT_EQ(Shown(drawn.canvas, 1), 11);
  EXPECT_EQ(Shown(drawn.canvas, 2), -1);
  EXPECT_EQ(Shown(drawn.canvas, 3), -1);
  EXPECT_EQ(Shown(drawn.canvas, 4), -1);  // 5 calls scaled to exactly 0
  EXPECT_EQ(Shown(drawn.canvas, 5), 1);
  EXPECT_EQ(Shown(drawn.canvas, 6), 5);
  EXPECT_EQ(Shown(drawn.canvas, 0), 0);
}

// The peak goes 37, 32, 27, 22, 17, 12, so 25 is taken off in all: 26 calls leave one cell, 21
// leave none. The labels are the unscaled peak, then 5 and 10 less.
TEST(DrawHourBarsTest, PeakOf37TakesFivePasses) {
  Drawn drawn = Draw({{10, 37}, {11, 26}, {12, 21}, {13, 20}, {14, 3}, {15, 25}, {16, 30}});
  EXPECT_EQ(Margin(drawn.canvas, 2), " 37  \xD7");
  EXPECT_EQ(Margin(drawn.canvas, 7), " 32  \xD7");
  EXPECT_EQ(Margin(drawn.canvas, 12), " 27  \xD7");
  EXPECT_EQ(Shown(drawn.canvas, 10), 12);
  EXPECT_EQ(Shown(drawn.canvas, 11), 1);
  EXPECT_EQ(Shown(drawn.canvas, 12), -1);
  EXPECT_EQ(Shown(drawn.canvas, 13), -1);  // 20 calls scaled to exactly 0
  EXPECT_EQ(Shown(drawn.canvas, 14), -1);
  EXPECT_EQ(Shown(drawn.canvas, 15), -1);  // 25 calls scaled to exactly 0
  EXPECT_EQ(Shown(drawn.canvas, 16), 5);
}

// A label of five digits takes the leading blank too, and longer ones lose their last digits:
// 123456, 123451 and 123446 become 12345, 12345 and 12344.
TEST(DrawHourBarsTest, LongLabelsFillTheMarginAndAreCutToFive) {
  struct Case {
    std::int32_t peak;
    std::string_view top, middle, bottom;
  } cases[] = {
      {9999, " 9999", " 9994", " 9989"},       {10005, "10005", "10000", " 9995"},
      {10009, "10009", "10004", " 9999"},      {123456, "12345", "12345", "12344"},
      {2147483647, "21474", "21474", "21474"},
  };
  for (const Case& c : cases) {
    Drawn drawn = Draw({{7, c.peak}});
    EXPECT_EQ(Margin(drawn.canvas, 2), std::string(c.top) + "\xD7") << c.peak;
    EXPECT_EQ(Margin(drawn.canvas, 7), std::string(c.middle) + "\xD7") << c.peak;
    EXPECT_EQ(Margin(drawn.canvas, 12), std::string(c.bottom) + "\xD7") << c.peak;
  }
}

// The passes take 5 from every count above zero until the peak is at most 15;
// this is that loop, run directly, to check the drawing against it. An hour with
// calls that ends at zero or below shows the marker.
int ShownByPasses(std::int32_t count, std::int32_t peak) {
  std::int64_t value = count, top = peak;
  // The first pass runs before the peak is tested, so this holds only for peaks above 15. A count
  // of 20 under a peak of 37 reaches 0 after four passes and stays there in the fifth.
  do {
    if (value > 0) value -= 5;
    top -= 5;
  } while (top > 15);
  return value > 0 ? static_cast<int>(value) : count > 0 ? -1 : 0;
}

TEST(DrawHourBarsTest, BarsMatchTheSubtractFiveLoop) {
  for (std::int32_t peak : {16, 17, 20, 21, 37, 99, 1000, 54321}) {
    // The six counts from base on cover every remainder of 5. With these peaks base + 5 stays
    // below the peak, which keeps hour 0 the busiest; a new peak or step must keep to that, as a
    // larger count would change the scale.
    for (std::int32_t base = 0; base < peak; base += 23) {
      std::initializer_list<std::pair<int, std::int32_t>> counts = {
          {0, peak},     {1, base},     {2, base + 1}, {3, base + 2}, {4, base + 3},
          {5, base + 4}, {6, base + 5}, {7, peak - 1}, {8, peak - 4}, {9, peak - 5}};
      Drawn drawn = Draw(counts);
      for (auto [hour, count] : counts) {
        if (count > peak) continue;
        EXPECT_EQ(Shown(drawn.canvas, hour), ShownByPasses(count, peak))
            << "peak " << peak << " count " << count;
      }
    }
  }
}

TEST(DrawHourBarsTest, LargestPeakEndsWithItsBarAndMarkers) {
  // 2147483647 needs 429496727 passes: 2147483647 - 2147483635 leaves 12 cells.
  Drawn drawn = Draw({{0, 2147483647}, {1, 2147483635}, {2, 2147483636}, {3, 2147483634}});
  EXPECT_EQ(Shown(drawn.canvas, 0), 12);
  EXPECT_EQ(Shown(drawn.canvas, 1), -1);
  EXPECT_EQ(Shown(drawn.canvas, 2), 1);
  EXPECT_EQ(Shown(drawn.canvas, 3), -1);
}

TEST(DrawHourBarsTest, FullBarsTouchOnlyTheHourColumns) {
  CallTally tally;
  ResetTally(tally);
  // 15 is the highest count drawn without scaling, so every bar reaches from row 16 up to row 2.
  for (std::int32_t& count : tally.HourCount) count = 15;
  Canvas canvas, blank;
  BuildCanvas(MakeText("Test"), canvas);
  blank = canvas;
  ReportFacts facts;
  MakeReportFacts(tally, true, facts);
  DrawHourBars(facts, canvas);
  for (int row = 1; row <= 18; ++row) {
    std::string_view drawn_row = TextView(canvas.Row[row]);
    std::string_view blank_row = TextView(blank.Row[row]);
    ASSERT_EQ(drawn_row.size(), blank_row.size());
    for (std::size_t column = 6; column <= drawn_row.size(); ++column) {
      // Columns 7, 10, 13 and so on are the gaps, where column - 7 divides by 3; they and the rows
      // outside 2 to 16 must match the blank canvas.
      bool hour_column = column >= 8 && column <= 78 && (column - 7) % 3 != 0;
      char expected = hour_column && row >= 2 && row <= 16 ? kBar : blank_row[column - 1];
      EXPECT_EQ(drawn_row[column - 1], expected) << "row " << row << " column " << column;
    }
  }
}

}  // namespace
