// The hour bars: the subtract-five scaling, the scale labels and the bar cells.
#include "report/hour_bars.h"

#include <cstdint>
#include <string_view>

#include "report/canvas_geometry.h"
#include "util/number_formatting.h"

namespace {

constexpr char kBarCell = static_cast<char>(0xDB);  // █
constexpr char kMarker = static_cast<char>(0xDC);   // ▄ calls too few for a bar

/// Writes a scale label into the margin: a label as wide as the margin fills it,
/// a shorter one starts in column 2, a longer one keeps the margin's width.
void PlaceLabel(CanvasRow& row, std::int32_t value) {
  ShortText label = FormatInteger(value, 0);
  std::string_view text = TextView(label);
  text = FirstChars(text, kMarginWidth);
  int column = text.size() == kMarginWidth ? 1 : 2;
  for (char c : text) SetCharAt(row, column++, c);
}

/// Fills both columns of hour `hour` at bar level `level`.
void SetCell(Canvas& canvas, int hour, int level, char cell) {
  CanvasRow& row = canvas.Row[RowOfLevel(level)];
  SetCharAt(row, FirstColumnOfHour(hour), cell);
  SetCharAt(row, FirstColumnOfHour(hour) + 1, cell);
}

/// The labels of the three scale lines, top first, five apart.
void PlaceLabels(Canvas& canvas, std::int32_t top) {
  for (int line = 0; line < kScaleLineCount; ++line) {
    PlaceLabel(canvas.Row[kScaleRows[line]], top - 5 * line);
  }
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

void DrawHourBars(const ReportFacts& facts, Canvas& canvas) {
  const std::int32_t peak = facts.BusiestCount;
  if (peak <= kTallestBar) {
    PlaceLabels(canvas, kTallestBar);
    for (int hour = 0; hour < 24; ++hour) DrawBar(canvas, hour, facts.HourCount[hour]);
    return;
  }

  // The passes stop at the first one that brings the peak to 15 or below, so
  // their number is the smallest p with peak - 5p <= 15.
  const std::int64_t passes = (static_cast<std::int64_t>(peak) - kTallestBar + 4) / 5;
  PlaceLabels(canvas, peak);
  for (int hour = 0; hour < 24; ++hour) {
    const std::int32_t count = facts.HourCount[hour];
    const std::int64_t value = ScaleCount(count, passes);
    if (value > 0) {
      DrawBar(canvas, hour, value);
    } else if (count > 0) {
      // An hour with calls never looks like one without.
      SetCell(canvas, hour, 1, kMarker);
    }
  }
}
