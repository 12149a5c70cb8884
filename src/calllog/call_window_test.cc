#include "calllog/call_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "calllog/call_tally.h"
#include "calllog/read_caller_log.h"
#include "model/caller_log_pass.h"
#include "model/memory_text.h"
#include "model/pass_checks.h"
#include "settings/run_settings.h"
#include "util/calendar.h"
#include "util/short_text.h"

namespace {

/// The day of an ISO date, for the cases.
CivilDay Day(std::string_view iso) {
  CivilDay day = 0;
  EXPECT_TRUE(ParseIsoDate(iso, day)) << iso;
  return day;
}

/// The window from `since` to `until` (either "" for an open end).
CallWindow WindowOf(std::string_view since, std::string_view until) {
  DateWindow dates{.limited = true};
  if (!since.empty()) dates.first = Day(since);
  if (!until.empty()) dates.last = Day(until);
  CallWindow window;
  MakeCallWindow(dates, window);
  return window;
}

// Three calls of node 1, 2 and 1, the last one after an error-correcting connect
// with graphics.
constexpr std::string_view kThreeCalls =
    "CALLER # 101\r\n"
    "ANN at 08:00 on 03-14-94 2400 Node 1\r\n"
    "ASCII\r\n"
    "CALLER # 102\r\n"
    "BOB at 09:00 on 03-15-94 9600 Node 2\r\n"
    "ANSI\r\n"
    "CALLER # 103\r\n"
    "CY at 10:00 on 03-16-94 14400 Node 1\r\n"
    "Error Correction\r\n"
    "ANSI\r\n";

struct WindowCase {
  const char* name;
  std::string_view since;  // "" for none
  std::string_view until;
  std::string_view node;  // "" for all nodes
  std::string_view log;
  std::int32_t first_caller;
  std::int32_t last_caller;  // one node: the calls counted
  std::string_view first_date;
  std::string_view last_date;
  std::int32_t ansi;
};

TEST(CallWindowTest, CountsOnlyTheCallsOfTheWindow) {
  const WindowCase cases[] = {
      {"every call inside", "1994-03-14", "1994-03-16", "", kThreeCalls, 101, 103, "03-14-1994",
       "03-16-1994", 2},
      {"both ends on a call", "1994-03-15", "1994-03-15", "", kThreeCalls, 102, 102, "03-15-1994",
       "03-15-1994", 1},
      {"a day before the first to a day after the last", "1994-03-13", "1994-03-17", "",
       kThreeCalls, 101, 103, "03-14-1994", "03-16-1994", 2},
      {"the first call's day only", "1994-03-14", "1994-03-14", "", kThreeCalls, 101, 101,
       "03-14-1994", "03-14-1994", 0},
      {"the last call's day only", "1994-03-16", "1994-03-16", "", kThreeCalls, 103, 103,
       "03-16-1994", "03-16-1994", 1},
      {"since alone", "1994-03-16", "", "", kThreeCalls, 103, 103, "03-16-1994", "03-16-1994", 1},
      {"until alone", "", "1994-03-14", "", kThreeCalls, 101, 101, "03-14-1994", "03-14-1994", 0},
      {"before every call", "1990-01-01", "1994-03-13", "", kThreeCalls, 0, 0, "", "", 0},
      {"after every call", "1994-03-17", "", "", kThreeCalls, 0, 0, "", "", 0},
      {"one node: its calls inside", "1994-03-15", "", "1", kThreeCalls, 0, 1, "03-16-1994",
       "03-16-1994", 1},
      {"one node: another node's call alone inside", "1994-03-15", "1994-03-15", "1", kThreeCalls,
       0, 0, "", "", 0},
      // The century: years 00 to 68 are of this one, 69 to 99 of the last.
      {"68 is 2068", "2068-12-31", "2068-12-31", "",
       "CALLER # 1\r\nA at 10:00 on 12-31-68\r\n\r\nCALLER # 2\r\nA at 10:00 on 12-31-69\r\n", 1, 1,
       "12-31-2068", "12-31-2068", 0},
      {"69 is 1969", "1969-01-01", "1969-12-31", "",
       "CALLER # 1\r\nA at 10:00 on 01-01-68\r\n\r\nCALLER # 2\r\nA at 10:00 on 01-01-69\r\n", 2, 2,
       "01-01-1969", "01-01-1969", 0},
      {"the last day of 1968 is no two-digit year's", "1968-12-31", "1968-12-31", "",
       "CALLER # 1\r\nA at 10:00 on 12-31-68\r\n", 0, 0, "", "", 0},
      {"00 is 2000, a leap year", "2000-02-29", "2000-02-29", "",
       "CALLER # 1\r\nA at 10:00 on 02-29-00\r\n", 1, 1, "02-29-2000", "02-29-2000", 0},
      {"the separators are not looked at", "1994-03-15", "1994-03-15", "",
       "CALLER # 1\r\nA at 10:00 on 03/15/94\r\nANSI\r\n", 1, 1, "03/15/1994", "03/15/1994", 1},
      {"no \" on \": the date from the fourth character", "1994-03-15", "1994-03-15", "",
       "CALLER # 1\r\nXYZ03-15-94 at 10:00\r\n", 1, 1, "03-15-1994", "03-15-1994", 0},
      {"a broken date between two good ones", "1900-01-01", "", "",
       "CALLER # 1\r\nA at 10:00 on 03-15-94\r\n\r\n"
       "CALLER # 2\r\nA at 10:00 on 02-29-95\r\nANSI\r\n"
       "CALLER # 3\r\nA at 10:00 on 03-16-94\r\n",
       1, 3, "03-15-1994", "03-16-1994", 0},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CallTally tally = TallyOf(c.log, SettingsFor(c.node), WindowOf(c.since, c.until));
    EXPECT_EQ(tally.FirstCaller, c.first_caller);
    EXPECT_EQ(tally.LastCaller, c.last_caller);
    EXPECT_EQ(TextView(tally.FirstDate), c.first_date);
    EXPECT_EQ(TextView(tally.LastDate), c.last_date);
    EXPECT_EQ(tally.AnsiCount, c.ansi);
    EXPECT_EQ(tally.FirstRecord, c.first_date.empty());
  }
}

// A date piece that is no date of the calendar counts with no window and never
// with one, however wide.
TEST(CallWindowTest, ADateThatIsNoDayOfTheCalendarNeverCounts) {
  const char* const pieces[] = {
      "13-01-94",  // month 13
      "00-10-94",  // month 0
      "03-00-94",  // day 0
      "04-31-94",  // April has 30 days
      "02-29-95",  // no leap year
      "02-30-96",  // the leap day is the 29th
      " 3-15-94",  // a blank for a digit
      "03-15-9",   // the line ends early
      "3-15-94",   // one digit for the month
      "ab-cd-ef",  // no number
      "",          // nothing after " on "
  };
  const CallWindow everything = WindowOf("0001-01-01", "9999-12-31");
  for (const char* piece : pieces) {
    SCOPED_TRACE(piece);
    const std::string log = "CALLER # 7\r\nA at 10:00 on " + std::string(piece) + "\r\n\r\n";
    EXPECT_EQ(TallyOf(log, SettingsFor(""), kEveryCall).HourCount[10], 1);
    const CallTally windowed = TallyOf(log, SettingsFor(""), everything);
    EXPECT_EQ(windowed.HourCount[10], 0);
    EXPECT_TRUE(windowed.FirstRecord);
    EXPECT_EQ(windowed.FirstCaller, 0);
  }
  // Leap days that are days: 1996 and 2000 (a year divisible by 400).
  for (const char* piece : {"02-29-96", "02-29-00", "12-31-99", "01-01-00"}) {
    SCOPED_TRACE(piece);
    const std::string log = "CALLER # 7\r\nA at 10:00 on " + std::string(piece) + "\r\n\r\n";
    EXPECT_EQ(TallyOf(log, SettingsFor(""), everything).HourCount[10], 1);
  }
}

// The days each month lets through, at the window's ends and across years.
/// CallInWindow read the obvious way, two digits at a time.
bool InWindowSlowly(const CallWindow& window, std::string_view piece) {
  if (!window.limited) return true;
  if (piece.size() < 8) return false;
  const auto two_digits = [piece](std::size_t at) {
    const bool digits =
        piece[at] >= '0' && piece[at] <= '9' && piece[at + 1] >= '0' && piece[at + 1] <= '9';
    return digits ? (piece[at] - '0') * 10 + (piece[at + 1] - '0') : -1;
  };
  const int month = two_digits(0), day = two_digits(3), year = two_digits(6);
  if (month < 1 || month > 12 || day < 0 || year < 0) return false;
  const CallWindow::Days days = window.days[year][month - 1];
  return day >= days.first && day <= days.last;
}

// The test of a date piece, which reads its eight characters as one word,
// against the obvious reading: pieces with every kind of byte where a digit
// belongs (the neighbours of '0' and '9', bytes with the high bit set), months
// and days out of range, short pieces, and random pieces of digits and marks.
TEST(CallWindowTest, ThePieceTestGivesTheObviousReading) {
  const CallWindow windows[] = {WindowOf("1994-03-01", "1994-03-31"), WindowOf("", "1999-12-31"),
                                WindowOf("2001-01-01", "")};
  std::vector<std::string> pieces = {"03-15-94",
                                     "03/15/94",
                                     "03-15-94 2400",
                                     "0315-94",
                                     "03-15-9",
                                     "",
                                     "13-15-94",
                                     "00-15-94",
                                     "03-00-94",
                                     "03-32-94",
                                     "02-29-96",
                                     "02-29-97",
                                     "12-31-99",
                                     "01-01-00",
                                     "03-1a-94",
                                     "3-15-94 ",
                                     "03-15-94\x80",
                                     "\xff"
                                     "3-15-94",
                                     "0:-15-94",
                                     "/3-15-94",
                                     "03-15-\xb0"
                                     "94"};
  std::mt19937 random(1993);
  const std::string alphabet = "0123456789-/: ";
  for (int round = 0; round < 20000; ++round) {
    std::string piece(6 + random() % 5, ' ');
    for (char& c : piece) c = alphabet[random() % (random() % 2 == 0 ? 10 : alphabet.size())];
    pieces.push_back(piece);
  }
  for (const CallWindow& window : windows) {
    for (const std::string& piece : pieces) {
      EXPECT_EQ(CallInWindow(window, piece), InWindowSlowly(window, piece)) << piece;
    }
  }
}

TEST(CallWindowTest, TheWindowsDaysOfEachMonth) {
  const CallWindow window = WindowOf("1999-12-30", "2000-03-01");
  const auto days = [&window](int year, int month) {
    const CallWindow::Days d = window.days[year][month - 1];
    return std::to_string(d.first) + "-" + std::to_string(d.last);
  };
  EXPECT_EQ(days(99, 11), "1-0");
  EXPECT_EQ(days(99, 12), "30-31");
  EXPECT_EQ(days(0, 1), "1-31");
  EXPECT_EQ(days(0, 2), "1-29");
  EXPECT_EQ(days(0, 3), "1-1");
  EXPECT_EQ(days(0, 4), "1-0");
  EXPECT_EQ(days(1, 1), "1-0");
  EXPECT_EQ(days(98, 12), "1-0");
  // The widest window: every day of the calendar, and no other.
  const CallWindow all = WindowOf("", "");
  EXPECT_EQ(all.days[0][1].last, 29);
  EXPECT_EQ(all.days[1][1].last, 28);
  EXPECT_EQ(all.days[68][3].last, 30);
  EXPECT_EQ(all.days[69][11].last, 31);
}

// --- The rule: a run with a window gives what a run without one gives on the
// log from which every record outside the window has been deleted.

/// A record's date as a yardstick reads it, with the calendar of the standard
/// library: the eight characters after the first " on " (or from the fourth
/// character) of the detail line, MM-DD-YY, years 00 to 68 of this century.
bool RecordInside(std::string_view detail, std::chrono::sys_days first,
                  std::chrono::sys_days last) {
  while (!detail.empty() && (detail[0] == ' ' || detail[0] == '\b' || detail[0] == '\f')) {
    detail.remove_prefix(1);
  }
  const std::size_t on = detail.find(" on ");
  const std::size_t cut = on == std::string_view::npos ? 3 : on + 4;
  if (detail.size() < cut + 8) return false;
  const std::string_view piece = detail.substr(cut, 8);
  for (std::size_t i : {0, 1, 3, 4, 6, 7}) {
    if (piece[i] < '0' || piece[i] > '9') return false;
  }
  const auto two = [piece](std::size_t at) {
    return (piece[at] - '0') * 10 + (piece[at + 1] - '0');
  };
  const int yy = two(6);
  const std::chrono::year_month_day date{std::chrono::year(yy <= 68 ? 2000 + yy : 1900 + yy),
                                         std::chrono::month(static_cast<unsigned>(two(0))),
                                         std::chrono::day(static_cast<unsigned>(two(3)))};
  if (!date.ok()) return false;
  const std::chrono::sys_days day(date);
  return day >= first && day <= last;
}

/// A log of `records` records, their lines ended by `end`, and beside it the same
/// log without the records outside [first, last]. Records have dates near the
/// window's ends, on both sides of the century edge, and broken ones; some are
/// of node 2, some have no lines after the header. Lines between records hold
/// no "CALLER #", and no record ends with "Error Correction", so that no header
/// is taken as a record's fourth line: which records there are does not depend
/// on which are deleted.
struct CutLogs {
  std::string whole;
  std::string cut;
};

CutLogs MakeLogs(unsigned seed, int records, std::string_view end, std::chrono::sys_days first,
                 std::chrono::sys_days last) {
  std::mt19937 random(seed);
  const auto pick = [&random](const std::vector<std::string>& choices) -> const std::string& {
    return choices[random() % choices.size()];
  };
  const std::vector<std::string> dates = {
      "12-30-99", "12-31-99", "01-01-00", "01-02-00", "02-28-00", "02-29-00", "03-01-00",
      "12-31-68", "01-01-69", "06-15-94", "02-29-95", "13-01-99", "00-12-99", "12-3",
      "1 -01-00", "01/01/00", "04-31-00", "12-31-98", "07-04-76", "01-01-01"};
  const std::vector<std::string> thirds = {"Error Correction", "ANSI", "ASCII", "", "  ANSI"};
  const std::vector<std::string> extras = {"Time On: 13 min", "", "-----", "Messages # 3",
                                           std::string(300, 'x')};
  CutLogs logs;
  logs.whole = logs.cut = "Welcome to the board" + std::string(end);
  for (int r = 0; r < records; ++r) {
    std::string record = "CALLER # " + std::to_string(1000 + r) + std::string(end);
    std::string detail;
    switch (random() % 10) {
      case 0:  // the header alone
        break;
      case 1:
        detail = "  XYZ" + pick(dates) + " at 07:30 Node 1";
        break;
      default:
        detail = "  NAME " + std::to_string(r) + " at " + std::to_string(10 + random() % 14) +
                 ":00 on " + pick(dates) + (random() % 2 ? " 2400" : " 14400") +
                 (random() % 4 ? " Node 1" : " Node 2");
    }
    if (!detail.empty() || random() % 2) {
      record += detail + std::string(end);
      const int more = static_cast<int>(random() % 4);
      for (int i = 0; i < more; ++i) record += pick(thirds) + std::string(end);
      // A record never ends in "Error Correction".
      record += pick(extras) + std::string(end);
    }
    logs.whole += record;
    if (RecordInside(detail, first, last)) logs.cut += record;
  }
  return logs;
}

TEST(CallWindowTest, AWindowRunIsARunOnTheLogCutToTheWindow) {
  using std::chrono::sys_days;
  const struct {
    const char* since;
    const char* until;
  } windows[] = {
      {"1999-12-31", "2000-03-01"}, {"2000-01-01", "2000-01-01"}, {"1969-01-01", "2068-12-31"},
      {"1900-01-01", "1999-12-31"}, {"2000-02-29", "9999-12-31"}, {"1994-06-16", "1994-06-16"},
  };
  for (const auto& w : windows) {
    const CallWindow window = WindowOf(w.since, w.until);
    const sys_days first{std::chrono::days(Day(w.since))};
    const sys_days last{std::chrono::days(Day(w.until))};
    for (unsigned seed = 1; seed <= 3; ++seed) {
      for (std::string_view end : {"\r\n", "\n", "\r"}) {
        const CutLogs logs = MakeLogs(seed, 300, end, first, last);
        for (std::string_view node : {"", "1"}) {
          SCOPED_TRACE(std::string(w.since) + " to " + w.until + ", seed " + std::to_string(seed) +
                       ", line end " + std::to_string(end.size()) +
                       (node.empty() ? ", all nodes" : ", node 1"));
          const RunSettings settings = SettingsFor(node);
          CallTally plain;
          PlainCallerLogPass(logs.cut).Tally(settings, plain);
          ExpectSameTally(TallyOf(logs.whole, settings, window), plain);
          ExpectSameTally(TallyOf(logs.whole, settings, window, 61), plain);
          ExpectSameTally(TallyOf(logs.cut, settings, kEveryCall), plain);
        }
      }
    }
  }
}

}  // namespace
