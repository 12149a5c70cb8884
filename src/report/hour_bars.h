// The hour bars and their scale.
#pragma once

#include "calllog/report_facts.h"
#include "report/canvas.h"

/// Scales the hour counts by the subtract-five rule when the busiest hour has
/// more than 15 calls, and draws labels, bars and below-zero markers into rows 2 to 16.
void DrawHourBars(const ReportFacts& facts, Canvas& canvas);
