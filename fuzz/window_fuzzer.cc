// Fuzzes the dates and the window of dates, held against the standard library's
// calendar (std::chrono::year_month_day): the values of --since, --until and
// --days read by the command line and turned into the run's window, the window
// table the pass looks a call's date up in, and the date pieces of the log's
// detail lines tested against it, cut into the date text the report shows and
// read back as a day, and a caller log of one call for each piece read by the
// pass with the window, down to the dates the outputs show. The calendar's own readers and writers
// (YYYY-MM-DD, MM-DD-YYYY, day counts both ways) are checked on every text and day too.
//
// Input: byte 1 holds flags: bits 0 to 2 whether --since, --until and --days are
// given, bit 3 that the window's ends are instead the raw days of bytes 5 to 12,
// in any order and of any size. Bytes 2 to 4 pick the day of the run (0001-01-01
// to 9999-12-31). The rest, split at line feeds, is the value of --since, of
// --until and of --days, then the date pieces of the log (what follows " on " in
// a detail line), one a line.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "calllog/call_lines.h"
#include "calllog/call_tally.h"
#include "calllog/call_window.h"
#include "calllog/read_caller_log.h"
#include "calllog/report_facts.h"
#include "fuzz_check.h"
#include "model/calendar_model.h"
#include "model/memory_text.h"
#include "run/command_line.h"
#include "settings/run_settings.h"
#include "util/calendar.h"
#include "util/short_text.h"

namespace {

namespace chrono = std::chrono;

// The days whose dates the standard library's calendar can name: its years run
// from -32767 to 32767.
constexpr CivilDay kCalendarFirst = -12687428;
constexpr CivilDay kCalendarLast = 11248737;

/// The year a call's two digits name: 00 to 68 this century, 69 to 99 the last.
int ModelYear(int two_digits) { return two_digits < 69 ? 2000 + two_digits : 1900 + two_digits; }

/// The day a date piece names by its first eight characters, MM?DD?YY, two
/// decimal digits each; false when they name no date of the calendar.
bool ModelPieceDay(std::string_view piece, CivilDay& day) {
  const int month = Digits(piece, 0, 2);
  const int day_of_month = Digits(piece, 3, 2);
  const int year = Digits(piece, 6, 2);
  if (month < 0 || day_of_month < 0 || year < 0) return false;
  return ModelDate(ModelYear(year), month, day_of_month, day);
}

/// The date text of a piece: its first eight characters, the century put in front
/// of the seventh (or after the whole of a shorter piece).
std::string ModelCallDate(std::string_view piece) {
  piece = piece.substr(0, 8);
  const int year = Digits(piece, 6, 2);
  const std::string_view century = year >= 0 && year < 69 ? "20" : "19";
  const std::size_t head = piece.size() < 6 ? piece.size() : 6;
  return std::string(piece.substr(0, head)) + std::string(century) +
         std::string(piece.substr(head));
}

/// The calendar's readers and writer against the standard library's on one text.
void CheckDateTexts(std::string_view text) {
  CivilDay expected = 0;
  const CivilDay untouched = -123456789;
  CivilDay day = untouched;
  const bool iso = ModelIsoDate(text, expected);
  FUZZ_CHECK(ParseIsoDate(text, day) == iso);
  FUZZ_CHECK(day == (iso ? expected : untouched));
  char written[11];
  if (iso) {
    FUZZ_CHECK(FormatIsoDate(day, written) == 10);
    FUZZ_CHECK(std::string_view(written) == text);
  }

  day = untouched;
  const bool report = ModelReportDate(text, expected);
  FUZZ_CHECK(ParseReportDate(text, day) == report);
  FUZZ_CHECK(day == (report ? expected : untouched));
}

/// The calendar's day counts both ways, on a day the standard library can name.
void CheckDay(CivilDay day) {
  if (day < kCalendarFirst || day > kCalendarLast) return;
  const chrono::year_month_day date{chrono::sys_days{chrono::days{day}}};
  const YearMonthDay got = DateOfCivilDay(day);
  FUZZ_CHECK(got.year == static_cast<int>(date.year()));
  FUZZ_CHECK(got.month == static_cast<int>(static_cast<unsigned>(date.month())));
  FUZZ_CHECK(got.day == static_cast<int>(static_cast<unsigned>(date.day())));
  FUZZ_CHECK(CivilDayOf(got.year, got.month, got.day) == day);
  FUZZ_CHECK(IsCalendarDate(got.year, got.month, got.day));
  FUZZ_CHECK(
      DaysInMonth(got.year, got.month) ==
      static_cast<int>(static_cast<unsigned>(
          chrono::year_month_day_last{date.year(), chrono::month_day_last{date.month()}}.day())));
}

/// The CivilDay of every day 1 to 31 of every month of every two-digit year, or
/// no day when the calendar lacks it, from the standard library.
struct MonthDays {
  bool real[31];
  CivilDay day[31];
};

const MonthDays (&CalendarOfCalls())[100][12] {
  static MonthDays table[100][12];
  static bool made = false;
  if (!made) {
    for (int yy = 0; yy < 100; ++yy) {
      for (int month = 1; month <= 12; ++month) {
        for (int d = 1; d <= 31; ++d) {
          const chrono::year_month_day date = DateOf(ModelYear(yy), month, d);
          table[yy][month - 1].real[d - 1] = date.ok();
          table[yy][month - 1].day[d - 1] = date.ok() ? DayOf(date) : 0;
        }
      }
    }
    made = true;
  }
  return table;
}

/// Every entry of the window table lets through exactly the days of its month
/// inside the window; an empty entry has first > last.
void CheckWindowTable(const DateWindow& dates, const CallWindow& window) {
  FUZZ_CHECK(window.limited == dates.limited);
  const auto& calendar = CalendarOfCalls();
  for (int yy = 0; yy < 100; ++yy) {
    for (int month = 0; month < 12; ++month) {
      const MonthDays& days = calendar[yy][month];
      const CallWindow::Days entry = window.days[yy][month];
      for (int d = 1; d <= 31; ++d) {
        const bool inside = days.real[d - 1] && InDateWindow(dates, days.day[d - 1]);
        FUZZ_CHECK((d >= entry.first && d <= entry.last) == inside);
      }
    }
  }
}

/// One date piece of the log through the window, the date text and back.
void CheckPiece(const DateWindow& dates, const CallWindow& window, std::string_view piece) {
  CivilDay day = 0;
  const bool real = ModelPieceDay(piece, day);
  const bool expected = !dates.limited || (real && InDateWindow(dates, day));
  FUZZ_CHECK(CallInWindow(window, piece) == expected);
  FUZZ_CHECK(CallInWindow(kEveryCall, piece));

  const int year = Digits(piece, 6, 2);
  FUZZ_CHECK(IsOfThisCentury(piece) == (year >= 0 && year < 69));
  const ShortText text = CutCallDate(piece);
  const std::string model = ModelCallDate(piece);
  FUZZ_CHECK(TextView(text) == model);
  // The date text the report shows names the day the window looked at, where
  // its separators are the report's.
  CivilDay shown = 0;
  if (model.size() == 10 && model[2] == '-' && model[5] == '-') {
    FUZZ_CHECK(ParseReportDate(model, shown) == real);
    if (real) FUZZ_CHECK(shown == day);
  }
  CheckDateTexts(piece);
}

/// The pieces as the date pieces of the calls of a caller log, one record each,
/// read by the pass with the window: the calls counted are those inside it, and
/// the first and last dates are those of the first and last of them. A piece is
/// put in without the bytes that end a line or the text or that make a header.
void CheckPass(const DateWindow& dates, const CallWindow& window,
               const std::vector<std::string_view>& pieces) {
  std::string log;
  std::int32_t expected = 0;
  std::string first, last;
  for (std::string_view raw : pieces) {
    std::string piece(raw.substr(0, 200));
    for (char& c : piece) {
      if (c == '\r' || c == '\n' || c == '\x1A' || c == '#') c = '.';
    }
    // What follows " on ": the piece and the rest of the detail line.
    const std::string after_on = piece + " 2400 Node 1";
    log += "CALLER # 1\r\nSYSOP at 12:00 on " + after_on + "\r\nASCII\r\n";
    CivilDay day = 0;
    if (!dates.limited || (ModelPieceDay(after_on, day) && InDateWindow(dates, day))) {
      ++expected;
      if (expected == 1) first = ModelCallDate(after_on);
      last = ModelCallDate(after_on);
    }
  }
  static RunSettings settings;  // every node
  MemoryText text(log);
  CallTally tally;
  ResetTally(tally);
  ReadCallerLog(text.reader, settings, tally, window);
  FUZZ_CHECK(tally.CountedCalls == expected);
  FUZZ_CHECK(tally.FirstRecord == (expected == 0));
  FUZZ_CHECK(TextView(tally.FirstDate) == first);
  FUZZ_CHECK(TextView(tally.LastDate) == last);
  // The facts the outputs show: the dates as days where the calendar has them.
  static ReportFacts facts;
  MakeReportFacts(tally, settings.AllNodes, facts);
  CivilDay day = 0;
  FUZZ_CHECK(facts.FirstDateKnown == (expected > 0 && ModelReportDate(first, day)));
  FUZZ_CHECK(facts.FirstDate == (facts.FirstDateKnown ? day : 0));
  FUZZ_CHECK(facts.LastDateKnown == (expected > 0 && ModelReportDate(last, day)));
  FUZZ_CHECK(facts.LastDate == (facts.LastDateKnown ? day : 0));
}

std::int32_t RawDay(const std::uint8_t* bytes) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes, 4);
  return static_cast<std::int32_t>(value);
}

/// The window as the run makes it from the three values, or false when the
/// command line refuses them; the refusal is checked against the values.
bool WindowOfValues(std::uint8_t flags, const std::string_view (&values)[3], CivilDay today,
                    DateWindow& dates) {
  static const char* const kNames[3] = {"--since=", "--until=", "--days="};
  std::vector<std::string> words = {"callbar"};
  for (int i = 0; i < 3; ++i) {
    if (flags & (1u << i)) words.push_back(kNames[i] + std::string(values[i]));
  }
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  static CommandLine line;
  line = CommandLine{};
  ReadCommandLine(static_cast<int>(words.size()), argv.data(), line);

  // A value holding a NUL ends there, as a word of argv does.
  const auto cut = [](std::string_view value) { return value.substr(0, value.find('\0')); };
  const bool since = flags & 1, until = flags & 2, days_given = flags & 4;
  CivilDay first = 0, last = 0;
  const bool since_ok = !since || ModelIsoDate(cut(values[0]), first);
  const bool until_ok = !until || ModelIsoDate(cut(values[1]), last);
  const std::string_view days_text = cut(values[2]);
  const int days = days_text.size() <= 5 ? Digits(days_text, 0, days_text.size()) : -1;
  const bool days_ok = !days_given || days >= 1;
  const bool refused = !since_ok || !until_ok || !days_ok || (days_given && (since || until)) ||
                       (since && until && first > last);
  FUZZ_CHECK((line.action != CommandAction::kRun) == refused);
  if (refused) return false;

  dates = WindowOf(line, today);
  FUZZ_CHECK(dates.limited == (since || until || days_given));
  if (days_given) {
    const chrono::sys_days start = chrono::sys_days{chrono::days{today}} - chrono::days{days - 1};
    FUZZ_CHECK(dates.first == start.time_since_epoch().count() && dates.last == today);
  } else {
    FUZZ_CHECK(dates.first == (since ? first : DateWindow{}.first));
    FUZZ_CHECK(dates.last == (until ? last : DateWindow{}.last));
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 12) return 0;
  const std::uint8_t flags = data[0];
  const CivilDay today = DayOfPick(data + 1);
  std::string_view rest(reinterpret_cast<const char*>(data) + 12, size - 12);

  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start <= rest.size();) {
    std::size_t end = rest.find('\n', start);
    if (end == std::string_view::npos) end = rest.size();
    lines.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  const std::string_view values[3] = {lines.size() > 0 ? lines[0] : "",
                                      lines.size() > 1 ? lines[1] : "",
                                      lines.size() > 2 ? lines[2] : ""};

  DateWindow dates;
  if (flags & 8) {
    dates = {.limited = true, .first = RawDay(data + 4), .last = RawDay(data + 8)};
  } else if (!WindowOfValues(flags, values, today, dates)) {
    dates = {};
  }
  CheckDay(today);
  CheckDay(dates.first);
  CheckDay(dates.last);
  for (const std::string_view value : values) CheckDateTexts(value);

  static CallWindow window;
  window = CallWindow{};
  if (dates.limited) {
    MakeCallWindow(dates, window);
    CheckWindowTable(dates, window);
  }
  const CallWindow& used = dates.limited ? window : kEveryCall;
  for (std::size_t i = 3; i < lines.size(); ++i) CheckPiece(dates, used, lines[i]);
  if (lines.size() > 3) CheckPass(dates, used, {lines.begin() + 3, lines.end()});
  return 0;
}
