// The figures of the web page drawn in SVG: the hours of the day, the calls over
// the days of the report and the week as a heat map. Each is a section with a
// heading, the picture, and its counts in a table for a screen reader (the
// picture itself is hidden from one).
#pragma once

#include <cstdint>

#include "calllog/calendar_tally.h"
#include "report/output_text.h"

/// The calls per hour as bars to scale on a value axis with grid lines, the count
/// of the busiest hour written above its bar.
void AddHourChart(OutputText& out, const std::int32_t (&hours)[24], int busiest_hour);

/// The calls per day from the first to the last day with calls, or per week,
/// month or year when there are more days than bars fit; nothing without a day.
void AddPeriodChart(OutputText& out, const CalendarTally& calendar);

/// The calls per weekday and hour as a heat map, with a legend of its shades;
/// nothing without a call that has a day and an hour.
void AddWeekHeatMap(OutputText& out, const CalendarTally& calendar);
