// Where things stand on the canvas: its size, the rows of the bar levels and of
// the scale lines, the columns of each hour. Columns and rows count from 1.
#pragma once

inline constexpr int kCanvasWidth = 79;
inline constexpr int kCanvasRows = 18;

/// Row 1 is the box's top edge with the title, row 17 its bottom edge, row 18 the
/// hour axis below it.
inline constexpr int kTitleRow = 1;
inline constexpr int kBottomEdgeRow = 17;
inline constexpr int kHourAxisRow = kCanvasRows;

/// Columns 1 to 5 are the margin of the scale labels; the box's edges stand in
/// column 6 and in the last column.
inline constexpr int kMarginWidth = 5;
inline constexpr int kLeftEdgeColumn = kMarginWidth + 1;
inline constexpr int kRightEdgeColumn = kCanvasWidth;

/// The highest bar level; level 1 is the foot of the graph.
inline constexpr int kTallestBar = 15;

/// The canvas row of bar level `level` (1 to kTallestBar): row 16 down to row 2.
constexpr int RowOfLevel(int level) { return kBottomEdgeRow - level; }

/// The first of the two columns of hour `hour` (0 to 23): column 8 to 77.
constexpr int FirstColumnOfHour(int hour) { return kLeftEdgeColumn + 2 + 3 * hour; }

/// The scale lines, top first, each with its label in the margin: the rows of
/// levels 15, 10 and 5.
inline constexpr int kScaleLineCount = 3;
inline constexpr int kScaleRows[kScaleLineCount] = {RowOfLevel(15), RowOfLevel(10), RowOfLevel(5)};

static_assert(kScaleRows[0] == 2 && RowOfLevel(1) == 16 && FirstColumnOfHour(23) + 1 == 78,
              "the bars fill the box between its edges");
