// The command line: the options, the settings path, and the words after it.
#pragma once

#include <string_view>

#include "util/calendar.h"

/// What the command line asks for.
enum class CommandAction { kRun, kHelp, kVersion, kUnknownOption, kUsageError };

/// The most caller logs one run reads with --log.
inline constexpr int kMostLogs = 4096;

/// The word that names standard input as a caller log, standard output as an output.
inline constexpr std::string_view kStandardStreamWord = "-";

/// True when a log or output path of the command line is kStandardStreamWord.
inline bool NamesStandardStream(const char* path) { return path == kStandardStreamWord; }

/// The most days --days takes (about 270 years).
inline constexpr int kMostDays = 99999;

struct CommandLine {
  CommandAction action = CommandAction::kRun;
  const char* settings_path = nullptr;  // the settings file named, or null
  // kUnknownOption and kUsageError: the argument as given, and for kUsageError
  // what is wrong with it.
  const char* argument = nullptr;
  std::string_view problem;
  // The outputs beside the report file, each a path or "-" for standard output;
  // null when not asked for.
  const char* json_path = nullptr;
  const char* html_path = nullptr;
  const char* ansi_path = nullptr;
  // The history's database and the counters made from it, or null.
  const char* history_path = nullptr;
  const char* metrics_path = nullptr;
  // The report file of this run instead of the settings' path: --report's path or
  // "-" for standard output, or --no-report for none; neither given: the settings'.
  const char* report_path = nullptr;
  bool no_report = false;
  // --quiet: nothing on the terminal (problems still go to standard error).
  bool quiet = false;
  // --node: the node line of this run instead of the settings' one, as written;
  // "all" stands for every node. Null when not given.
  const char* node = nullptr;
  // The window of dates: --since and --until as given, or --days (0: not given),
  // which the run turns into a window ending today.
  DateWindow window;
  bool since_given = false;
  bool until_given = false;
  int days = 0;
  // The caller logs of --log in the order given; none: CALLERS.LOG.
  const char* logs[kMostLogs] = {};
  int log_count = 0;
  // The words after the settings path, which are ignored: argv[first_extra] on.
  int first_extra = 0;
  int extra_count = 0;
};

/// Reads the options, which come before the settings path, and the settings path.
/// --help and --version answer at once, whatever follows them; the first problem
/// met (an unknown option, a bad or missing value, an option given twice) ends the
/// reading. A value that begins with "-", other than "-" itself, is taken for an
/// option that follows one whose value is missing, and refused. After "--" the next word is the
/// settings path, whatever it begins with.
void ReadCommandLine(int argc, char** argv, CommandLine& line);

/// The window of `line` for a run on `today`: --days counts back from today.
DateWindow WindowOf(const CommandLine& line, CivilDay today);

/// Writes --help's text, in one piece, naming `settings_dir` as the settings
/// directory in use.
void WriteHelp(std::string_view settings_dir);

/// Writes the answer to an unknown option or a usage error to standard error.
void ReportCommandLineProblem(const CommandLine& line);

/// Writes a warning for each word after the settings path to standard error.
void WarnAboutExtraArguments(const CommandLine& line, char** argv);
