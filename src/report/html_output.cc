// The web page, a board's statistics page: a heading with the board and the
// dates, then a section each for the hours of the day, the calls over the days,
// the week as a heat map, the connect classes, the nodes, the totals and the
// change against the period before. Dates are ISO dates throughout.
#include "report/html_output.h"

#include <cstdint>
#include <string_view>

#include "report/html_charts.h"
#include "report/html_text.h"
#include "util/conversions.h"

namespace {

// The page's look, for light and dark schemes, narrow screens and paper. The
// charts' texts are sized in the charts' own units (a pixel at the page's full
// width), larger on narrower screens, where the charts shrink, so that they keep
// a size that can be read; the names a narrow chart has no room for are hidden.
// The tables of the charts, for a screen reader, stand in a box of one pixel
// that clips them, so that they widen nothing. A table's numbers keep to one
// line each; its names wrap, at a blank where they can (a name's column is
// never so narrow that a short word breaks), and a change's share goes below
// its count where the line has no room for both, in a narrow table always, so
// that every table fits a phone's width and a column of two side by side.
constexpr std::string_view kStyle = R"(:root {
  color-scheme: light dark;
  --text: #1c1c1c; --back: #fcfcfa; --muted: #595959; --line: #c8c8c8; --grid: #e2e2dd;
  --bar: #1f5fa8; --day: #2c7a3f; --heat: #b23c00; --empty: #ecebe6; --meter: #7d98bf;
}
@media (prefers-color-scheme: dark) {
  :root { --text: #e6e6e6; --back: #16181b; --muted: #a6a6a6; --line: #3c3f44; --grid: #2b2e33;
    --bar: #6aaeff; --day: #72c98a; --heat: #ff8f52; --empty: #23262b; --meter: #4f6f99; }
}
* { box-sizing: border-box; }
html { background: var(--back); }
body { margin: 0; padding: 1rem; font: 16px/1.4 system-ui, sans-serif; color: var(--text);
  background: var(--back); }
main { max-width: 60rem; margin: 0 auto; }
h1 { font-size: 1.5rem; margin: 0 0 .25rem; overflow-wrap: anywhere; }
h2 { font-size: 1.1rem; margin: 0 0 .5rem; }
.range { color: var(--muted); margin: 0 0 1.25rem; overflow-wrap: anywhere; }
.note { color: var(--muted); margin: -.25rem 0 .5rem; font-size: .9rem; }
section { margin: 0 0 1.75rem; }
figure { margin: 0; }
svg { display: block; width: 100%; height: auto; }
.bar { fill: var(--bar); }
.dbar { fill: var(--day); }
.cell { fill: var(--heat); }
.cell0 { fill: var(--empty); }
.base { stroke: var(--muted); stroke-width: 1; }
.grid { stroke: var(--grid); stroke-width: 1; }
.axis, .tick { fill: var(--muted); font-size: 13px; }
.peak { fill: var(--text); font-size: 13px; font-weight: bold; }
.legend { display: flex; flex-wrap: wrap; gap: .25rem 1rem; margin: .5rem 0 0; color: var(--muted);
  font-size: .9rem; }
.key { white-space: nowrap; }
.swatch { display: inline-block; width: 1.1em; height: 1.1em; margin-right: .3em;
  vertical-align: -.2em; background: var(--heat); }
.swatch.none { background: var(--empty); }
.aside { position: absolute; width: 1px; height: 1px; margin: -1px; padding: 0; border: 0;
  overflow: hidden; clip-path: inset(50%); white-space: nowrap; }
.tables { display: grid; grid-template-columns: repeat(auto-fit, minmax(min(100%, 24rem), 1fr));
  gap: 0 2rem; align-items: start; }
.tables > section { container-type: inline-size; }
table { border-collapse: collapse; width: 100%; }
th, td { padding: .15rem .5rem; border-bottom: 1px solid var(--line); text-align: right;
  font-variant-numeric: tabular-nums; white-space: nowrap; }
th { white-space: normal; }
th[scope="row"] { text-align: left; font-weight: normal; overflow-wrap: anywhere;
  min-width: 6.5em; }
td.change { white-space: normal; }
.change span { white-space: nowrap; }
thead th { font-weight: 600; }
thead th:first-child { text-align: left; }
td.meter { width: 28%; padding-left: 0; }
.meter span { display: block; height: .7em; background: var(--meter); }
footer { margin-top: 1.5rem; color: var(--muted); font-size: .85rem; }
@media (max-width: 60rem) {
  .axis, .tick, .peak { font-size: 16px; }
}
@media (max-width: 40rem) {
  .wide { display: none; }
  .axis, .tick, .peak { font-size: 24px; }
}
@media (max-width: 30rem) {
  .axis, .tick, .peak { font-size: 32px; }
}
@container (max-width: 28rem) {
  table { font-size: .875rem; }
  th, td { padding: .15rem .25rem; }
  .change span { display: block; }
}
@media print {
  @page { margin: 1.5cm; }
  :root { --text: #000; --back: #fff; --muted: #333; --line: #999; --grid: #ccc; --empty: #eee; }
  body { padding: 0; font-size: 10pt; }
  section, figure, table { break-inside: avoid; }
  th, td { padding: 0 .4rem; }
}
)";

/// A date of the report as its ISO date, or its text when it is no day of the calendar.
void AddShownDate(OutputText& out, bool known, const char* iso, std::string_view text) {
  if (known) {
    AddBytes(out, iso);
  } else {
    AddEscaped(out, text);
  }
}

/// A busiest hour as "HH:00"; nothing when it has no call.
void AddBusiestHour(OutputText& out, BusiestHour busiest) {
  if (busiest.count <= 0) return;
  AddTwoDigits(out, busiest.hour);
  AddBytes(out, ":00");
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

void AddHeading(OutputText& out, const RunSettings& settings, const ReportFacts& facts,
                const RunFacts& run) {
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
    AddBytes(out, ": no calls counted");
  } else {
    AddBytes(out, ", ");
    AddShownDate(out, facts.FirstDateKnown, facts.FirstDateIso, facts.FirstDateText);
    AddBytes(out, " to ");
    AddShownDate(out, facts.LastDateKnown, facts.LastDateIso, facts.LastDateText);
    AddBytes(out, ", ");
    AddEscaped(out, facts.DaysText);
    AddBytes(out, " days in the report");
  }
  const DateWindow& window = run.window;
  const DateWindow open{};
  if (window.limited) {
    AddBytes(out, "; calls counted ");
    if (window.first != open.first) {
      AddBytes(out, "from ");
      AddIsoDay(out, window.first);
    }
    if (window.first != open.first && window.last != open.last) AddBytes(out, " ");
    if (window.last != open.last) {
      AddBytes(out, "to ");
      AddIsoDay(out, window.last);
    }
  }
  AddBytes(out, ".</p>\n");
}

void AddTableStart(OutputText& out, std::string_view id, std::string_view heading,
                   std::string_view columns) {
  AddBytes(out, "<section aria-labelledby=\"");
  AddBytes(out, id);
  AddBytes(out, "\">\n<h2 id=\"");
  AddBytes(out, id);
  AddBytes(out, "\">");
  AddBytes(out, heading);
  AddBytes(out, "</h2>\n<table>\n<thead><tr>");
  AddBytes(out, columns);
  AddBytes(out, "</tr></thead>\n<tbody>\n");
}

void AddTableEnd(OutputText& out) { AddBytes(out, "</tbody>\n</table>\n</section>\n"); }

/// A row of a table of shares: the label (already written by the caller, who
/// opened the row), the count, its share of `whole` and a meter of it.
void AddShareCells(OutputText& out, std::int64_t count, std::int64_t whole) {
  AddBytes(out, "</th><td>");
  AddNumber(out, count);
  AddBytes(out, "</td><td>");
  AddShare(out, count, whole);
  AddBytes(out, "</td><td class=\"meter\" aria-hidden=\"true\"><span style=\"width:");
  AddTenths(out, whole > 0 ? count * 1000 / whole : 0);
  AddBytes(out, "%\"></span></td></tr>\n");
}

/// The name of a speed as the rules give it, " bps" after a rate.
void AddSpeedName(OutputText& out, const SpeedRule& rule) {
  AddBytes(out, rule.name);
  if (rule.bit_rate) AddBytes(out, " bps");
}

/// The name of a connect class: a rate in bits per second, Local, or its word.
void AddClassName(OutputText& out, std::string_view text) {
  if (text == kSpeedRules[kLocal].token) {
    AddBytes(out, kSpeedRules[kLocal].name);
    return;
  }
  AddEscaped(out, text);
  if (!text.empty() && IsDecimalDigit(text.front())) AddBytes(out, " bps");
}

void AddConnects(OutputText& out, const CalendarTally& calendar, std::int64_t counted) {
  const ConnectCounts& counts = calendar.Connects;
  ConnectOrder order;
  OrderConnects(calendar, counts, order);
  if (order.size == 0 && counts.calls[kOtherConnect] == 0 && counts.calls[kUnknownConnect] == 0) {
    return;
  }
  AddTableStart(out, "connects-heading", "Connect classes",
                "<th scope=\"col\">Connect</th><th scope=\"col\">Calls</th>"
                "<th scope=\"col\">Share</th><th aria-hidden=\"true\"></th>");
  for (int i = 0; i < order.size; ++i) {
    AddBytes(out, "<tr><th scope=\"row\">");
    AddClassName(out, TextView(calendar.ConnectText[order.slots[i]]));
    AddShareCells(out, counts.calls[order.slots[i]], counted);
  }
  if (counts.calls[kOtherConnect] > 0) {
    AddBytes(out, "<tr><th scope=\"row\">Other");
    AddShareCells(out, counts.calls[kOtherConnect], counted);
  }
  if (counts.calls[kUnknownConnect] > 0) {
    AddBytes(out, "<tr><th scope=\"row\">Not named");
    AddShareCells(out, counts.calls[kUnknownConnect], counted);
  }
  AddTableEnd(out);
}

void AddNodes(OutputText& out, const CalendarTally& calendar, std::int64_t counted) {
  int with_calls = 0;
  for (const NodeFigures& node : calendar.Nodes) with_calls += node.calls > 0 ? 1 : 0;
  if (with_calls < 2) return;
  AddTableStart(out, "nodes-heading", "Nodes",
                "<th scope=\"col\">Node</th><th scope=\"col\">Calls</th>"
                "<th scope=\"col\">Share</th><th scope=\"col\">Busiest hour</th>");
  for (int slot = 0; slot < kNodeSlots + 2; ++slot) {
    const NodeFigures& node = calendar.Nodes[slot];
    if (node.calls <= 0) continue;
    AddBytes(out, "<tr><th scope=\"row\">");
    if (slot < kNodeSlots) {
      AddNumber(out, slot);
    } else {
      AddBytes(out, slot == kOtherNodeSlot ? "Above " : "Not named");
      if (slot == kOtherNodeSlot) AddNumber(out, kNodeSlots - 1);
    }
    AddBytes(out, "</th><td>");
    AddNumber(out, node.calls);
    AddBytes(out, "</td><td>");
    AddShare(out, node.calls, counted);
    AddBytes(out, "</td><td>");
    AddBusiestHour(out, BusiestHourOf(node.hours));
    AddBytes(out, "</td></tr>\n");
  }
  AddTableEnd(out);
}

void AddRowLabel(OutputText& out, std::string_view label) {
  AddBytes(out, "<tr><th scope=\"row\">");
  AddBytes(out, label);
  AddBytes(out, "</th><td>");
}

void AddCountRow(OutputText& out, std::string_view label, std::int64_t count) {
  AddRowLabel(out, label);
  AddNumber(out, count);
  AddBytes(out, "</td><td></td></tr>\n");
}

void AddShareRow(OutputText& out, std::string_view label, std::int64_t count, std::int64_t whole) {
  AddRowLabel(out, label);
  AddNumber(out, count);
  AddBytes(out, "</td><td>");
  AddShare(out, count, whole);
  AddBytes(out, "</td></tr>\n");
}

/// The totals: the calls and the days first, then the eight speeds as the report
/// counts them, then error correction and ANSI.
void AddTotals(OutputText& out, const ReportFacts& facts) {
  const std::int64_t counted = facts.CountedCalls;
  AddTableStart(out, "totals-heading", "Totals",
                "<th scope=\"col\"></th><th scope=\"col\"></th><th scope=\"col\">Share</th>");
  AddCountRow(out, "Number of calls", facts.CallsShown);
  if (facts.CallsShown != facts.CountedCalls) AddCountRow(out, "Calls counted", counted);
  AddRowLabel(out, "Days in report");
  AddEscaped(out, facts.DaysText);
  AddBytes(out, "</td><td></td></tr>\n");
  AddRowLabel(out, "First call");
  if (facts.Counted) {
    AddShownDate(out, facts.FirstDateKnown, facts.FirstDateIso, facts.FirstDateText);
  }
  AddBytes(out, "</td><td></td></tr>\n");
  AddRowLabel(out, "Last call");
  if (facts.Counted) AddShownDate(out, facts.LastDateKnown, facts.LastDateIso, facts.LastDateText);
  AddBytes(out, "</td><td></td></tr>\n");
  for (int speed = 0; speed < kSpeedCount; ++speed) {
    AddBytes(out, "<tr><th scope=\"row\">");
    AddSpeedName(out, kSpeedRules[speed]);
    AddBytes(out, "</th><td>");
    AddNumber(out, facts.SpeedCount[speed]);
    AddBytes(out, "</td><td>");
    AddShare(out, facts.SpeedCount[speed], counted);
    AddBytes(out, "</td></tr>\n");
  }
  AddShareRow(out, "Error correction", facts.EcCount, counted);
  AddShareRow(out, "ANSI graphics", facts.AnsiCount, counted);
  AddTableEnd(out);
}

/// A change from `before` to `now`: "+12 (+4.5 %)", "-3 (-1.2 %)", "none".
void AddChange(OutputText& out, std::int64_t now, std::int64_t before) {
  const std::int64_t change = now - before;
  if (change == 0) {
    AddBytes(out, "none");
    return;
  }
  AddBytes(out, change > 0 ? "+" : "\xE2\x88\x92");  // U+2212, the minus sign
  AddNumber(out, change > 0 ? change : -change);
  if (before > 0) {
    AddBytes(out, " <span>(");
    AddBytes(out, change > 0 ? "+" : "\xE2\x88\x92");
    AddShare(out, change > 0 ? change : -change, before);
    AddBytes(out, ")</span>");
  }
}

void AddChangeRow(OutputText& out, std::int64_t now, std::int64_t before) {
  AddBytes(out, "</th><td>");
  AddNumber(out, now);
  AddBytes(out, "</td><td>");
  AddNumber(out, before);
  AddBytes(out, "</td><td class=\"change\">");
  AddChange(out, now, before);
  AddBytes(out, "</td></tr>\n");
}

/// The calls of the window against those of the window of the same length before it.
void AddPrevious(OutputText& out, const ReportFacts& facts, const CalendarTally& calendar) {
  if (!HasPreviousWindow(calendar)) return;
  const WindowTotals& before = calendar.before;
  AddBytes(out,
           "<section aria-labelledby=\"change-heading\">\n<h2 id=\"change-heading\">Against the "
           "period before</h2>\n<p class=\"note\">");
  AddNumber(out, std::int64_t{calendar.previous.last} - calendar.previous.first + 1);
  AddBytes(out, " days from ");
  AddIsoDay(out, calendar.previous.first);
  AddBytes(out, " to ");
  AddIsoDay(out, calendar.previous.last);
  AddBytes(out,
           ".</p>\n<table>\n<thead><tr><th scope=\"col\"></th><th scope=\"col\">Now</th>"
           "<th scope=\"col\">Before</th><th scope=\"col\">Change</th></tr></thead>\n<tbody>\n"
           "<tr><th scope=\"row\">Calls");
  AddChangeRow(out, facts.CountedCalls, before.counted);
  AddBytes(out, "<tr><th scope=\"row\">Busiest hour</th><td>");
  AddBusiestHour(out, {facts.BusiestHour, facts.BusiestCount});
  AddBytes(out, "</td><td>");
  AddBusiestHour(out, BusiestHourOf(before.hours));
  AddBytes(out, "</td><td></td></tr>\n");
  // The connect classes of either window, the busiest of this one first.
  ConnectOrder order;
  OrderConnects(calendar, calendar.Connects, order);
  bool listed[kConnectSlots] = {};
  for (int i = 0; i < order.size; ++i) listed[order.slots[i]] = true;
  for (int slot = 0; slot < calendar.connect_used; ++slot) {
    if (!listed[slot] && before.connects.calls[slot] > 0) order.slots[order.size++] = slot;
  }
  for (int i = 0; i < order.size; ++i) {
    const int slot = order.slots[i];
    AddBytes(out, "<tr><th scope=\"row\">");
    AddClassName(out, TextView(calendar.ConnectText[slot]));
    AddChangeRow(out, calendar.Connects.calls[slot], before.connects.calls[slot]);
  }
  AddTableEnd(out);
}

}  // namespace

void ComposeHtml(const RunSettings& settings, const ReportFacts& facts,
                 const CalendarTally& calendar, const RunFacts& run, OutputText& out) {
  AddHead(out, settings);
  AddBytes(out, "<body>\n<main>\n");
  AddHeading(out, settings, facts, run);
  AddHourChart(out, facts.HourCount, facts.BusiestHour);
  AddPeriodChart(out, calendar);
  AddWeekHeatMap(out, calendar);
  AddBytes(out, "<div class=\"tables\">\n");
  AddConnects(out, calendar, facts.CountedCalls);
  AddNodes(out, calendar, facts.CountedCalls);
  AddTotals(out, facts);
  AddPrevious(out, facts, calendar);
  AddBytes(out, "</div>\n<footer>Made by callbar " CALLBAR_VERSION " on ");
  AddIsoDay(out, run.today);
  AddBytes(out, ".</footer>\n</main>\n</body>\n</html>\n");
}
