#include "report/html_charts.h"

#include <string_view>

#include "report/output_text.h"

namespace {

// The charts' own units. The page is at most 960 pixels wide, so a unit is a
// pixel there; on a narrow screen the picture shrinks, and the style sheet makes
// its texts larger in units so that they keep a size that can be read. Every
// place below leaves room for the larger texts: 32 units high, a character about
// 20 units wide.
constexpr int kWidth = 960;
constexpr int kPlotLeft = 112;  // room for five characters of the value axis
constexpr int kPlotRight = kWidth;
constexpr int kPlotTop = 48;  // room for the count above the busiest bar
constexpr int kPlotBottom = 300;
constexpr int kHeight = kPlotBottom + 48;  // room for the labels below the bars
constexpr int kPlotHeight = kPlotBottom - kPlotTop;

/// At most this many bars across the period chart: at 360 pixels one is still
/// two pixels wide, and the hundred years a call's date can name fit.
constexpr int kMostBars = 100;
static_assert(kTallyDays <= 366 * kMostBars, "every year of the tally has its bar");

constexpr std::string_view kWeekdays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};

/// The value axis: `ticks` steps of `step` from 0 to at least the peak, steps of
/// 1, 2 or 5 times a power of ten, at most four of them.
struct ValueAxis {
  std::int64_t step = 1;
  std::int64_t top = 1;
};

ValueAxis AxisFor(std::int64_t peak) {
  ValueAxis axis;
  if (peak <= 0) return axis;
  for (std::int64_t power = 1;; power *= 10) {
    for (std::int64_t times : {1, 2, 5}) {
      const std::int64_t step = times * power;
      if (step * 4 >= peak) {
        axis.step = step;
        axis.top = (peak + step - 1) / step * step;
        return axis;
      }
    }
  }
}

void AddSvgStart(OutputText& out, int height, std::string_view label) {
  AddBytes(out, "<svg viewBox=\"0 0 ");
  AddNumber(out, kWidth);
  AddBytes(out, " ");
  AddNumber(out, height);
  AddBytes(out, "\" aria-hidden=\"true\" focusable=\"false\"><title>");
  AddBytes(out, label);
  AddBytes(out, "</title>\n");
}

/// The grid lines and values of the axis, behind the bars.
void AddAxis(OutputText& out, const ValueAxis& axis) {
  for (std::int64_t value = 0; value <= axis.top; value += axis.step) {
    const std::int64_t y_tenths = kPlotBottom * 10 - value * kPlotHeight * 10 / axis.top;
    AddBytes(out, value == 0 ? "<line class=\"base\" x1=\"" : "<line class=\"grid\" x1=\"");
    AddNumber(out, kPlotLeft);
    AddBytes(out, "\" x2=\"");
    AddNumber(out, kPlotRight);
    AddBytes(out, "\" y1=\"");
    AddTenths(out, y_tenths);
    AddBytes(out, "\" y2=\"");
    AddTenths(out, y_tenths);
    AddBytes(out, "\"/><text class=\"axis\" x=\"");
    AddNumber(out, kPlotLeft - 12);
    AddBytes(out, "\" y=\"");
    AddTenths(out, y_tenths);
    AddBytes(out, "\" dy=\".35em\" text-anchor=\"end\">");
    AddShortCount(out, value);
    AddBytes(out, "</text>\n");
  }
}

/// The tenths of a unit from the left of the plot to the left of slot `slot` of `slots`.
std::int64_t SlotLeft(int slot, int slots) {
  return std::int64_t{kPlotLeft} * 10 + std::int64_t{slot} * (kPlotRight - kPlotLeft) * 10 / slots;
}

/// Where the bar of slot `slot` of `slots` for `count` calls stands, in tenths of
/// a unit: the slot's edges and the bar's height above the plot's bottom.
struct BarPlace {
  std::int64_t left;
  std::int64_t right;
  std::int64_t height;
};

BarPlace PlaceOfBar(int slot, int slots, std::int64_t count, const ValueAxis& axis) {
  return {SlotLeft(slot, slots), SlotLeft(slot + 1, slots), count * kPlotHeight * 10 / axis.top};
}

/// A bar three quarters of its slot wide, with its tooltip to follow (written by
/// the caller, who closes the bar).
void AddBarStart(OutputText& out, std::string_view bar_class, const BarPlace& bar) {
  const std::int64_t width = (bar.right - bar.left) * 3 / 4;
  AddBytes(out, "<rect class=\"");
  AddBytes(out, bar_class);
  AddBytes(out, "\" x=\"");
  AddTenths(out, bar.left + (bar.right - bar.left - width) / 2);
  AddBytes(out, "\" y=\"");
  AddTenths(out, kPlotBottom * 10 - bar.height);
  AddBytes(out, "\" width=\"");
  AddTenths(out, width);
  AddBytes(out, "\" height=\"");
  AddTenths(out, bar.height);
  AddBytes(out, "\"><title>");
}

/// The count above the bar of slot `slot` of `slots`, kept inside the picture at
/// both ends.
void AddPeakLabel(OutputText& out, int slot, int slots, std::int64_t count, const ValueAxis& axis) {
  const BarPlace bar = PlaceOfBar(slot, slots, count, axis);
  const bool near_left = slot * 4 < slots, near_right = slot * 4 >= slots * 3;
  AddBytes(out, "<text class=\"peak\" x=\"");
  AddTenths(out, near_left ? bar.left : near_right ? bar.right : (bar.left + bar.right) / 2);
  AddBytes(out, "\" y=\"");
  AddTenths(out, kPlotBottom * 10 - bar.height - 80);
  AddBytes(out, near_left    ? "\" text-anchor=\"start\">"
                : near_right ? "\" text-anchor=\"end\">"
                             : "\" text-anchor=\"middle\">");
  AddNumber(out, count);
  AddBytes(out, "</text>\n");
}

// ---- The period chart's bins.

enum class Unit { kDay, kWeek, kMonth, kYear };

struct Bins {
  Unit unit = Unit::kDay;
  int size = 0;
  std::int64_t counts[kMostBars] = {};
  CivilDay first_days[kMostBars] = {};  // the first day of each bin's unit
};

int MonthNumber(CivilDay day) {
  const YearMonthDay date = DateOfCivilDay(day);
  return date.year * 12 + date.month - 1;
}

/// The bins of the days with calls: the finest unit whose bins fit.
void MakeBins(const CalendarTally& calendar, Bins& bins) {
  const CivilDay first = CivilDayOfIndex(calendar.FirstIndex);
  const CivilDay last = CivilDayOfIndex(calendar.LastIndex);
  const int monday_first = (WeekdayOfIndex(calendar.FirstIndex) + 6) % 7;  // days since Monday
  const CivilDay first_monday = first - monday_first;
  const YearMonthDay first_date = DateOfCivilDay(first);
  const int days = last - first + 1;
  const int weeks = (last - first_monday) / 7 + 1;
  const int months = MonthNumber(last) - MonthNumber(first) + 1;
  bins.unit = days <= kMostBars     ? Unit::kDay
              : weeks <= kMostBars  ? Unit::kWeek
              : months <= kMostBars ? Unit::kMonth
                                    : Unit::kYear;
  const auto bin_of = [&](CivilDay day) {
    switch (bins.unit) {
      case Unit::kDay:
        return day - first;
      case Unit::kWeek:
        return (day - first_monday) / 7;
      case Unit::kMonth:
        return MonthNumber(day) - MonthNumber(first);
      case Unit::kYear:
        return DateOfCivilDay(day).year - first_date.year;
    }
    return 0;
  };
  bins.size = bin_of(last) + 1;
  for (int bin = 0; bin < bins.size; ++bin) {
    switch (bins.unit) {
      case Unit::kDay:
        bins.first_days[bin] = first + bin;
        break;
      case Unit::kWeek:
        bins.first_days[bin] = first_monday + 7 * bin;
        break;
      case Unit::kMonth: {
        const int month = first_date.year * 12 + first_date.month - 1 + bin;
        bins.first_days[bin] = CivilDayOf(month / 12, month % 12 + 1, 1);
        break;
      }
      case Unit::kYear:
        bins.first_days[bin] = CivilDayOf(first_date.year + bin, 1, 1);
        break;
    }
  }
  for (std::int32_t index = calendar.FirstIndex; index <= calendar.LastIndex; ++index) {
    if (calendar.DayCount[index] != 0) {
      bins.counts[bin_of(CivilDayOfIndex(index))] += calendar.DayCount[index];
    }
  }
}

/// The name of a bin: its day, the Monday of its week, its month or its year.
void AddBinName(OutputText& out, const Bins& bins, int bin) {
  char iso[11];
  FormatIsoDate(bins.first_days[bin], iso);
  const std::size_t length = bins.unit == Unit::kMonth ? 7 : bins.unit == Unit::kYear ? 4 : 10;
  AddBytes(out, std::string_view(iso, length));
}

std::string_view UnitName(Unit unit) {
  switch (unit) {
    case Unit::kDay:
      return "day";
    case Unit::kWeek:
      return "week";
    case Unit::kMonth:
      return "month";
    case Unit::kYear:
      return "year";
  }
  return "";
}

/// A label below the period chart at `tenths` across, naming `bin`.
void AddBinLabel(OutputText& out, const Bins& bins, int bin, std::int64_t tenths,
                 std::string_view anchor, bool wide_only) {
  AddBytes(out, wide_only ? "<text class=\"tick wide\" x=\"" : "<text class=\"tick\" x=\"");
  AddTenths(out, tenths);
  AddBytes(out, "\" y=\"");
  AddNumber(out, kHeight - 10);
  AddBytes(out, "\" text-anchor=\"");
  AddBytes(out, anchor);
  AddBytes(out, "\">");
  AddBinName(out, bins, bin);
  AddBytes(out, "</text>\n");
}

/// The bin under the point `tenths` across the plot.
int BinAt(const Bins& bins, std::int64_t tenths) {
  const std::int64_t bin = (tenths - kPlotLeft * 10) * bins.size / ((kPlotRight - kPlotLeft) * 10);
  return static_cast<int>(bin < 0 ? 0 : bin >= bins.size ? bins.size - 1 : bin);
}

}  // namespace

void AddHourChart(OutputText& out, const std::int32_t (&hours)[24], int busiest_hour) {
  std::int64_t peak = 0;
  for (const std::int32_t count : hours) peak = count > peak ? count : peak;
  const ValueAxis axis = AxisFor(peak);
  AddBytes(out,
           "<section aria-labelledby=\"hours-heading\">\n<h2 id=\"hours-heading\">Calls per hour "
           "of the day</h2>\n<figure>\n");
  AddSvgStart(out, kHeight, "Calls per hour of the day");
  AddAxis(out, axis);
  for (int hour = 0; hour < 24; ++hour) {
    if (hours[hour] > 0) {
      AddBarStart(out, "bar", PlaceOfBar(hour, 24, hours[hour], axis));
      AddHourOfDay(out, hour);
      AddBytes(out, " to ");
      AddTwoDigits(out, hour);
      AddBytes(out, ":59: ");
      AddCalls(out, hours[hour]);
      AddBytes(out, "</title></rect>\n");
    }
    // Every third hour is named on a narrow screen, every hour on a wide one.
    AddBytes(out, hour % 3 == 0 ? "<text class=\"tick\" x=\"" : "<text class=\"tick wide\" x=\"");
    AddTenths(out, (SlotLeft(hour, 24) + SlotLeft(hour + 1, 24)) / 2);
    AddBytes(out, "\" y=\"");
    AddNumber(out, kHeight - 10);
    AddBytes(out, "\" text-anchor=\"middle\">");
    AddTwoDigits(out, hour);
    AddBytes(out, "</text>\n");
  }
  if (peak > 0 && busiest_hour >= 0 && busiest_hour < 24) {
    AddPeakLabel(out, busiest_hour, 24, hours[busiest_hour], axis);
  }
  AddBytes(out,
           "</svg>\n<div class=\"aside\"><table class=\"hours\">\n<caption>Calls per hour of the "
           "day</caption>\n"
           "<thead><tr><th scope=\"col\">Hour</th><th scope=\"col\">Calls</th></tr></thead>\n"
           "<tbody>\n");
  for (int hour = 0; hour < 24; ++hour) {
    AddBytes(out, "<tr><th scope=\"row\">");
    AddHourOfDay(out, hour);
    AddBytes(out, "</th><td>");
    AddNumber(out, hours[hour]);
    AddBytes(out, "</td></tr>\n");
  }
  AddBytes(out, "</tbody>\n</table></div>\n</figure>\n</section>\n");
}

void AddPeriodChart(OutputText& out, const CalendarTally& calendar) {
  if (calendar.FirstIndex < 0) return;
  static Bins bins;  // a few kilobytes, outside the stack
  bins = Bins{};
  MakeBins(calendar, bins);
  std::int64_t peak = 0;
  int busiest = 0;
  for (int bin = 0; bin < bins.size; ++bin) {
    if (bins.counts[bin] > peak) {
      peak = bins.counts[bin];
      busiest = bin;
    }
  }
  const ValueAxis axis = AxisFor(peak);
  const std::string_view unit = UnitName(bins.unit);
  AddBytes(out, "<section aria-labelledby=\"days-heading\">\n<h2 id=\"days-heading\">Calls per ");
  AddBytes(out, unit);
  AddBytes(out, "</h2>\n");
  if (bins.unit == Unit::kWeek) {
    AddBytes(out, "<p class=\"note\">Weeks begin on a Monday; each is named by its Monday.</p>\n");
  }
  AddBytes(out, "<figure>\n");
  AddSvgStart(out, kHeight, "Calls per period");
  AddAxis(out, axis);
  for (int bin = 0; bin < bins.size; ++bin) {
    if (bins.counts[bin] == 0) continue;
    AddBarStart(out, "dbar", PlaceOfBar(bin, bins.size, bins.counts[bin], axis));
    AddBinName(out, bins, bin);
    AddBytes(out, ": ");
    AddCalls(out, bins.counts[bin]);
    AddBytes(out, "</title></rect>\n");
  }
  // The first bin named at the left end, the last at the right, the middle one
  // in the middle and, on a wide screen, those at the quarters: places that
  // leave room for a name of ten characters at every width.
  const std::int64_t left = kPlotLeft * 10, right = kPlotRight * 10;
  if (bins.size >= 2) AddBinLabel(out, bins, 0, left, "start", false);
  if (bins.size != 2) {
    AddBinLabel(out, bins, BinAt(bins, (left + right) / 2), (left + right) / 2, "middle", false);
  }
  if (bins.size >= 5) {
    for (const std::int64_t at : {(3 * left + right) / 4, (left + 3 * right) / 4}) {
      AddBinLabel(out, bins, BinAt(bins, at), at, "middle", true);
    }
  }
  if (bins.size >= 2) AddBinLabel(out, bins, bins.size - 1, right, "end", false);
  AddPeakLabel(out, busiest, bins.size, peak, axis);
  AddBytes(out, "</svg>\n<div class=\"aside\"><table class=\"periods\">\n<caption>Calls per ");
  AddBytes(out, unit);
  AddBytes(out, "</caption>\n<thead><tr><th scope=\"col\">");
  AddBytes(out, bins.unit == Unit::kDay     ? "Day"
                : bins.unit == Unit::kWeek  ? "Week from"
                : bins.unit == Unit::kMonth ? "Month"
                                            : "Year");
  AddBytes(out, "</th><th scope=\"col\">Calls</th></tr></thead>\n<tbody>\n");
  for (int bin = 0; bin < bins.size; ++bin) {
    AddBytes(out, "<tr><th scope=\"row\">");
    AddBinName(out, bins, bin);
    AddBytes(out, "</th><td>");
    AddNumber(out, bins.counts[bin]);
    AddBytes(out, "</td></tr>\n");
  }
  AddBytes(out, "</tbody>\n</table></div>\n</figure>\n</section>\n");
}

void AddWeekHeatMap(OutputText& out, const CalendarTally& calendar) {
  std::int32_t peak = 0;
  for (const auto& row : calendar.WeekdayHours) {
    for (const std::int32_t count : row) peak = count > peak ? count : peak;
  }
  if (peak <= 0) return;
  // Cells of 36 by 40 units, 2 apart, right of the weekdays' names: a row is
  // higher than the largest text.
  constexpr int kLeft = 96, kTop = 48, kCellWidth = 36, kRowHeight = 40;
  AddBytes(out,
           "<section aria-labelledby=\"week-heading\">\n<h2 id=\"week-heading\">Calls per weekday "
           "and hour</h2>\n<figure>\n");
  AddSvgStart(out, kTop + 7 * kRowHeight, "Calls per weekday and hour");
  for (int hour = 0; hour < 24; ++hour) {
    AddBytes(out, hour % 3 == 0 ? "<text class=\"tick\" x=\"" : "<text class=\"tick wide\" x=\"");
    AddNumber(out, kLeft + hour * kCellWidth + kCellWidth / 2);
    AddBytes(out, "\" y=\"");
    AddNumber(out, kTop - 12);
    AddBytes(out, "\" text-anchor=\"middle\">");
    AddTwoDigits(out, hour);
    AddBytes(out, "</text>\n");
  }
  for (int weekday = 0; weekday < 7; ++weekday) {
    const int y = kTop + weekday * kRowHeight;
    AddBytes(out, "<text class=\"tick\" x=\"");
    AddNumber(out, kLeft - 12);
    AddBytes(out, "\" y=\"");
    AddNumber(out, y + kRowHeight / 2);
    AddBytes(out, "\" dy=\".35em\" text-anchor=\"end\">");
    AddBytes(out, FirstChars(kWeekdays[weekday], 3));
    AddBytes(out, "</text>\n");
    for (int hour = 0; hour < 24; ++hour) {
      const std::int32_t count = calendar.WeekdayHours[weekday][hour];
      AddBytes(out, count > 0 ? "<rect class=\"cell\" x=\"" : "<rect class=\"cell0\" x=\"");
      AddNumber(out, kLeft + hour * kCellWidth + 1);
      AddBytes(out, "\" y=\"");
      AddNumber(out, y + 1);
      AddBytes(out, "\" width=\"");
      AddNumber(out, kCellWidth - 2);
      AddBytes(out, "\" height=\"");
      AddNumber(out, kRowHeight - 2);
      if (count > 0) {
        // The shade in proportion to the count: the busiest cell alone is full.
        AddBytes(out, "\" fill-opacity=\"");
        const std::int64_t thousandths = (std::int64_t{count} * 1000 + peak - 1) / peak;
        AddNumber(out, thousandths / 1000);
        AddBytes(out, ".");
        const std::int64_t rest = thousandths % 1000;
        AddBytes(out, rest < 100 ? (rest < 10 ? "00" : "0") : "");
        AddNumber(out, rest);
      }
      AddBytes(out, "\"><title>");
      AddBytes(out, kWeekdays[weekday]);
      AddBytes(out, " ");
      AddHourOfDay(out, hour);
      AddBytes(out, ": ");
      AddCalls(out, count);
      AddBytes(out, "</title></rect>\n");
    }
  }
  AddBytes(out, "</svg>\n<p class=\"legend\" aria-hidden=\"true\">");
  // The legend: the shade of no call, then of a quarter, a half, three quarters
  // and all of the busiest cell's count.
  constexpr std::string_view kOpacities[5] = {"", "0.25", "0.5", "0.75", "1"};
  for (int quarter = 0; quarter <= 4; ++quarter) {
    if (quarter == 0) {
      AddBytes(out, "<span class=\"key\"><span class=\"swatch none\"></span>0</span>");
      continue;
    }
    AddBytes(out, "<span class=\"key\"><span class=\"swatch\" style=\"opacity:");
    AddBytes(out, kOpacities[quarter]);
    AddBytes(out, "\"></span>");
    AddNumber(out, (std::int64_t{peak} * quarter + 3) / 4);
    AddBytes(out, "</span>");
  }
  AddBytes(
      out,
      " calls</p>\n<div class=\"aside\"><table class=\"week\">\n<caption>Calls per weekday and hour"
      "</caption>\n<thead><tr><th scope=\"col\">Weekday</th>");
  for (int hour = 0; hour < 24; ++hour) {
    AddBytes(out, "<th scope=\"col\">");
    AddTwoDigits(out, hour);
    AddBytes(out, "</th>");
  }
  AddBytes(out, "</tr></thead>\n<tbody>\n");
  for (int weekday = 0; weekday < 7; ++weekday) {
    AddBytes(out, "<tr><th scope=\"row\">");
    AddBytes(out, kWeekdays[weekday]);
    AddBytes(out, "</th>");
    for (int hour = 0; hour < 24; ++hour) {
      AddBytes(out, "<td>");
      AddNumber(out, calendar.WeekdayHours[weekday][hour]);
      AddBytes(out, "</td>");
    }
    AddBytes(out, "</tr>\n");
  }
  AddBytes(out, "</tbody>\n</table></div>\n</figure>\n</section>\n");
}
