// The command line: the options, the settings path, and the words after it.
#include "run/command_line.h"

#include <cstddef>
#include <cstring>

#include "platform/command_options.h"
#include "platform/files.h"
#include "platform/path_text.h"
#include "platform/standard_streams.h"
#include "util/number_parsing.h"

namespace {

// ReadNextOption gives these ids back through the same int as kOptionsEnd, kOptionUnknown and
// kOptionValueMissing, so none may share a value with those three.
enum OptionId {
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
  kMetrics,
};

// The second field tells whether the option takes a value. A new option with a value needs a place
// in TakeValue, whose default branch would otherwise accept the value and drop it; one without a
// value needs its own branch in ReadCommandLine, ahead of the call of TakeValue.
constexpr LongOption kOptions[] = {
    {"help", false, kHelp, 'h'},     {"version", false, kVersion, 'V'},
    {"json", true, kJson},           {"html", true, kHtml},
    {"ansi", true, kAnsi},           {"log", true, kLog},
    {"since", true, kSince},         {"until", true, kUntil},
    {"days", true, kDays},           {"report", true, kReport},
    {"no-report", false, kNoReport}, {"quiet", false, kQuiet, 'q'},
    {"node", true, kNode},           {"history", true, kHistory},
    {"metrics", true, kMetrics},
};

// What --help shows, around the settings directory this program reads. These
// answers are for a Unix shell, so their lines end in LF.
constexpr std::string_view kSynopsis =
    "Usage: callbar [OPTION]... [--] [SETTINGS-FILE]\n"
    "       callbar -h | --help | -V | --version\n";

// Stops in the middle of a line, since WriteHelp puts the settings directory right behind it. The
// 99999 is written out and has to follow kMostDays.
constexpr std::string_view kHelpText =
    "\n"
    "Counts the calls in the caller log (CALLERS.LOG in the current directory, or\n"
    "the logs named with --log), shows a 24-hour bar graph of them on the terminal\n"
    "and writes it to the report file named in the settings. Problems are recorded\n"
    "in callbar.err in the current directory and repeated on standard error.\n"
    "\n"
    "  SETTINGS-FILE  the settings file; without it, CALLBAR.CFG in the settings\n"
    "                 directory, which always holds the colour file CALLBAR.COL:\n"
    "                 the program's own directory when either file lies there or\n"
    "                 the program is not in the bin directory of an install, else\n"
    "                 the settings directory of the install.\n"
    "\n"
    "Which calls count (DATE is YYYY-MM-DD; both ends of a window count):\n"
    "  --log=PATH     read this caller log instead of CALLERS.LOG; given again, the\n"
    "                 logs are read in the order given (name them oldest first);\n"
    "                 - is standard input\n"
    "  --since=DATE   only the calls on DATE or later\n"
    "  --until=DATE   only the calls on DATE or earlier\n"
    "  --days=N       only the calls of the N days that end today (1 to 99999)\n"
    "\n"
    "Outputs of the same counts besides the report (FILE, or - for standard output):\n"
    "  --json=FILE    the counts as one JSON object, for scripts and status pages\n"
    "  --html=FILE    a web page with the graph and the totals, for the board's site\n"
    "  --ansi=FILE    the report in the colours of CALLBAR.COL, for ANSI callers\n"
    "\n"
    "A history of every call, kept across runs (an SQLite database; see callbar(1)):\n"
    "  --history=FILE add the calls not yet in FILE, then count from all it holds\n"
    "  --metrics=FILE the history's counters for a node exporter (with --history)\n"
    "\n"
    "This run only, instead of the settings:\n"
    "  --report=FILE  write the report to FILE (- for standard output)\n"
    "  --no-report    write no report file; the outputs above only\n"
    "  --node=N       count the calls of node N only; --node=all: of every node\n"
    "  -q, --quiet    nothing on the terminal: no graph, no progress line (problems\n"
    "                 still go to standard error and callbar.err)\n"
    "\n"
    "  --             ends the options: a SETTINGS-FILE that begins with \"-\" follows\n"
    "  -h, --help     show this text and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Examples:\n"
    "  callbar --days=30                         the last 30 days\n"
    "  callbar --since=2026-12-01 --until=2026-12-31\n"
    "  zcat $(ls -tr CALLERS.LOG.*.gz) | callbar --log=-\n"
    "                                            rotated, compressed logs, oldest first\n"
    "  callbar --html=/var/www/bbs/calls.html --json=/var/www/bbs/calls.json\n"
    "  callbar --ansi=/srv/bbs/text/calls.ans    the graph in colour for ANSI callers\n"
    "  callbar -q --no-report --days=1 --json=- | jq .counted\n"
    "                                            today's calls, for a status line\n"
    "\n"
    "Settings directory of this program: ";

constexpr std::string_view kHelpEnd =
    "\n"
    "\n"
    "Exit status:\n"
    "  0         the report was written, or there was no CALLERS.LOG\n"
    "  1         the settings file is missing, the command line is wrong, or the\n"
    "            history counts another node than the settings\n"
    "  2 3 4 5   a fatal error: file not found, path not found, too many open files,\n"
    "            access denied; also for a log named with --log that cannot be\n"
    "            opened (the reason on standard error; no report, no output)\n"
    "  100 101   a fatal error: read fault, write fault (a full disk too)\n"
    "  6 7 8     the history is not a history of this program, of a newer version\n"
    "            or damaged; another run held it too long; SQLite cannot be loaded\n"
    "  255       interrupted with Ctrl-C\n"
    "  128+N     ended by signal N: 129 hang-up, 131 quit, 143 termination\n"
    "A fatal error is reported on one line on standard output. See callbar(1).\n";

/// Ends the reading with a usage error about `argument`.
void Refuse(CommandLine& line, const char* argument, std::string_view problem) {
  // Keeps the pointer and the view, not the characters: the argument must outlive the line, as the
  // words of argv do, and the problem is a string literal in each call here.
  line.action = CommandAction::kUsageError;
  line.argument = argument;
  line.problem = problem;
}

/// Reads the number of days of --days: decimal digits only, 1 to kMostDays.
bool ReadDays(const char* text, int& days) {
  const std::size_t length = std::strlen(text);
  // kMostDays has five digits, so whatever goes on to DigitsValue stays far inside an int. 100000
  // fails by its length, and so does 000030, though its value would fit.
  if (length == 0 || length > 5) return false;
  const int value = DigitsValue(text, length);
  // Zero has to be refused, because line.days at 0 stands for an option not given.
  if (value < 1 || value > kMostDays) return false;
  days = value;
  return true;
}

/// Takes the value of one option into `line`; false after a usage error.
bool TakeValue(CommandLine& line, int id, const char* value, const char* text) {
  if (*value == '\0') {
    Refuse(line, text, "the value is empty");
    return false;
  }
  // "--json --html=x.html" names no JSON file "--html=x.html": --json lacks its value.
  if (value[0] == '-' && value[1] != '\0') {
    // A lone "-" passes, as the word for a standard stream. --days=-3 is refused here, before its
    // digits are looked at.
    Refuse(line, text, "needs a value, not one that begins with \"-\"");
    return false;
  }
  // For an option that keeps one text as written, the id picks the field, and one check and one
  // store serve them all. --log, --since, --until and --days get null and go on to the switch.
  const char** path = id == kJson      ? &line.json_path
                      : id == kHtml    ? &line.html_path
                      : id == kAnsi    ? &line.ansi_path
                      : id == kReport  ? &line.report_path
                      : id == kNode    ? &line.node
                      : id == kHistory ? &line.history_path
                      : id == kMetrics ? &line.metrics_path
                                       : nullptr;
  if (path != nullptr) {
    // A field still null means the option has not been met. The values are not compared, so
    // --json=a --json=a is refused too.
    if (*path != nullptr) {
      Refuse(line, text, "given twice");
      return false;
    }
    *path = value;
    return true;
  }
  switch (id) {
    case kLog:
      // Checked before the store, because logs has exactly kMostLogs places and a 4097th path
      // would land behind them. The number in the message has to follow kMostLogs.
      if (line.log_count == kMostLogs) {
        Refuse(line, text, "too many caller logs (4096 at most)");
        return false;
      }
      // Standard input can be read to its end only once, so a second "-" is refused wherever the
      // first one stood. Other paths are not compared.
      if (NamesStandardStream(value)) {
        for (int i = 0; i < line.log_count; ++i) {
          if (NamesStandardStream(line.logs[i])) {
            Refuse(line, text, "standard input is named twice");
            return false;
          }
        }
      }
      line.logs[line.log_count++] = value;
      return true;
    case kSince:
    case kUntil: {
      // A flag for each end tells a second --since from the first, even when both name the same
      // date.
      bool& given = id == kSince ? line.since_given : line.until_given;
      if (given) {
        Refuse(line, text, "given twice");
        return false;
      }
      CivilDay day = 0;
      if (!ParseIsoDate(value, day)) {
        Refuse(line, text, "not a date of the calendar (YYYY-MM-DD)");
        return false;
      }
      given = true;
      (id == kSince ? line.window.first : line.window.last) = day;
      // The end not given keeps the default of DateWindow. ReadCommandLine also takes this flag as
      // the sign that --since or --until was met; --days leaves it alone.
      line.window.limited = true;
      return true;
    }
    case kDays:
      // ReadDays never gives 0, so another number means that --days was taken before.
      if (line.days != 0) {
        Refuse(line, text, "given twice");
        return false;
      }
      if (!ReadDays(value, line.days)) {
        Refuse(line, text, "not a number of days from 1 to 99999");
        return false;
      }
      return true;
    default:
      return true;
  }
}

}  // namespace

// Works in three stages: the loop takes the options, the checks after it compare them with each
// other, and the rest sorts the remaining words. Fields at their defaults count as not given, so
// the line has to come in fresh. After a problem, the options taken so far stay in it.
void ReadCommandLine(int argc, char** argv, CommandLine& line) {
  OptionCursor cursor;
  // The checks after the loop run when the cursor has moved on, so the words they may have to name
  // are kept.
  const char* days_text = nullptr;
  const char* until_text = nullptr;
  const char* no_report_text = nullptr;
  const char* metrics_text = nullptr;
  for (;;) {
    const int id = ReadNextOption(argc, argv, kOptions, cursor);
    if (id == kOptionsEnd) break;
    if (id == kOptionUnknown) {
      line.action = CommandAction::kUnknownOption;
      line.argument = cursor.text;
      return;
    }
    if (id == kOptionValueMissing) {
      Refuse(line, cursor.text, "needs a value");
      return;
    }
    // A problem in front of the option wins: --json=x --bogus --help ends as an unknown option,
    // --help --bogus as help. The checks after the loop are skipped.
    if (id == kHelp || id == kVersion) {
      line.action = id == kHelp ? CommandAction::kHelp : CommandAction::kVersion;
      return;
    }
    if (id == kQuiet) {
      line.quiet = true;
      continue;
    }
    if (id == kNoReport) {
      line.no_report = true;
      no_report_text = cursor.text;
      continue;
    }
    if (!TakeValue(line, id, cursor.value, cursor.text)) return;
    if (id == kDays) days_text = cursor.text;
    if (id == kUntil) until_text = cursor.text;
    if (id == kMetrics) metrics_text = cursor.text;
  }
  // The checks between options wait until here because the options may come in any order. The
  // window can only be limited by --since or --until at this point, as WindowOf makes the one of
  // --days later.
  if (line.days != 0 && line.window.limited) {
    Refuse(line, days_text, "cannot be given with --since or --until");
    return;
  }
  if (line.no_report && line.report_path != nullptr) {
    Refuse(line, no_report_text, "cannot be given with --report");
    return;
  }
  if (line.metrics_path != nullptr && line.history_path == nullptr) {
    Refuse(line, metrics_text, "needs --history");
    return;
  }
  // Equal ends pass and give a window of one day.
  if (line.window.limited && line.window.first > line.window.last) {
    Refuse(line, until_text, "the window of dates ends before it begins");
    return;
  }
  int operand = cursor.next;
  if (operand >= argc) return;
  // A lone "-" in front of the settings path is a mistyped option.
  if (!cursor.ended_by_dashes && std::strcmp(argv[operand], "-") == 0) {
    line.action = CommandAction::kUnknownOption;
    line.argument = argv[operand];
    return;
  }
  // With 11 words in argv and the settings path at index 8, first_extra is 9 and extra_count is 11
  // - 8 - 1 = 2. Options among those words are not read.
  line.settings_path = argv[operand];
  line.first_extra = operand + 1;
  line.extra_count = argc - operand - 1;
}

// Today is one of the days counted, hence the 1 taken off: 30 days on 2026-12-24 begin 29 days
// earlier, on 2026-11-25.
DateWindow WindowOf(const CommandLine& line, CivilDay today) {
  if (line.days == 0) return line.window;
  return {.limited = true, .first = today - (line.days - 1), .last = today};
}

void WriteHelp(std::string_view settings_dir) {
  // One write, so that the text reaches a pipe or a pager whole; room for the
  // longest directory a path holds, so the exit statuses are never cut off.
  static char text[kSynopsis.size() + kHelpText.size() + kPathCapacity + kHelpEnd.size()];
  std::size_t length = 0;
  // Each piece is cut to the room still left, so a long directory cannot write past the buffer;
  // one longer than kPathCapacity would cost the end of kHelpEnd instead.
  for (std::string_view piece : {kSynopsis, kHelpText, settings_dir, kHelpEnd}) {
    const std::size_t room = sizeof text - length;
    const std::size_t count = piece.size() < room ? piece.size() : room;
    std::memcpy(text + length, piece.data(), count);
    length += count;
  }
  WriteStandardOutput(std::string_view(text, length));
}

// Meant for kUnknownOption and kUsageError only: after any other action ReadCommandLine leaves the
// argument null, and this would go on to write it as a usage error.
void ReportCommandLineProblem(const CommandLine& line) {
  if (line.action == CommandAction::kUnknownOption) {
    WriteStandardError("callbar: unknown option '");
    WriteShown(line.argument);
    WriteStandardError("'; try 'callbar --help'\n");
    return;
  }
  WriteStandardError("callbar: option '");
  WriteShown(line.argument);
  WriteStandardError("': ");
  WriteStandardError(line.problem);
  WriteStandardError("\n");
  WriteStandardError(kSynopsis);
  WriteStandardError("Try 'callbar --help' for more.\n");
}

// Needs the same argv that ReadCommandLine read, since the line holds only an index into it. With
// first_extra 9 and extra_count 2 it names argv[9] and argv[10].
void WarnAboutExtraArguments(const CommandLine& line, char** argv) {
  for (int i = 0; i < line.extra_count; ++i) {
    WriteStandardError("callbar: extra argument '");
    WriteShown(argv[line.first_extra + i]);
    WriteStandardError("' ignored\n");
  }
}
