// The web page: a heading with the board and the dates, a bar graph of the 24
// hours drawn to scale, the totals and the hours as tables.
#include "report/html_output.h"

#include <cstdint>
#include <string_view>

#include "util/code_page_437.h"

namespace {

// The page's look, for light and dark schemes, narrow screens and paper.
constexpr std::string_view kStyle = R"(:root {
  color-scheme: light dark;
  --text: #1c1c1c; --back: #fcfcfa; --muted: #595959; --bar: #1f5fa8; --line: #c8c8c8;
}
@media (prefers-color-scheme: dark) {
  :root { --text: #e6e6e6; --back: #16181b; --muted: #a6a6a6; --bar: #6aaeff; --line: #3c3f44; }
}
* { box-sizing: border-box; }
html { background: var(--back); }
body { margin: 0; padding: 1rem; font: 16px/1.4 system-ui, sans-serif; color: var(--text);
  background: var(--back); }
main { max-width: 60rem; margin: 0 auto; }
h1 { font-size: 1.5rem; margin: 0 0 .25rem; overflow-wrap: anywhere; }
.range { color: var(--muted); margin: 0 0 1rem; overflow-wrap: anywhere; }
figure { margin: 0 0 1.5rem; }
svg { display: block; width: 100%; height: auto; }
.bar { fill: var(--bar); }
.base { stroke: var(--line); stroke-width: 1; }
.hour { fill: var(--muted); font-size: 12px; }
.count { fill: var(--text); font-size: 11px; font-weight: bold; }
.tables { display: flex; flex-wrap: wrap; gap: 1rem 2rem; align-items: flex-start; }
table { border-collapse: collapse; }
caption { text-align: left; font-weight: bold; padding-bottom: .25rem; white-space: nowrap; }
th, td { padding: .15rem .5rem; border-bottom: 1px solid var(--line); text-align: right;
  font-variant-numeric: tabular-nums; }
td { white-space: nowrap; }
th[scope="row"] { text-align: left; font-weight: normal; }
footer { margin-top: 1.5rem; color: var(--muted); font-size: .85rem; }
@media (max-width: 30rem) {
  .odd { display: none; }
  .hour { font-size: 18px; }
  .count { font-size: 13px; }
  th, td { padding: .15rem .3rem; }
}
@media print {
  @page { margin: 1.5cm; }
  :root { --text: #000; --back: #fff; --muted: #333; --bar: #1f5fa8; --line: #999; }
  body { padding: 0; font-size: 10pt; }
  figure, table { break-inside: avoid; }
  th, td { padding: 0 .4rem; }
}
)";

// The graph's own units: 24 slots of 24 across, bars up to kBarsHeight tall.
constexpr int kSlot = 24;
constexpr int kBarWidth = 18;
constexpr int kGraphLeft = 0;
constexpr int kBarsTop = 16;
constexpr int kBarsHeight = 200;
constexpr int kGraphWidth = 24 * kSlot;
constexpr int kGraphHeight = kBarsTop + kBarsHeight + 22;

// How many of the busiest hours have their count written above the bar.
constexpr int kLabelledHours = 3;

/// Text of the settings or the log, as the board's screen draws it, escaped for HTML.
void AddEscaped(OutputText& out, std::string_view cp437) {
  for (char byte : cp437) {
    const char32_t character = Cp437ScreenCharacter(static_cast<unsigned char>(byte));
    switch (character) {
      case '&':
        AddBytes(out, "&amp;");
        break;
      case '<':
        AddBytes(out, "&lt;");
        break;
      case '>':
        AddBytes(out, "&gt;");
        break;
      case '"':
        AddBytes(out, "&quot;");
        break;
      case '\'':
        AddBytes(out, "&#39;");
        break;
      default: {
        const Utf8Char utf8 = EncodeUtf8(character);
        AddBytes(out, std::string_view(utf8.bytes, utf8.length));
      }
    }
  }
}

void AddTwoDigits(OutputText& out, int value) {
  const char digits[2] = {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
  AddBytes(out, std::string_view(digits, 2));
}

void AddCalls(OutputText& out, std::int32_t count) {
  AddNumber(out, count);
  AddBytes(out, count == 1 ? " call" : " calls");
}

/// The smallest count a bar needs to have its count written: that of the third
/// busiest hour, ties included; never 0, so that an hour without calls has no label.
std::int32_t LabelThreshold(const ReportFacts& facts) {
  std::int32_t best[kLabelledHours] = {};
  for (std::int32_t count : facts.HourCount) {
    for (int place = 0; place < kLabelledHours; ++place) {
      if (count > best[place]) {
        for (int move = kLabelledHours - 1; move > place; --move) best[move] = best[move - 1];
        best[place] = count;
        break;
      }
    }
  }
  for (int place = kLabelledHours - 1; place >= 0; --place) {
    if (best[place] > 0) return best[place];
  }
  return 1;
}

void AddHead(OutputText& out, const RunSettings& settings) {
  AddBytes(out,
           "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" "
           "content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
           "<meta name=\"generator\" content=\"callbar " CALLBAR_VERSION "\">\n<title>Calls to ");
  AddEscaped(out, TextView(settings.SystemName));
  AddBytes(out, "</title>\n<style>\n");
  AddBytes(out, kStyle);
  AddBytes(out, "</style>\n</head>\n");
}

void AddHeading(OutputText& out, const RunSettings& settings, const ReportFacts& facts) {
  AddBytes(out, "<h1>Calls to ");
  AddEscaped(out, TextView(settings.SystemName));
  AddBytes(out, "</h1>\n<p class=\"range\">");
  if (settings.AllNodes) {
    AddBytes(out, "All nodes");
  } else {
    AddBytes(out, "Node ");
    AddNumber(out, settings.NodeNumber);
  }
  if (!facts.Counted) {
    AddBytes(out, ": no calls counted.</p>\n");
    return;
  }
  AddBytes(out, ", from ");
  AddEscaped(out, facts.FirstDateText);
  AddBytes(out, " to ");
  AddEscaped(out, facts.LastDateText);
  AddBytes(out, ", ");
  AddEscaped(out, facts.DaysText);
  AddBytes(out, " days in the report.</p>\n");
}

/// The bar graph: each bar's height in true proportion to its hour's count.
void AddGraph(OutputText& out, const ReportFacts& facts) {
  const std::int32_t peak = facts.BusiestCount;
  const std::int32_t threshold = LabelThreshold(facts);

  AddBytes(out, "<figure>\n<svg viewBox=\"0 0 ");
  AddNumber(out, kGraphWidth);
  AddBytes(out, " ");
  AddNumber(out, kGraphHeight);
  AddBytes(out,
           "\" role=\"img\" aria-labelledby=\"graph-title\">\n"
           "<title id=\"graph-title\">Calls per hour of the day; the table of hours below "
           "gives every count</title>\n");
  for (int hour = 0; hour < 24; ++hour) {
    const std::int32_t count = facts.HourCount[hour];
    const int x = kGraphLeft + hour * kSlot + (kSlot - kBarWidth) / 2;
    if (count > 0) {
      // Tenths of a unit, so that a small count next to a large one still shows as it is.
      const std::int64_t tenths = static_cast<std::int64_t>(count) * kBarsHeight * 10 / peak;
      const std::int64_t top_tenths = (kBarsTop + kBarsHeight) * 10 - tenths;
      AddBytes(out, "<rect class=\"bar\" x=\"");
      AddNumber(out, x);
      AddBytes(out, "\" y=\"");
      AddNumber(out, top_tenths / 10);
      AddBytes(out, ".");
      AddNumber(out, top_tenths % 10);
      AddBytes(out, "\" width=\"");
      AddNumber(out, kBarWidth);
      AddBytes(out, "\" height=\"");
      AddNumber(out, tenths / 10);
      AddBytes(out, ".");
      AddNumber(out, tenths % 10);
      AddBytes(out, "\"><title>");
      AddTwoDigits(out, hour);
      AddBytes(out, ":00 to ");
      AddTwoDigits(out, hour);
      AddBytes(out, ":59: ");
      AddCalls(out, count);
      AddBytes(out, "</title></rect>\n");
      if (count >= threshold) {
        AddBytes(out, "<text class=\"count\" x=\"");
        AddNumber(out, x + kBarWidth / 2);
        AddBytes(out, "\" y=\"");
        AddNumber(out, top_tenths / 10 - 4);
        AddBytes(out, "\" text-anchor=\"middle\">");
        AddNumber(out, count);
        AddBytes(out, "</text>\n");
      }
    }
    AddBytes(out, hour % 2 == 1 ? "<text class=\"hour odd\" x=\"" : "<text class=\"hour\" x=\"");
    AddNumber(out, x + kBarWidth / 2);
    AddBytes(out, "\" y=\"");
    AddNumber(out, kGraphHeight - 4);
    AddBytes(out, "\" text-anchor=\"middle\" aria-hidden=\"true\">");
    AddTwoDigits(out, hour);
    AddBytes(out, "</text>\n");
  }
  AddBytes(out, "<line class=\"base\" x1=\"0\" x2=\"");
  AddNumber(out, kGraphWidth);
  AddBytes(out, "\" y1=\"");
  AddNumber(out, kBarsTop + kBarsHeight);
  AddBytes(out, ".5\" y2=\"");
  AddNumber(out, kBarsTop + kBarsHeight);
  AddBytes(out, ".5\"/>\n</svg>\n</figure>\n");
}

/// A row of the totals: its label, with `unit` after it, and its value.
void AddRow(OutputText& out, std::string_view label, std::int32_t value,
            std::string_view unit = {}) {
  AddBytes(out, "<tr><th scope=\"row\">");
  AddBytes(out, label);
  AddBytes(out, unit);
  AddBytes(out, "</th><td>");
  AddNumber(out, value);
  AddBytes(out, "</td></tr>\n");
}

/// The four lines of totals, one figure a row, in the report's order.
void AddTotals(OutputText& out, const ReportFacts& facts) {
  AddBytes(out, "<table class=\"totals\">\n<caption>Totals</caption>\n<tbody>\n");
  for (int speed = 0; speed < kSpeedCount; ++speed) {
    const SpeedRule& rule = kSpeedRules[speed];
    AddRow(out, rule.name, facts.SpeedCount[speed], rule.bit_rate ? " bps" : "");
    if (speed == k2400) AddRow(out, "Number of calls", facts.CallsShown);
  }
  AddBytes(out, "<tr><th scope=\"row\">Days in report</th><td>");
  AddEscaped(out, facts.DaysText);
  AddBytes(out, "</td></tr>\n");
  AddRow(out, "Error correction connects", facts.EcCount);
  AddRow(out, "ANSI graphics selected by", facts.AnsiCount);
  AddBytes(out, "<tr><th scope=\"row\">From</th><td>");
  AddEscaped(out, facts.FirstDateText);
  AddBytes(out, "</td></tr>\n<tr><th scope=\"row\">To</th><td>");
  AddEscaped(out, facts.LastDateText);
  AddBytes(out, "</td></tr>\n</tbody>\n</table>\n");
}

/// The 24 counts, in two tables of twelve hours, for a screen reader and for print.
void AddHourTables(OutputText& out, const ReportFacts& facts) {
  for (int first : {0, 12}) {
    AddBytes(out, "<table class=\"hours\">\n<caption>Hours ");
    AddTwoDigits(out, first);
    AddBytes(out, " to ");
    AddTwoDigits(out, first + 11);
    AddBytes(out,
             "</caption>\n<thead><tr><th scope=\"col\">Hour</th>"
             "<th scope=\"col\">Calls</th></tr></thead>\n<tbody>\n");
    for (int hour = first; hour < first + 12; ++hour) {
      AddBytes(out, "<tr><th scope=\"row\">");
      AddTwoDigits(out, hour);
      AddBytes(out, ":00</th><td>");
      AddNumber(out, facts.HourCount[hour]);
      AddBytes(out, "</td></tr>\n");
    }
    AddBytes(out, "</tbody>\n</table>\n");
  }
}

}  // namespace

void ComposeHtml(const RunSettings& settings, const ReportFacts& facts, const RunFacts& run,
                 OutputText& out) {
  AddHead(out, settings);
  AddBytes(out, "<body>\n<main>\n");
  AddHeading(out, settings, facts);
  AddGraph(out, facts);
  AddBytes(out, "<div class=\"tables\">\n");
  AddTotals(out, facts);
  AddHourTables(out, facts);
  AddBytes(out, "</div>\n<footer>Made by callbar " CALLBAR_VERSION " on ");
  char iso[11];
  FormatIsoDate(run.today, iso);
  AddBytes(out, std::string_view(iso, 10));
  AddBytes(out, ".</footer>\n</main>\n</body>\n</html>\n");
}
