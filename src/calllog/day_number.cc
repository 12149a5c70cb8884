#include "calllog/day_number.h"

#include <cmath>

#include "util/number_parsing.h"
#include "util/text_ops.h"

namespace {

// The whole part of `x`, truncated toward zero.
double WholePart(double x) { return std::trunc(x); }

}  // namespace

double DayNumber(std::string_view date) {
  double year = ParseReal(CopyView(date, 7, 4));
  double day = ParseReal(CopyView(date, 4, 2));
  double month = ParseReal(CopyView(date, 1, 2));
  // Shifting the year to begin in March puts the leap day at its end. Each step
  // is rounded on its own, in this order; the day numbers depend on it.
  double year_and_month = (month - 2.85) / 12 + year;
  double quarter_days = WholePart(year_and_month) * 0.75;
  double days = WholePart(367 * year_and_month);
  days = days - WholePart(year_and_month);
  days = days - quarter_days;
  days = days + day;
  days = WholePart(days);
  days = WholePart(days - 1.5);
  return days + 1721115;
}
