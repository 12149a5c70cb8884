// Fuzzes the reading of the command line as the program reads it: the words of
// `argv` come from the input, and what ReadCommandLine makes of them must be what
// a plain reading of the option rules worked out word by word gives: the action,
// the argument and problem of a refusal, every value (as a pointer into the very
// word that holds it), the caller logs in order, the window of --since and
// --until read by the standard library's calendar, --days, the report options,
// --quiet and its letter among joined letters, the settings path and the extra
// words. WindowOf is held against the calendar's own day arithmetic, the words
// themselves must come back untouched, and each word as a refusal or a warning
// shows it must hold no byte that steers a terminal.
//
// Input: bytes 1 to 3 pick the day of the run (any day of the years 0001 to
// 9999); the rest, split at NUL bytes, are the words after the program's name. A
// word that begins with the byte 0xFF and has N bytes more stands for the word
// before it given 2 to the power N (at most 4096) times more, so that the limit of
// caller logs can be reached within a short input.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "model/calendar_model.h"
#include "model/utf8_model.h"
#include "platform/standard_streams.h"
#include "run/command_line.h"
#include "util/calendar.h"

namespace {

namespace chrono = std::chrono;

/// What an option does with its value, in the plain reading.
enum class Kind {
  kHelp,
  kVersion,
  kJson,
  kHtml,
  kAnsi,
  kLog,
  kSince,
  kUntil,
  kDays,
  kReport,
  kNoReport,
  kQuiet,
  kNode,
  kHistory,
  kMetrics
};

struct ModelOption {
  std::string_view name;  // after "--"
  bool takes_value;
  Kind kind;
  char letter;  // after "-", alone or joined with others; 0 for none
};

constexpr ModelOption kModelOptions[] = {
    {"help", false, Kind::kHelp, 'h'},        {"version", false, Kind::kVersion, 'V'},
    {"json", true, Kind::kJson, 0},           {"html", true, Kind::kHtml, 0},
    {"ansi", true, Kind::kAnsi, 0},           {"log", true, Kind::kLog, 0},
    {"since", true, Kind::kSince, 0},         {"until", true, Kind::kUntil, 0},
    {"days", true, Kind::kDays, 0},           {"report", true, Kind::kReport, 0},
    {"no-report", false, Kind::kNoReport, 0}, {"quiet", false, Kind::kQuiet, 'q'},
    {"node", true, Kind::kNode, 0},           {"history", true, Kind::kHistory, 0},
    {"metrics", true, Kind::kMetrics, 0},
};

/// One to five decimal digits of a number from 1 to 99999.
bool ModelDays(std::string_view text, int& days) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1) return false;
  days = value;
  return true;
}

/// What the command line should come to.
struct Expected {
  CommandAction action = CommandAction::kRun;
  const char* argument = nullptr;
  std::string_view problem;
  const char* json = nullptr;
  const char* html = nullptr;
  const char* ansi = nullptr;
  const char* report = nullptr;
  const char* node = nullptr;
  const char* history = nullptr;
  const char* metrics = nullptr;
  bool no_report = false;
  bool quiet = false;
  std::vector<const char*> logs;
  bool since_given = false;
  bool until_given = false;
  CivilDay since = 0;
  CivilDay until = 0;
  const char* since_text = nullptr;
  const char* until_text = nullptr;
  int days = 0;
  const char* settings_path = nullptr;
  int first_extra = 0;
  int extra_count = 0;
};

/// Ends the plain reading with a usage error.
void Refused(Expected& e, const char* argument, std::string_view problem) {
  e.action = CommandAction::kUsageError;
  e.argument = argument;
  e.problem = problem;
}

/// Takes a value in the plain reading; false when it is refused.
bool ModelTake(Expected& e, Kind kind, const char* value, const char* word) {
  const std::string_view text(value);
  if (text.empty()) {
    Refused(e, word, "the value is empty");
    return false;
  }
  // A value that begins with "-" is an option: the one before it lacks its value.
  if (text.size() > 1 && text[0] == '-') {
    Refused(e, word, "needs a value, not one that begins with \"-\"");
    return false;
  }
  const char** path = kind == Kind::kJson      ? &e.json
                      : kind == Kind::kHtml    ? &e.html
                      : kind == Kind::kAnsi    ? &e.ansi
                      : kind == Kind::kReport  ? &e.report
                      : kind == Kind::kNode    ? &e.node
                      : kind == Kind::kHistory ? &e.history
                      : kind == Kind::kMetrics ? &e.metrics
                                               : nullptr;
  if (path != nullptr) {
    if (*path != nullptr) {
      Refused(e, word, "given twice");
      return false;
    }
    *path = value;
    return true;
  }
  switch (kind) {
    case Kind::kLog:
      if (e.logs.size() == static_cast<std::size_t>(kMostLogs)) {
        Refused(e, word, "too many caller logs (4096 at most)");
        return false;
      }
      if (text == "-") {
        for (const char* log : e.logs) {
          if (std::string_view(log) == "-") {
            Refused(e, word, "standard input is named twice");
            return false;
          }
        }
      }
      e.logs.push_back(value);
      return true;
    case Kind::kSince:
    case Kind::kUntil: {
      bool& given = kind == Kind::kSince ? e.since_given : e.until_given;
      if (given) {
        Refused(e, word, "given twice");
        return false;
      }
      if (!ModelIsoDate(text, kind == Kind::kSince ? e.since : e.until)) {
        Refused(e, word, "not a date of the calendar (YYYY-MM-DD)");
        return false;
      }
      given = true;
      (kind == Kind::kSince ? e.since_text : e.until_text) = value;
      return true;
    }
    case Kind::kDays:
      if (e.days != 0) {
        Refused(e, word, "given twice");
        return false;
      }
      if (!ModelDays(text, e.days)) {
        Refused(e, word, "not a number of days from 1 to 99999");
        return false;
      }
      return true;
    default:
      return true;
  }
}

/// Help and version end the plain reading at once, whatever follows them.
bool EndsReading(const ModelOption& option, Expected& e) {
  if (option.kind != Kind::kHelp && option.kind != Kind::kVersion) return false;
  e.action = option.kind == Kind::kHelp ? CommandAction::kHelp : CommandAction::kVersion;
  return true;
}

/// The command line read word by word: options until the first word that is
/// none ("", "-" and words not starting with "-" included) or "--"; an option is
/// "--" and a whole name, "=VALUE" after it or, for one taking a value, the next
/// word as its value, or "-" and letters of options that take none, each in turn.
Expected ReadPlainly(int argc, char** argv) {
  Expected e;
  const char* days_word = nullptr;
  const char* until_word = nullptr;
  const char* no_report_word = nullptr;
  const char* metrics_word = nullptr;
  bool dashes = false;
  int at = 1;
  while (at < argc) {
    const char* word = argv[at];
    const std::string_view text(word);
    if (text.size() < 2 || text[0] != '-') break;
    if (text == "--") {
      dashes = true;
      ++at;
      break;
    }
    if (text[1] != '-') {
      // Joined letters: the first that is no option's ends the reading.
      for (const char letter : text.substr(1)) {
        const ModelOption* option = nullptr;
        for (const ModelOption& candidate : kModelOptions) {
          if (candidate.letter != 0 && candidate.letter == letter) option = &candidate;
        }
        if (option == nullptr) {
          e.action = CommandAction::kUnknownOption;
          e.argument = word;
          return e;
        }
        if (EndsReading(*option, e)) return e;
        e.quiet = true;
      }
      ++at;
      continue;
    }
    const std::string_view rest = text.substr(2);
    const std::size_t equals = rest.find('=');
    const std::string_view name = rest.substr(0, equals);
    const ModelOption* option = nullptr;
    for (const ModelOption& candidate : kModelOptions) {
      if (!rest.empty() && candidate.name == name) option = &candidate;
    }
    if (option == nullptr || (!option->takes_value && equals != std::string_view::npos)) {
      e.action = CommandAction::kUnknownOption;
      e.argument = word;
      return e;
    }
    if (EndsReading(*option, e)) return e;
    if (option->kind == Kind::kQuiet || option->kind == Kind::kNoReport) {
      (option->kind == Kind::kQuiet ? e.quiet : e.no_report) = true;
      if (option->kind == Kind::kNoReport) no_report_word = word;
      ++at;
      continue;
    }
    const char* value = nullptr;
    if (equals != std::string_view::npos) {
      value = word + 2 + equals + 1;
      at += 1;
    } else if (at + 1 < argc) {
      value = argv[at + 1];
      at += 2;
    } else {
      Refused(e, word, "needs a value");
      return e;
    }
    if (!ModelTake(e, option->kind, value, word)) return e;
    if (option->kind == Kind::kDays) days_word = word;
    if (option->kind == Kind::kUntil) until_word = word;
    if (option->kind == Kind::kMetrics) metrics_word = word;
  }
  if (e.days != 0 && (e.since_given || e.until_given)) {
    Refused(e, days_word, "cannot be given with --since or --until");
    return e;
  }
  if (e.no_report && e.report != nullptr) {
    Refused(e, no_report_word, "cannot be given with --report");
    return e;
  }
  if (e.metrics != nullptr && e.history == nullptr) {
    Refused(e, metrics_word, "needs --history");
    return e;
  }
  if (e.since_given && e.until_given && e.since > e.until) {
    Refused(e, until_word, "the window of dates ends before it begins");
    return e;
  }
  if (at >= argc) return e;
  if (!dashes && std::string_view(argv[at]) == "-") {
    e.action = CommandAction::kUnknownOption;
    e.argument = argv[at];
    return e;
  }
  e.settings_path = argv[at];
  e.first_extra = at + 1;
  e.extra_count = argc - at - 1;
  return e;
}

/// The window of a run on `today`, by the standard library's day arithmetic.
void CheckWindow(const CommandLine& line, const Expected& e, CivilDay today) {
  const DateWindow window = WindowOf(line, today);
  if (e.days == 0) {
    FUZZ_CHECK(window.limited == line.window.limited);
    FUZZ_CHECK(window.first == line.window.first && window.last == line.window.last);
    return;
  }
  const chrono::sys_days run_day{chrono::days{today}};
  const chrono::sys_days first = run_day - chrono::days{e.days - 1};
  FUZZ_CHECK(window.limited);
  FUZZ_CHECK(window.last == today);
  FUZZ_CHECK(window.first == first.time_since_epoch().count());
  // The window holds exactly the days asked for.
  FUZZ_CHECK(static_cast<std::int64_t>(window.last) - window.first + 1 == e.days);
}

void CheckRun(const CommandLine& line, const Expected& e, CivilDay today) {
  FUZZ_CHECK(line.json_path == e.json);
  FUZZ_CHECK(line.html_path == e.html);
  FUZZ_CHECK(line.ansi_path == e.ansi);
  FUZZ_CHECK(line.report_path == e.report);
  FUZZ_CHECK(line.node == e.node);
  FUZZ_CHECK(line.history_path == e.history);
  FUZZ_CHECK(line.metrics_path == e.metrics);
  FUZZ_CHECK(line.no_report == e.no_report);
  FUZZ_CHECK(line.quiet == e.quiet);
  FUZZ_CHECK(line.log_count == static_cast<int>(e.logs.size()));
  for (int i = 0; i < line.log_count; ++i) FUZZ_CHECK(line.logs[i] == e.logs[i]);
  FUZZ_CHECK(line.since_given == e.since_given);
  FUZZ_CHECK(line.until_given == e.until_given);
  FUZZ_CHECK(line.window.limited == (e.since_given || e.until_given));
  FUZZ_CHECK(line.window.first == (e.since_given ? e.since : DateWindow{}.first));
  FUZZ_CHECK(line.window.last == (e.until_given ? e.until : DateWindow{}.last));
  FUZZ_CHECK(line.days == e.days);
  FUZZ_CHECK(line.settings_path == e.settings_path);
  FUZZ_CHECK(line.first_extra == e.first_extra);
  FUZZ_CHECK(line.extra_count == e.extra_count);
  // A date given comes back the same from the calendar's own formatting.
  char iso[11];
  if (e.since_given)
    FUZZ_CHECK(FormatIsoDate(line.window.first, iso) == 10 &&
               iso == std::string_view(e.since_text));
  if (e.until_given)
    FUZZ_CHECK(FormatIsoDate(line.window.last, iso) == 10 && iso == std::string_view(e.until_text));
  CheckWindow(line, e, today);
}

/// A word as a refusal or a warning shows it on standard error, piece by piece:
/// every control byte, DEL, a C1 control in UTF-8 (U+0080 to U+009F, both bytes)
/// and a byte 0x80 to 0x9F that is no part of a well-formed character become one
/// "?" each; every other character is kept whole. A shorter room takes the pieces
/// that fit, a character never cut in two.
void CheckShown(std::string_view word) {
  std::vector<std::string> pieces;
  for (std::size_t i = 0; i < word.size();) {
    const unsigned char byte = static_cast<unsigned char>(word[i]);
    char32_t point = 0;
    const std::size_t length = Utf8Character(word.substr(i), point);
    if (length == 0) {
      pieces.push_back(byte <= 0x9F ? "?" : std::string(1, word[i]));
      ++i;
    } else {
      const bool control = point < 0x20 || (point >= 0x7F && point <= 0x9F);
      pieces.push_back(control ? "?" : std::string(word.substr(i, length)));
      i += length;
    }
  }
  std::vector<char> shown(word.size() + 4);
  for (const std::size_t room : {word.size() + 1, word.size() / 2, std::size_t{3}}) {
    std::string expected;
    for (const std::string& piece : pieces) {
      if (expected.size() + piece.size() > room) break;
      expected += piece;
    }
    const std::size_t count = ShowSafely(word, shown.data(), room);
    FUZZ_CHECK(std::string_view(shown.data(), count) == expected);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const CivilDay today = DayOfPick(data);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);

  std::vector<std::string> words = {"callbar"};
  for (std::size_t start = 0; start <= rest.size();) {
    std::size_t end = rest.find('\0', start);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view word = rest.substr(start, end - start);
    if (!word.empty() && word[0] == '\xFF' && words.size() > 1) {
      const std::size_t times = std::size_t{1} << (word.size() - 1 < 12 ? word.size() - 1 : 12);
      words.insert(words.end(), times, std::string(words.back()));
    } else if (start < rest.size() || word.size() > 0) {
      words.emplace_back(word);
      // A word given again is shown again the same: each is looked at once.
      CheckShown(word);
    }
    start = end + 1;
  }
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::vector<char*> pointers = argv;
  const std::vector<std::string> copies = words;
  const int argc = static_cast<int>(words.size());

  static CommandLine line;
  line = CommandLine{};
  ReadCommandLine(argc, argv.data(), line);
  const Expected e = ReadPlainly(argc, argv.data());

  // The words are read, never moved or written.
  FUZZ_CHECK(argv == pointers);
  for (std::size_t i = 0; i < copies.size(); ++i)
    FUZZ_CHECK(argv[i] == std::string_view(copies[i]));
  FUZZ_CHECK(line.action == e.action);
  switch (e.action) {
    case CommandAction::kRun:
      CheckRun(line, e, today);
      break;
    case CommandAction::kUsageError:
      FUZZ_CHECK(line.problem == e.problem);
      [[fallthrough]];
    case CommandAction::kUnknownOption:
      FUZZ_CHECK(line.argument == e.argument);
      break;
    case CommandAction::kHelp:
    case CommandAction::kVersion:
      break;
  }
  return 0;
}
