// Canvas: the 18 rows of the graph picture.
#pragma once

#include "util/short_text.h"

inline constexpr int kCanvasWidth = 79;
inline constexpr int kCanvasRows = 18;

using CanvasRow = BoundedText<kCanvasWidth>;

struct Canvas {
  CanvasRow Row[kCanvasRows + 1];  // rows 1 to 18 (Row[0] unused)
};

/// The box, the separator rows, the hour axis and the title with the board name.
void BuildCanvas(const ShortText& system_name, Canvas& canvas);
