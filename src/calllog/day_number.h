// The day number of a date text MM-DD-CCYY: its Julian Day Number when read as a
// date of the Julian calendar. Only differences of day numbers are ever shown.
#pragma once

#include <string_view>

/// The day number of `date`; a piece that is not a number counts as 0.
double DayNumber(std::string_view date);
