// Canvas: the 18 rows of the graph picture.
#pragma once

#include "report/canvas_geometry.h"
#include "util/short_text.h"

using CanvasRow = BoundedText<kCanvasWidth>;

struct Canvas {
  CanvasRow Row[kCanvasRows + 1];  // rows 1 to 18 (Row[0] unused)
};

/// Where the title stands on row 1: columns `first` to `last`.
struct TitleSpan {
  int first;
  int last;
};

/// The columns of the title that names `system_name` (a long name cut as BuildCanvas cuts it).
TitleSpan TitleSpanOf(const ShortText& system_name);

/// The box, the separator rows, the hour axis and the title with the board name.
void BuildCanvas(const ShortText& system_name, Canvas& canvas);
