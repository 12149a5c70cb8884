// Numbers written as texts: the figures of the report and the outputs.
#pragma once

#include <cstdint>

#include "util/short_text.h"

/// Decimal digits with "-" when negative, right-aligned in `width`, never cut.
ShortText FormatInteger(std::int32_t value, int width);

/// Fixed-point text rounded to `decimals` places, right-aligned in `width`, never cut.
ShortText FormatReal(double value, int width, int decimals);
