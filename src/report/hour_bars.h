// The hour bars and their scale.
#pragma once

#include "calllog/report_facts.h"
#include "report/canvas.h"

/// Scales the hour counts by the subtract-five rule when the busiest hour has
/// more than 15 calls, and draws labels, bars and markers into rows 2 to 16: an
/// hour with calls that the scaling leaves at zero or below shows the marker.
void DrawHourBars(const ReportFacts& facts, Canvas& canvas);
