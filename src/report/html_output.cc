// The web page, a board's statistics page: a heading with the board and the
// dates, then a section each for the hours of the day, the calls over the days,
// the week as a heat map, the connect classes, the nodes, the totals and the
// change against the period before. Dates are ISO dates throughout.
#include "report/html_output.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "report/html_charts.h"
#include "report/output_text.h"
#include "util/number_parsing.h"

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

// ---- The page's figures outside the charts: a cell of a table, or the label of
// its row, is described as data, and one function writes them all.

/// What a cell shows.
enum class Shows {
  kNothing,
  kWords,    // `text` as it is: the page's own words, an ISO date
  kLogText,  // `text` of the settings or the log, escaped
  kCount,    // `count`, after `text` when there is one
  kShare,    // `count` as a share of `of`
  kMeter,    // that share as a bar
  kChange,   // the change from `of` before to `count` now
  kHour,     // `count` as an hour, when `of`, its calls, is more than 0
};

struct Cell {
  Shows shows = Shows::kNothing;
  std::string_view text;
  std::int64_t count = 0;
  std::int64_t of = 0;
  bool rate = false;  // a rate in bits per second: " bps" after it
};

/// An empty cell.
constexpr Cell kNoFigure{};

Cell Words(std::string_view words) { return {Shows::kWords, words}; }
Cell LogText(std::string_view text) { return {Shows::kLogText, text}; }
Cell Count(std::int64_t count) { return {Shows::kCount, {}, count}; }
Cell Share(std::int64_t count, std::int64_t whole) { return {Shows::kShare, {}, count, whole}; }
Cell Meter(std::int64_t count, std::int64_t whole) { return {Shows::kMeter, {}, count, whole}; }
Cell Change(std::int64_t now, std::int64_t before) { return {Shows::kChange, {}, now, before}; }
Cell Hour(BusiestHour busiest) { return {Shows::kHour, {}, busiest.hour, busiest.count}; }

/// A date of the report: its ISO date, or its text when it is no day of the calendar.
Cell ShownDate(bool known, const char* iso, std::string_view text) {
  return known ? Words(iso) : LogText(text);
}

/// The name of a speed as the rules give it, " bps" after a rate.
Cell SpeedName(const SpeedRule& rule) { return {Shows::kWords, rule.name, 0, 0, rule.bit_rate}; }

/// The name of a connect class: Local, or its word, " bps" after a rate.
Cell ClassName(std::string_view text) {
  if (text == kSpeedRules[kLocal].token) return Words(kSpeedRules[kLocal].name);
  return {Shows::kLogText, text, 0, 0, !text.empty() && IsDecimalDigit(text.front())};
}

/// The name of a node's row: its number, the nodes above those counted one by
/// one, or the calls that name none.
Cell NodeName(int slot) {
  if (slot == kOtherNodeSlot) return {Shows::kCount, "Above ", kNodeSlots - 1};
  if (slot == kUnknownNodeSlot) return Words("Not named");
  return Count(slot);
}

/// What `cell` shows, without the table's marks around it.
void AddFigure(OutputText& out, const Cell& cell) {
  switch (cell.shows) {
    case Shows::kNothing:
      break;
    case Shows::kWords:
      AddBytes(out, cell.text);
      break;
    case Shows::kLogText:
      AddEscaped(out, cell.text);
      break;
    case Shows::kCount:
      AddBytes(out, cell.text);
      AddNumber(out, cell.count);
      break;
    case Shows::kShare:
      AddShare(out, cell.count, cell.of);
      break;
    case Shows::kMeter:
      AddBytes(out, "<span style=\"width:");
      AddTenths(out, cell.of > 0 ? cell.count * 1000 / cell.of : 0);
      AddBytes(out, "%\"></span>");
      break;
    case Shows::kChange:
      AddChange(out, cell.count, cell.of);
      break;
    case Shows::kHour:
      if (cell.of > 0) AddHourOfDay(out, static_cast<int>(cell.count));
      break;
  }
  if (cell.rate) AddBytes(out, " bps");
}

/// A row of a table: its label, then each of `cells` in a column of its own.
void AddFigureRow(OutputText& out, const Cell& label, std::initializer_list<Cell> cells) {
  AddBytes(out, "<tr><th scope=\"row\">");
  AddFigure(out, label);
  AddBytes(out, "</th>");
  for (const Cell& cell : cells) {
    AddBytes(out, cell.shows == Shows::kMeter    ? "<td class=\"meter\" aria-hidden=\"true\">"
                  : cell.shows == Shows::kChange ? "<td class=\"change\">"
                                                 : "<td>");
    AddFigure(out, cell);
    AddBytes(out, "</td>");
  }
  AddBytes(out, "</tr>\n");
}

/// The report's first and last date and its days as the page shows them, in
/// the heading and in the totals.
struct ShownSpan {
  Cell first;
  Cell last;
  Cell days;
};

ShownSpan ShownSpanOf(const ReportFacts& facts) {
  return {ShownDate(facts.FirstDateKnown, facts.FirstDateIso, facts.FirstDateText),
          ShownDate(facts.LastDateKnown, facts.LastDateIso, facts.LastDateText),
          LogText(facts.DaysText)};
}

void AddHead(OutputText& out, const RunSettings& settings) {
  // The policy lets the page load nothing and run no script; 'unsafe-inline' is what allows the
  // style element below. An image, font or script added to the page would be blocked until the
  // policy names it.
  AddBytes(out,
           "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" "
           "content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
           "<meta name=\"generator\" content=\"callbar " CALLBAR_VERSION "\">\n<title>Calls to ");
  AddEscaped(out, TextView(settings.SystemName));
  AddBytes(out, "</title>\n<style>\n");
  // Goes in unescaped, because HTML does not decode character references inside a style element.
  AddBytes(out, kStyle);
  AddBytes(out, "</style>\n</head>\n");
}

void AddHeading(OutputText& out, const RunSettings& settings, const ReportFacts& facts,
                const ShownSpan& span, const RunFacts& run) {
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
    AddFigure(out, span.first);
    AddBytes(out, " to ");
    AddFigure(out, span.last);
    AddBytes(out, ", ");
    AddFigure(out, span.days);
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

/// A row of calls and their share of `whole`.
void AddShareRow(OutputText& out, const Cell& label, std::int64_t calls, std::int64_t whole) {
  AddFigureRow(out, label, {Count(calls), Share(calls, whole)});
}

/// A row of calls, their share of `whole` and a meter of it.
void AddMeterRow(OutputText& out, const Cell& label, std::int64_t calls, std::int64_t whole) {
  AddFigureRow(out, label, {Count(calls), Share(calls, whole), Meter(calls, whole)});
}

/// A row of the calls now and before, and the change between them.
void AddChangeRow(OutputText& out, const Cell& label, std::int64_t now, std::int64_t before) {
  AddFigureRow(out, label, {Count(now), Count(before), Change(now, before)});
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
    AddMeterRow(out, ClassName(TextView(calendar.ConnectText[order.slots[i]])),
                counts.calls[order.slots[i]], counted);
  }
  if (counts.calls[kOtherConnect] > 0) {
    AddMeterRow(out, Words("Other"), counts.calls[kOtherConnect], counted);
  }
  if (counts.calls[kUnknownConnect] > 0) {
    AddMeterRow(out, Words("Not named"), counts.calls[kUnknownConnect], counted);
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
    AddFigureRow(out, NodeName(slot),
                 {Count(node.calls), Share(node.calls, counted), Hour(BusiestHourOf(node.hours))});
  }
  AddTableEnd(out);
}

/// The totals: the calls and the days first, then the eight speeds as the report
/// counts them, then error correction and ANSI.
void AddTotals(OutputText& out, const ReportFacts& facts, const ShownSpan& span) {
  const std::int64_t counted = facts.CountedCalls;
  AddTableStart(out, "totals-heading", "Totals",
                "<th scope=\"col\"></th><th scope=\"col\"></th><th scope=\"col\">Share</th>");
  AddFigureRow(out, Words("Number of calls"), {Count(facts.CallsShown), kNoFigure});
  if (facts.CallsShown != facts.CountedCalls) {
    AddFigureRow(out, Words("Calls counted"), {Count(counted), kNoFigure});
  }
  AddFigureRow(out, Words("Days in report"), {span.days, kNoFigure});
  AddFigureRow(out, Words("First call"), {facts.Counted ? span.first : kNoFigure, kNoFigure});
  AddFigureRow(out, Words("Last call"), {facts.Counted ? span.last : kNoFigure, kNoFigure});
  for (int speed = 0; speed < kSpeedCount; ++speed) {
    AddShareRow(out, SpeedName(kSpeedRules[speed]), facts.SpeedCount[speed], counted);
  }
  AddShareRow(out, Words("Error correction"), facts.EcCount, counted);
  AddShareRow(out, Words("ANSI graphics"), facts.AnsiCount, counted);
  AddTableEnd(out);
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
           "<th scope=\"col\">Before</th><th scope=\"col\">Change</th></tr></thead>\n<tbody>\n");
  AddChangeRow(out, Words("Calls"), facts.CountedCalls, before.counted);
  AddFigureRow(out, Words("Busiest hour"),
               {Hour({facts.BusiestHour, facts.BusiestCount}), Hour(BusiestHourOf(before.hours)),
                kNoFigure});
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
    AddChangeRow(out, ClassName(TextView(calendar.ConnectText[slot])),
                 calendar.Connects.calls[slot], before.connects.calls[slot]);
  }
  AddTableEnd(out);
}

}  // namespace

void ComposeHtml(const RunSettings& settings, const ReportFacts& facts,
                 const CalendarTally& calendar, const RunFacts& run, OutputText& out) {
  const ShownSpan span = ShownSpanOf(facts);
  AddHead(out, settings);
  AddBytes(out, "<body>\n<main>\n");
  AddHeading(out, settings, facts, span, run);
  AddHourChart(out, facts.HourCount, facts.BusiestHour);
  AddPeriodChart(out, calendar);
  AddWeekHeatMap(out, calendar);
  AddBytes(out, "<div class=\"tables\">\n");
  AddConnects(out, calendar, facts.CountedCalls);
  AddNodes(out, calendar, facts.CountedCalls);
  AddTotals(out, facts, span);
  AddPrevious(out, facts, calendar);
  AddBytes(out, "</div>\n<footer>Made by callbar " CALLBAR_VERSION " on ");
  AddIsoDay(out, run.today);
  AddBytes(out, ".</footer>\n</main>\n</body>\n</html>\n");
}
