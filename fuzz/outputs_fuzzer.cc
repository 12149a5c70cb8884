// Fuzzes the outputs beside the report on a tally and a board name from the
// input: the JSON object must parse as strict JSON in well-formed UTF-8 and give
// back the counts, the dates, the window and the caller logs; the page must be
// well-formed UTF-8 in which every "<" opens a tag and every "&" a character
// reference, so that the board's name and the log's dates come back whole from
// the page's text; the ANSI file less the colour escapes put in must be the report
// file byte for byte, every line ending with a reset.
//
// Input: a fixed head (see Head below: flags, the colour entries, the day of the
// run, the window, the node, the raw counters, the two date texts), then
// the board name, its length given by the head, then pieces split at NUL bytes: a
// piece that begins with a line feed is the detail line of a call (the rest of
// it), every other one a caller log's path. The calls, one record each, are read
// by the pass into the calendar tally the JSON object and the page show, in the
// run's window. A short input is read as if padded with zero bytes.
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "calllog/calendar_tally.h"
#include "calllog/call_tally.h"
#include "calllog/call_window.h"
#include "calllog/day_number.h"
#include "calllog/read_caller_log.h"
#include "calllog/record_rules.h"
#include "calllog/report_facts.h"
#include "fuzz_check.h"
#include "model/calendar_model.h"
#include "model/memory_text.h"
#include "model/utf8_model.h"
#include "report/ansi_output.h"
#include "report/canvas.h"
#include "report/hour_bars.h"
#include "report/html_output.h"
#include "report/json_output.h"
#include "report/output_text.h"
#include "report/run_facts.h"
#include "report/statistics_block.h"
#include "report/write_report.h"
#include "settings/run_settings.h"
#include "util/calendar.h"
#include "util/short_text.h"

namespace {

namespace chrono = std::chrono;
using Json = nlohmann::json;

// What a colour entry of the colour file may hold: colour escapes, and texts that
// are none and leave their part uncoloured.
constexpr std::string_view kEntries[8] = {
    "\x1B[1;37m", "\x1B[0;31;44m", "", "\x1B[m", "\x1B[1;33", "[0;32m", "\x1B[;m", "\x1B[01;34m",
};
constexpr std::string_view kReset = "\x1B[0m";

constexpr int kCounters = 24 + kSpeedCount + 5;

/// The input's fixed head, byte by byte.
struct Head {
  std::uint8_t name_length;
  std::uint8_t flags;       // see the bits below
  std::uint8_t entries[3];  // 3 bits a colour entry, entry 1 lowest
  std::uint8_t today[3];
  std::uint8_t first[3];
  std::uint8_t last[3];
  std::uint8_t node[2];
  std::uint8_t counters[4 * kCounters];
  std::uint8_t first_date_length;
  std::uint8_t first_date[10];
  std::uint8_t last_date_length;
  std::uint8_t last_date[10];
};
constexpr std::uint8_t kAllNodes = 1, kAnsiOn = 2, kNoCalls = 4, kLimited = 8, kOpenStart = 16,
                       kOpenEnd = 32;

/// YYYY-MM-DD of a day, by the standard library's calendar.
std::string IsoOf(CivilDay day) {
  const chrono::year_month_day date{chrono::sys_days{chrono::days{day}}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

/// The ISO date of a report date text MM-DD-CCYY that the calendar has, or "".
std::string IsoOfDateText(std::string_view text) {
  CivilDay day = 0;
  return ModelReportDate(text, day) ? IsoOf(day) : "";
}

/// Decodes strict UTF-8 (no overlong forms, no surrogates, nothing past
/// U+10FFFF, nothing cut short) into code points; false when `text` is not.
bool DecodeUtf8(std::string_view text, std::u32string* points) {
  for (std::size_t at = 0; at < text.size();) {
    char32_t point = 0;
    const std::size_t length = Utf8Character(text.substr(at), point);
    if (length == 0) return false;
    if (points != nullptr) points->push_back(point);
    at += length;
  }
  return true;
}

/// The characters a code-page-437 text must come back as: one for each byte, the
/// printable ASCII bytes as themselves.
void CheckCharacters(std::u32string_view got, std::string_view cp437) {
  FUZZ_CHECK(got.size() == cp437.size());
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(cp437[i]);
    if (byte >= 0x20 && byte < 0x7F) FUZZ_CHECK(got[i] == byte);
  }
}

struct Run {
  RunSettings settings;
  CallTally tally;
  ReportFacts facts;  // what the outputs show of the counts, made from the tally
  RunFacts run;
  std::vector<std::string> logs;
  std::string calls;  // a caller log of the calls' detail lines
  CalendarTally calendar;
};

/// Number of Calls by its rule: all nodes the span of caller numbers, both ends
/// counted, one node the calls counted, in 32 bits; 0 when none was counted.
std::int32_t ExpectedCalls(const Run& run) {
  if (run.tally.FirstRecord) return 0;
  const std::uint32_t span = static_cast<std::uint32_t>(run.tally.LastCaller) -
                             static_cast<std::uint32_t>(run.tally.FirstCaller) +
                             (run.settings.AllNodes ? 1u : 0u);
  return static_cast<std::int32_t>(span);
}

/// Days in report by its rule: the day numbers' span, both ends counted; 0 when
/// none was counted.
double ExpectedDays(const Run& run) {
  return run.tally.FirstRecord ? 0 : run.tally.LastDay - run.tally.FirstDay + 1;
}

void CheckJson(std::string_view text, const Run& run) {
  FUZZ_CHECK(DecodeUtf8(text, nullptr));
  FUZZ_CHECK(!text.empty() && text.back() == '\n');
  const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
  FUZZ_CHECK(!json.is_discarded());
  FUZZ_CHECK(json.is_object());
  const CallTally& tally = run.tally;
  const RunSettings& settings = run.settings;
  FUZZ_CHECK(json.at("format") == kJsonFormat);
  std::u32string board;
  FUZZ_CHECK(DecodeUtf8(json.at("board").get<std::string>(), &board));
  CheckCharacters(board, TextView(settings.SystemName));
  if (settings.AllNodes) {
    FUZZ_CHECK(json.at("node") == "all");
  } else {
    FUZZ_CHECK(json.at("node") == settings.NodeNumber);
  }
  FUZZ_CHECK(json.at("calls") == ExpectedCalls(run));
  FUZZ_CHECK(json.at("counted") == tally.CountedCalls);
  FUZZ_CHECK(json.at("first_caller") == tally.FirstCaller);
  FUZZ_CHECK(json.at("last_caller") == tally.LastCaller);
  FUZZ_CHECK(json.at("error_correction") == tally.EcCount);
  FUZZ_CHECK(json.at("ansi") == tally.AnsiCount);
  FUZZ_CHECK(json.at("hours").size() == 24);
  for (int hour = 0; hour < 24; ++hour) FUZZ_CHECK(json.at("hours")[hour] == tally.HourCount[hour]);
  FUZZ_CHECK(json.at("speeds").size() == static_cast<std::size_t>(kSpeedCount));
  for (int speed = 0; speed < kSpeedCount; ++speed) {
    const std::string key(kSpeedRules[speed].key);
    FUZZ_CHECK(json.at("speeds").at(key) == tally.SpeedCount[speed]);
  }
  const Json& days = json.at("days");
  // Days in report as the report writes it: whole, in plain digits however many
  // (a year such as "19E9" in a date text is read as a number); null only when
  // it is no number.
  const double expected_days = ExpectedDays(run);
  FUZZ_CHECK(days.is_null() == !std::isfinite(expected_days));
  if (!days.is_null()) {
    FUZZ_CHECK(days.is_number() && days.get<double>() == std::nearbyint(expected_days));
    const std::size_t at = text.find("\"days\": ") + 8;
    const std::size_t end = text.find(',', at);
    const std::string_view digits = text.substr(at, end - at);
    FUZZ_CHECK(!digits.empty() &&
               digits.find_first_not_of("-0123456789") == std::string_view::npos);
  }

  const ShortText* dates[2] = {&tally.FirstDate, &tally.LastDate};
  const char* keys[2][2] = {{"first_date", "first_date_text"}, {"last_date", "last_date_text"}};
  for (int i = 0; i < 2; ++i) {
    const std::string_view date_text = TextView(*dates[i]);
    const std::string iso = tally.FirstRecord ? "" : IsoOfDateText(date_text);
    const Json& date = json.at(keys[i][0]);
    FUZZ_CHECK(iso.empty() ? date.is_null() : date == iso);
    std::u32string shown;
    FUZZ_CHECK(DecodeUtf8(json.at(keys[i][1]).get<std::string>(), &shown));
    CheckCharacters(shown, date_text);
  }

  const DateWindow& window = run.run.window;
  const bool since = window.limited && window.first != DateWindow{}.first;
  const bool until = window.limited && window.last != DateWindow{}.last;
  FUZZ_CHECK(since ? json.at("since") == IsoOf(window.first) : json.at("since").is_null());
  FUZZ_CHECK(until ? json.at("until") == IsoOf(window.last) : json.at("until").is_null());
  FUZZ_CHECK(json.at("generated") == IsoOf(run.run.today));

  // A path in UTF-8 comes back as it is; any other byte stands as U+FFFD.
  const Json& logs = json.at("logs");
  FUZZ_CHECK(logs.size() == run.logs.size());
  for (std::size_t i = 0; i < run.logs.size(); ++i) {
    const std::string got = logs[i].get<std::string>();
    if (DecodeUtf8(run.logs[i], nullptr)) {
      FUZZ_CHECK(got == run.logs[i]);
    } else {
      FUZZ_CHECK(got.find("\xEF\xBF\xBD") != std::string::npos);
    }
  }
}

/// The page's text between `before` and the next "<", its references decoded;
/// false when `before` is not in the page.
bool TextAfter(std::string_view page, std::string_view before, std::u32string& text) {
  const std::size_t at = page.find(before);
  if (at == std::string_view::npos) return false;
  std::string_view rest = page.substr(at + before.size());
  rest = rest.substr(0, rest.find('<'));
  std::string decoded;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '&') {
      decoded.push_back(rest[i]);
      continue;
    }
    constexpr std::pair<std::string_view, char> kReferences[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    bool known = false;
    for (const auto& [reference, character] : kReferences) {
      if (rest.substr(i, reference.size()) == reference) {
        decoded.push_back(character);
        i += reference.size() - 1;
        known = true;
        break;
      }
    }
    FUZZ_CHECK(known);
  }
  FUZZ_CHECK(DecodeUtf8(decoded, &text));
  return true;
}

void CheckHtml(std::string_view page, const Run& run) {
  FUZZ_CHECK(DecodeUtf8(page, nullptr));
  // Every "<" opens a tag, a closing tag or the doctype; every "&" a reference.
  for (std::size_t at = 0; at < page.size(); ++at) {
    if (page[at] == '<') {
      FUZZ_CHECK(at + 1 < page.size());
      const char next = page[at + 1];
      FUZZ_CHECK((next >= 'a' && next <= 'z') || next == '/' || next == '!');
    } else if (page[at] == '&') {
      const std::string_view rest = page.substr(at);
      FUZZ_CHECK(rest.starts_with("&amp;") || rest.starts_with("&lt;") ||
                 rest.starts_with("&gt;") || rest.starts_with("&quot;") ||
                 rest.starts_with("&#39;"));
    }
  }
  FUZZ_CHECK(page.ends_with("</html>\n"));
  const std::string_view name = TextView(run.settings.SystemName);
  std::u32string text;
  FUZZ_CHECK(TextAfter(page, "<title>Calls to ", text));
  CheckCharacters(text, name);
  text.clear();
  FUZZ_CHECK(TextAfter(page, "<h1>Calls to ", text));
  CheckCharacters(text, name);
  // The dates of the first and last call: the ISO date of a day the calendar has,
  // else the date text whole.
  if (!run.tally.FirstRecord) {
    const ShortText* dates[2] = {&run.tally.FirstDate, &run.tally.LastDate};
    const char* rows[2] = {"<th scope=\"row\">First call</th><td>",
                           "<th scope=\"row\">Last call</th><td>"};
    for (int i = 0; i < 2; ++i) {
      const std::string_view date_text = TextView(*dates[i]);
      const std::string iso = IsoOfDateText(date_text);
      text.clear();
      FUZZ_CHECK(TextAfter(page, rows[i], text));
      if (iso.empty()) {
        CheckCharacters(text, date_text);
      } else {
        FUZZ_CHECK(text == std::u32string(iso.begin(), iso.end()));
      }
    }
  }
  FUZZ_CHECK(page.find("on " + IsoOf(run.run.today) + ".</footer>") != std::string_view::npos);
}

/// True when `ansi` is `report` with escapes of `inserted` put in: a walk that
/// takes a byte of both where they agree and passes over a put-in escape where
/// they do not, trying both where the report itself holds an ESC.
bool IsReportWithEscapes(std::string_view ansi, std::string_view report,
                         const std::vector<std::string_view>& inserted) {
  if (report.find('\x1B') == std::string_view::npos) {
    // Every escape is one put in; a colour is put in only where none is in force
    // (at the line's start or after a reset), so that no part takes over what the
    // part before it set.
    std::size_t j = 0;
    bool coloured = false;
    for (std::size_t i = 0; i < ansi.size();) {
      if (j < report.size() && ansi[i] == report[j]) {
        ++i;
        ++j;
        continue;
      }
      bool skipped = false;
      for (std::string_view escape : inserted) {
        if (ansi.substr(i).starts_with(escape)) {
          if (escape != kReset) FUZZ_CHECK(!coloured);
          coloured = escape != kReset;
          i += escape.size();
          skipped = true;
          break;
        }
      }
      if (!skipped) return false;
    }
    return j == report.size();
  }
  // Reachable (i, j) pairs, row by row of the ANSI line.
  std::vector<std::vector<bool>> reach(ansi.size() + 1, std::vector<bool>(report.size() + 1));
  reach[0][0] = true;
  for (std::size_t i = 0; i <= ansi.size(); ++i) {
    for (std::size_t j = 0; j <= report.size(); ++j) {
      if (!reach[i][j]) continue;
      if (i < ansi.size() && j < report.size() && ansi[i] == report[j]) reach[i + 1][j + 1] = true;
      for (std::string_view escape : inserted) {
        if (ansi.substr(i).starts_with(escape)) reach[i + escape.size()][j] = true;
      }
    }
  }
  return reach[ansi.size()][report.size()];
}

std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    FUZZ_CHECK(end != std::string_view::npos);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

void CheckAnsi(std::string_view ansi, const Run& run, const Canvas& canvas,
               const StatisticsBlock& block) {
  static ReportBytes report;
  report = ReportBytes{};
  ComposeReport(canvas, block, report);
  const std::string_view plain(report.bytes, report.length);
  const ColourTable& colours = run.settings.Colours;
  if (TextView(colours.AnsiFlag) != "Y") {
    FUZZ_CHECK(ansi == plain);
    return;
  }
  std::vector<std::string_view> inserted = {kReset};
  for (const ShortText& entry : colours.ColourEntry) {
    if (IsColourEscape(TextView(entry))) inserted.push_back(TextView(entry));
  }
  const std::vector<std::string_view> ansi_lines = LinesOf(ansi);
  const std::vector<std::string_view> report_lines = LinesOf(plain);
  FUZZ_CHECK(ansi_lines.size() == report_lines.size());
  for (std::size_t i = 0; i < ansi_lines.size(); ++i) {
    FUZZ_CHECK(ansi_lines[i].ends_with(kReset));
    FUZZ_CHECK(IsReportWithEscapes(ansi_lines[i], report_lines[i], inserted));
  }
}

std::int32_t RawCounter(const Head& head, int index) {
  std::uint32_t value = 0;
  std::memcpy(&value, head.counters + 4 * index, 4);
  return static_cast<std::int32_t>(value);
}

/// The settings, the tally and the facts of a run from the head and the rest.
void MakeRun(const Head& head, std::string_view rest, Run& run) {
  const std::size_t name_length = head.name_length < rest.size() ? head.name_length : rest.size();
  // The line reader hands out no carriage return and no byte 26.
  std::string name(rest.substr(0, name_length));
  for (char& c : name) {
    if (c == '\r' || c == '\x1A') c = ' ';
  }
  rest.remove_prefix(name_length);
  run.settings = RunSettings{};
  StoreText(run.settings.SystemName, name);
  std::memcpy(&run.settings.NodeNumber, head.node, 2);
  run.settings.AllNodes = (head.flags & kAllNodes) != 0;
  if (run.settings.AllNodes) run.settings.NodeNumber = 0;
  const std::uint32_t entries = head.entries[0] | (std::uint32_t{head.entries[1]} << 8) |
                                (std::uint32_t{head.entries[2]} << 16);
  for (int i = 0; i < 6; ++i) {
    StoreText(run.settings.Colours.ColourEntry[i], kEntries[(entries >> (3 * i)) & 7]);
  }
  StoreText(run.settings.Colours.AnsiFlag, head.flags & kAnsiOn ? "Y" : "N");

  CallTally& tally = run.tally;
  ResetTally(tally);
  if (!(head.flags & kNoCalls)) {
    int index = 0;
    for (std::int32_t& count : tally.HourCount) count = RawCounter(head, index++) & 0x7FFFFFFF;
    for (std::int32_t& count : tally.SpeedCount) count = RawCounter(head, index++);
    tally.EcCount = RawCounter(head, index++);
    tally.AnsiCount = RawCounter(head, index++);
    tally.FirstCaller = RawCounter(head, index++);
    tally.LastCaller = RawCounter(head, index++);
    tally.CountedCalls = RawCounter(head, index++);
    const auto date = [](const std::uint8_t* bytes, std::uint8_t length) {
      std::string text(reinterpret_cast<const char*>(bytes), length % 11);
      for (char& c : text) {
        if (c == '\r' || c == '\x1A') c = ' ';
      }
      return MakeText(text);
    };
    tally.FirstDate = date(head.first_date, head.first_date_length);
    tally.LastDate = date(head.last_date, head.last_date_length);
    // The day numbers are those of the date texts, as the pass leaves them.
    tally.FirstDay = DayNumber(TextView(tally.FirstDate));
    tally.LastDay = DayNumber(TextView(tally.LastDate));
    tally.FirstRecord = false;
  }

  run.logs.clear();
  run.calls.clear();
  for (std::size_t start = 0; start < rest.size();) {
    std::size_t end = rest.find('\0', start);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view piece = rest.substr(start, end - start);
    if (!piece.empty() && piece[0] == '\n') {
      // The bytes that end a line or the text, or make a header, are left out.
      std::string detail(piece.substr(1, 240));
      for (char& c : detail) {
        if (c == '\r' || c == '\n' || c == '\x1A' || c == '#') c = ' ';
      }
      run.calls += "CALLER # 1\r\n" + detail + "\r\nANSI\r\n";
    } else if (run.logs.size() < 16) {
      run.logs.emplace_back(piece);
    }
    start = end + 1;
  }
  if (run.logs.empty()) run.logs.emplace_back("CALLERS.LOG");

  MakeReportFacts(tally, run.settings.AllNodes, run.facts);
  run.run = RunFacts{};
  run.run.today = DayOfPick(head.today);
  if (head.flags & kLimited) {
    run.run.window.limited = true;
    run.run.window.first = head.flags & kOpenStart ? DateWindow{}.first : DayOfPick(head.first);
    run.run.window.last = head.flags & kOpenEnd ? DateWindow{}.last : DayOfPick(head.last);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Head head{};
  std::memcpy(&head, data, size < sizeof head ? size : sizeof head);
  const std::string_view rest =
      size > sizeof head
          ? std::string_view(reinterpret_cast<const char*>(data) + sizeof head, size - sizeof head)
          : std::string_view();
  static Run run;
  MakeRun(head, rest, run);
  std::vector<const char*> logs;
  for (const std::string& log : run.logs) logs.push_back(log.c_str());
  run.run.logs = logs.data();
  run.run.log_count = static_cast<int>(logs.size());

  // The calendar of the calls, gathered by the pass in the run's window.
  StartCalendarTally(run.calendar, run.run.window, run.run.today, run.settings.AllNodes,
                     run.settings.NodeNumber);
  static CallWindow window;
  window = CallWindow{};
  if (run.run.window.limited) MakeCallWindow(run.run.window, window);
  {
    MemoryText text(run.calls);
    static CallTally scratch;
    ResetTally(scratch);
    ReadCallerLog(text.reader, run.settings, scratch, run.run.window.limited ? window : kEveryCall,
                  &run.calendar);
  }
  FinishCalendarTally(run.calendar);

  static Canvas canvas;
  BuildCanvas(run.settings.SystemName, canvas);
  DrawHourBars(run.facts, canvas);
  static StatisticsBlock block;
  FormatStatisticsBlock(run.facts, block);

  OutputText out;
  ComposeJson(run.settings, run.facts, run.calendar, run.run, out);
  CheckJson(OutputView(out), run);
  ReleaseOutput(out);
  ComposeHtml(run.settings, run.facts, run.calendar, run.run, out);
  CheckHtml(OutputView(out), run);
  ReleaseOutput(out);
  ComposeAnsi(run.settings, canvas, block, out);
  CheckAnsi(OutputView(out), run, canvas, block);
  ReleaseOutput(out);
  return 0;
}
