// The hour bars: the subtract-five scaling, the scale labels and the bar cells.
#include "report/hour_bars.h"

#include <cstdint>
#include <string_view>

#include "util/conversions.h"

namespace {

constexpr char kBarCell = static_cast<char>(0xDB);    // █
constexpr char kBelowZero = static_cast<char>(0xDC);  // ▄
constexpr int kTallestBar = 15;

/// Writes a scale label into the margin: five characters fill columns 1 to 5, a
/// shorter label starts in column 2, a longer one keeps its first five characters.
void PlaceLabel(CanvasRow& row, std::int32_t value) {
  ShortText label = FormatInteger(value, 0);
  std::string_view text = TextView(label);
  text = FirstChars(text, 5);
  int column = text.size() == 5 ? 1 : 2;
  for (char c : text) SetCharAt(row, column++, c);
}

/// Fills both columns of hour `hour` at bar level `level` (1 is the bottom row 16).
void SetCell(Canvas& canvas, int hour, int level, char cell) {
  CanvasRow& row = canvas.Row[17 - level];
  SetCharAt(row, 8 + 3 * hour, cell);
  SetCharAt(row, 9 + 3 * hour, cell);
}

void DrawBar(Canvas& canvas, int hour, std::int64_t height) {
  for (int level = 1; level <= height && level <= kTallestBar; ++level) {
    SetCell(canvas, hour, level, kBarCell);
  }
}

/// The value a count reaches after `passes` scaling passes, each taking 5 from
/// every count above zero. Counted in 64 bits, so no count can overflow.
std::int64_t ScaleCount(std::int64_t count, std::int64_t passes) {
  if (count <= 0) return count;
  if (count > 5 * passes) return count - 5 * passes;
  // The count went from 1..5 to -4..0 on its last pass and stayed there.
  const std::int64_t rest = count % 5;
  return rest == 0 ? 0 : rest - 5;
}

}  // namespace

void DrawHourBars(const CallTally& tally, Canvas& canvas) {
  std::int32_t peak = 0;
  for (std::int32_t count : tally.HourCount) {
    if (count > peak) peak = count;
  }

  if (peak <= kTallestBar) {
    PlaceLabel(canvas.Row[2], 15);
    PlaceLabel(canvas.Row[7], 10);
    PlaceLabel(canvas.Row[12], 5);
    for (int hour = 0; hour < 24; ++hour) DrawBar(canvas, hour, tally.HourCount[hour]);
    return;
  }

  // The passes stop at the first one that brings the peak to 15 or below, so
  // their number is the smallest p with peak - 5p <= 15.
  const std::int64_t passes = (static_cast<std::int64_t>(peak) - kTallestBar + 4) / 5;
  PlaceLabel(canvas.Row[2], peak);
  PlaceLabel(canvas.Row[7], peak - 5);
  PlaceLabel(canvas.Row[12], peak - 10);
  for (int hour = 0; hour < 24; ++hour) {
    const std::int64_t value = ScaleCount(tally.HourCount[hour], passes);
    if (value > 0) {
      DrawBar(canvas, hour, value);
    } else if (value < 0) {
      SetCell(canvas, hour, 1, kBelowZero);
    }
  }
}
