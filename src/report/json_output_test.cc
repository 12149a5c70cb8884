/*
 * Checks the JSON object by parsing it back with a JSON library and comparing fields. Small
 * builders make the settings and a tally, Parse runs them through MakeReportFacts and ComposeJson,
 * and the tests look at the parsed result. The calendar part is a tally that counted nothing, so
 * its fields have to parse but their values are not compared. Without the library's header on the
 * include path the tests are compiled out.
 */
#include "report/json_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "util/code_page_437.h"

#if __has_include(<nlohmann/json.hpp>)
#include <nlohmann/json.hpp>
#define CALLBAR_HAVE_JSON_PARSER 1
#endif

namespace {

/// A calendar tally of a pass that counted nothing.
const CalendarTally& NoCalendar() {
  // One static object serves every call and is started afresh each time, so a reference from an
  // earlier call sees the restart too.
  static CalendarTally calendar;
  StartCalendarTally(calendar, DateWindow{}, 0, true, 0);
  return calendar;
}

#ifdef CALLBAR_HAVE_JSON_PARSER

using nlohmann::json;

RunSettings Settings(std::string_view name, int node = 0) {
  RunSettings settings;
  StoreText(settings.SystemName, name);
  settings.NodeNumber = static_cast<std::int16_t>(node);
  // Node 0 stands for all nodes here; any other number selects one node.
  settings.AllNodes = node == 0;
  return settings;
}

CallTally EmptyTally() {
  CallTally tally;
  ResetTally(tally);
  return tally;
}

/// A tally of `counted` calls from `first` to `last`, whose caller numbers run from 101.
CallTally Tally(std::string_view first, std::string_view last, std::int32_t counted) {
  CallTally tally = EmptyTally();
  tally.FirstRecord = false;
  tally.FirstCaller = 101;
  tally.LastCaller = 100 + counted;
  tally.CountedCalls = counted;
  StoreText(tally.FirstDate, first);
  StoreText(tally.LastDate, last);
  return tally;
}

// Takes `run` by value, so filling in a default log leaves the caller's facts as they were.
json Parse(const RunSettings& settings, const CallTally& tally, RunFacts run = {}) {
  static const char* const kLogs[] = {"CALLERS.LOG"};
  if (run.logs == nullptr) {
    run.logs = kLogs;
    run.log_count = 1;
  }
  OutputText out;
  ReportFacts facts;
  MakeReportFacts(tally, settings.AllNodes, facts);
  ComposeJson(settings, facts, NoCalendar(), run, out);
  const std::string text(OutputView(out));
  ReleaseOutput(out);
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  return json::parse(text);  // throws, and fails the test, on anything that is no JSON
}

/// The bytes of code page 437 that `utf8` came from.
std::string BackToCp437(const std::string& utf8) {
  std::string bytes;
  for (std::size_t at = 0; at < utf8.size();) {
    bool found = false;
    for (int byte = 0; byte < 256 && !found; ++byte) {
      const Utf8Char encoded = EncodeUtf8(Cp437TextCharacter(static_cast<unsigned char>(byte)));
      const std::size_t length = encoded.length;
      // No UTF-8 character is the beginning of another, so at most one character can match here;
      // near the end compare() clips, and a cut-off character does not match.
      if (utf8.compare(at, length, encoded.bytes, length) == 0) {
        bytes.push_back(static_cast<char>(byte));
        at += length;
        found = true;
      }
    }
    // Returned as the result, so the caller's comparison fails and prints the position.
    if (!found) return "no character of code page 437 at " + std::to_string(at);
  }
  return bytes;
}

TEST(JsonOutputTest, BoardNamesRoundTrip) {
  // The third name needs its explicit length, since it starts with a zero byte that would
  // otherwise end it.
  const std::string names[] = {
      "The Rusty Modem",
      "Say \"hi\" \\ bye /",
      std::string("\x00\x01\x07\x08\x09\x0A\x0C\x0D\x1A\x1B\x1F\x7F", 12),
      "\xC9\xCD\xBB Caf\x82 \xE1\xFE\xFF\x80",  // ╔═╗ Café ß■, no-break space, Ç
      "<script>alert(1)</script></svg>",
      std::string(255, '\xDB'),
  };
  for (const std::string& name : names) {
    const json object = Parse(Settings(name), EmptyTally());
    EXPECT_EQ(BackToCp437(object["board"].get<std::string>()), name);
  }
  // Every byte, beside each of the ones that a JSON string escapes.
  for (int byte = 0; byte < 256; ++byte) {
    // The byte stands once after a plain letter and once after a backslash, at the very end, so an
    // escape that swallows its neighbour would show.
    std::string name = "a";
    name += static_cast<char>(byte);
    name += "\"\\";
    name += static_cast<char>(byte);
    const json object = Parse(Settings(name), EmptyTally());
    EXPECT_EQ(BackToCp437(object["board"].get<std::string>()), name) << byte;
  }
}

TEST(JsonOutputTest, CountsAndModes) {
  CallTally tally = Tally("01-01-1994", "01-31-1994", 40);
  tally.LastCaller = 7;  // caller numbers restarted: the report's figure is no count
  tally.HourCount[0] = 1;
  tally.HourCount[23] = 39;
  // A negative count has to come out unchanged, neither clamped nor dropped.
  tally.HourCount[12] = -5;
  for (int speed = 0; speed < kSpeedCount; ++speed) tally.SpeedCount[speed] = speed + 1;
  tally.EcCount = 2147483647;
  // Written as a difference because 2147483648 does not fit a 32-bit int.
  tally.AnsiCount = -2147483647 - 1;
  // Both days count: 130 - 100 + 1 gives the 31 expected below.
  tally.FirstDay = 100;
  tally.LastDay = 130;

  const json all = Parse(Settings("B"), tally);
  EXPECT_EQ(all["format"], 1);
  EXPECT_EQ(all["node"], "all");
  // Comes to -93, while "counted" keeps the 40 calls.
  EXPECT_EQ(all["calls"], 7 - 101 + 1);
  EXPECT_EQ(all["counted"], 40);
  EXPECT_EQ(all["first_caller"], 101);
  EXPECT_EQ(all["last_caller"], 7);
  EXPECT_EQ(all["days"], 31);
  ASSERT_EQ(all["hours"].size(), 24u);
  EXPECT_EQ(all["hours"][0], 1);
  EXPECT_EQ(all["hours"][12], -5);
  EXPECT_EQ(all["hours"][23], 39);
  const char* const keys[] = {"local", "300", "1200", "2400", "4800", "9600", "14400", "16800"};
  for (int speed = 0; speed < kSpeedCount; ++speed)
    EXPECT_EQ(all["speeds"][keys[speed]], speed + 1);
  EXPECT_EQ(all["error_correction"], 2147483647);
  EXPECT_EQ(all["ansi"], -2147483647 - 1);

  CallTally node_tally = tally;
  // For a single node the figure is 40, not the 41 that last minus first plus one would give.
  node_tally.FirstCaller = 0;
  node_tally.LastCaller = 40;
  const json node = Parse(Settings("B", 3), node_tally);
  EXPECT_EQ(node["node"], 3);
  EXPECT_EQ(node["calls"], 40);
  EXPECT_EQ(node["counted"], 40);
}

TEST(JsonOutputTest, DatesAreIsoOrNull) {
  struct Case {
    const char* name;
    CallTally tally;
    json first;
    json last;
  } const cases[] = {
      {"none counted", EmptyTally(), nullptr, nullptr},
      {"one day", Tally("01-01-1994", "01-01-1994", 1), "1994-01-01", "1994-01-01"},
      {"this century", Tally("02-29-2000", "12-31-2068", 2), "2000-02-29", "2068-12-31"},
      {"no such day", Tally("02-30-1994", "13-01-1994", 2), nullptr, nullptr},
      {"junk", Tally("ab-cd-19ef", "01/01/1994", 2), nullptr, nullptr},
      {"short", Tally("1-1-19", "", 2), nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const json object = Parse(Settings("B"), c.tally);
    EXPECT_EQ(object["first_date"], c.first) << c.name;
    EXPECT_EQ(object["last_date"], c.last) << c.name;
    // The log's own text is kept even where the date is null, as for 02-30-1994.
    EXPECT_EQ(object["first_date_text"], std::string(TextView(c.tally.FirstDate))) << c.name;
    EXPECT_EQ(object["last_date_text"], std::string(TextView(c.tally.LastDate))) << c.name;
  }
}

TEST(JsonOutputTest, WindowLogsAndDayOfTheRun) {
  const char* const logs[] = {"a.log", "dir/b \"c\".log", "caf\xC3\xA9", "bad\xFF\xC3", "-"};
  RunFacts facts;
  facts.logs = logs;
  facts.log_count = 5;
  facts.today = CivilDayOf(2026, 12, 24);
  // The last window starts and ends on day 0, which is a date, 1970-01-01, and must not be taken
  // for an open end.
  struct Case {
    DateWindow window;
    json since;
    json until;
  } const cases[] = {
      {DateWindow{}, nullptr, nullptr},
      {{.limited = true, .first = CivilDayOf(1994, 1, 2)}, "1994-01-02", nullptr},
      {{.limited = true, .last = CivilDayOf(1994, 3, 1)}, nullptr, "1994-03-01"},
      {{.limited = true, .first = 0, .last = 0}, "1970-01-01", "1970-01-01"},
  };
  for (const Case& c : cases) {
    facts.window = c.window;
    const json object = Parse(Settings("B"), EmptyTally(), facts);
    EXPECT_EQ(object["since"], c.since);
    EXPECT_EQ(object["until"], c.until);
    EXPECT_EQ(object["generated"], "2026-12-24");
    // Each stray byte, FF and the unfinished C3, becomes a U+FFFD of its own, written EF BF BD.
    EXPECT_EQ(object["logs"], json({"a.log", "dir/b \"c\".log", "caf\xC3\xA9",
                                    "bad\xEF\xBF\xBD\xEF\xBF\xBD", "-"}));
  }
}

#endif  // CALLBAR_HAVE_JSON_PARSER

}  // namespace
