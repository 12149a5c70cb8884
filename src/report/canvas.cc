// The picture of the graph: the box, the scale rows, the hour axis and the title.
#include "report/canvas.h"

#include <string_view>

namespace {

constexpr char kTopLeft = static_cast<char>(0xC9);      // ╔
constexpr char kTopRight = static_cast<char>(0xBB);     // ╗
constexpr char kDoubleBar = static_cast<char>(0xCD);    // ═
constexpr char kScaleLeft = static_cast<char>(0xD7);    // ╫
constexpr char kScaleRight = static_cast<char>(0xB6);   // ╢
constexpr char kSingleBar = static_cast<char>(0xC4);    // ─
constexpr char kSide = static_cast<char>(0xBA);         // ║
constexpr char kBottomLeft = static_cast<char>(0xC8);   // ╚
constexpr char kBottomRight = static_cast<char>(0xBC);  // ╝

constexpr std::string_view kTitleFront = "\xB5 CallBar: Statistics For ";  // ╡ first
constexpr std::string_view kTitleBack = " \xC6";                           // ╞ last

// The longest name whose title still fits the 74 columns from column 5 to 78.
constexpr int kLongestTitleName = 46;

constexpr std::string_view kHourAxis =
    "       00 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 23";
static_assert(kHourAxis.substr(FirstColumnOfHour(0) - 1, 2) == "00" &&
                  kHourAxis.substr(FirstColumnOfHour(23) - 1, 2) == "23",
              "each hour's number stands over the hour's columns");

/// A full-width row: the margin's spaces, the left edge, the fill, the right edge.
void FillRow(CanvasRow& row, char left, char fill, char right) {
  for (int column = 1; column <= kCanvasWidth; ++column) {
    char cell = column < kLeftEdgeColumn ? ' ' : fill;
    if (column == kLeftEdgeColumn) cell = left;
    if (column == kRightEdgeColumn) cell = right;
    row.chars[column - 1] = cell;
  }
  row.length = kCanvasWidth;
}

bool IsScaleRow(int row) {
  for (int scale_row : kScaleRows) {
    if (row == scale_row) return true;
  }
  return false;
}

/// Centres the title on the top border; a name too long for it keeps its first 46 characters.
void PlaceTitle(const ShortText& system_name, CanvasRow& row) {
  const std::string_view name = FirstChars(TextView(system_name), kLongestTitleName);
  int column = TitleSpanOf(system_name).first;
  for (char c : kTitleFront) SetCharAt(row, column++, c);
  for (char c : name) SetCharAt(row, column++, c);
  for (char c : kTitleBack) SetCharAt(row, column++, c);
}

}  // namespace

TitleSpan TitleSpanOf(const ShortText& system_name) {
  const std::string_view name = FirstChars(TextView(system_name), kLongestTitleName);
  const int length = static_cast<int>(kTitleFront.size() + name.size() + kTitleBack.size());
  const int first = ((74 - length) / 2) + 5;
  return TitleSpan{first, first + length - 1};
}

void BuildCanvas(const ShortText& system_name, Canvas& canvas) {
  FillRow(canvas.Row[kTitleRow], kTopLeft, kDoubleBar, kTopRight);
  for (int row = kTitleRow + 1; row < kBottomEdgeRow; ++row) {
    if (IsScaleRow(row)) {
      FillRow(canvas.Row[row], kScaleLeft, kSingleBar, kScaleRight);
    } else {
      FillRow(canvas.Row[row], kSide, ' ', kSide);
    }
  }
  FillRow(canvas.Row[kBottomEdgeRow], kBottomLeft, kDoubleBar, kBottomRight);
  StoreText(canvas.Row[kHourAxisRow], kHourAxis);
  PlaceTitle(system_name, canvas.Row[kTitleRow]);
}
