// The run: every phase once, in order, from the console set-up to the exit.
#include "run/run.h"

#include <cstddef>
#include <string_view>

#include "calllog/call_tally.h"
#include "calllog/read_caller_log.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/standard_streams.h"
#include "report/canvas.h"
#include "report/hour_bars.h"
#include "report/write_report.h"
#include "run/error_log.h"
#include "settings/load_colours.h"
#include "settings/load_settings.h"
#include "settings/run_settings.h"
#include "util/line_reader.h"

namespace {

// The read buffer of the caller log, the only input of any size.
constexpr std::size_t kCallerLogBufferSize = 256 * 1024;

// The program-wide records live for the whole run, in static storage.
RunSettings settings;
CallTally tally;
Canvas canvas;
TextReader caller_log;
char caller_log_buffer[kCallerLogBufferSize + kReadBehind + kReadAhead];

// What --help shows, around the settings directory this program reads. These
// answers are for a Unix shell, so their lines end in LF.
constexpr std::string_view kUsage =
    "Usage: callbar [--] [SETTINGS-FILE]\n"
    "       callbar --help | --version\n"
    "\n"
    "Counts the calls in CALLERS.LOG in the current directory, shows a 24-hour bar\n"
    "graph of them on the terminal and writes it to the report file named in the\n"
    "settings. Problems are recorded in callbar.err in the current directory and,\n"
    "when standard error is a terminal, repeated there at the end of the run.\n"
    "\n"
    "  SETTINGS-FILE  the settings file; without it, CALLBAR.CFG in the settings\n"
    "                 directory, which always holds the colour file CALLBAR.COL:\n"
    "                 the program's own directory when either file lies there or\n"
    "                 the program is not in the bin directory of an install, else\n"
    "                 the settings directory of the install.\n"
    "  --             ends the options: a SETTINGS-FILE that begins with \"-\"\n"
    "                 follows it\n"
    "  --help         show this text and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "Settings directory of this program: ";

constexpr std::string_view kUsageEnd =
    "\n"
    "\n"
    "Exit status: 0 after a run, also when CALLERS.LOG is missing; 1 when the settings\n"
    "file is missing or an option is unknown; 255 after Ctrl-C; otherwise the code of\n"
    "a failed read or write (2, 3, 4, 5, 100, 101), reported on one line on standard\n"
    "output. See callbar(1).\n";

constexpr std::string_view kVersion = "callbar " CALLBAR_VERSION "\n";

/// Writes the answer to an unknown option to standard error. Bytes that would steer
/// the terminal are shown as "?".
void ReportUnknownOption(std::string_view option) {
  WriteStandardError("callbar: unknown option '");
  char shown[256];
  while (!option.empty()) {
    const std::size_t count = option.size() < sizeof shown ? option.size() : sizeof shown;
    for (std::size_t i = 0; i < count; ++i) {
      const unsigned char byte = static_cast<unsigned char>(option[i]);
      shown[i] = byte < 0x20 || byte == 0x7F ? '?' : option[i];
    }
    WriteStandardError(std::string_view(shown, count));
    option.remove_prefix(count);
  }
  WriteStandardError("'; try 'callbar --help'\n");
}

/// Opens CALLERS.LOG in the current directory, not in the program's, for the
/// caller-log pass.
bool OpenCallerLog(TextReader& reader, char* buffer, std::size_t capacity) {
  FileHandle file;
  if (!OpenFixedName("", "CALLERS.LOG", file)) return false;
  AttachTextFile(reader, file, "CALLERS.LOG", buffer, capacity);
  return true;
}

/// The phases of a run, from the console set-up to the exit status.
int RunPhases(const char* settings_path) {
  SetUpConsole();
  switch (LoadSettings(settings_path, settings)) {
    case SettingsOutcome::kMissing:
      AppendErrorLine(kConfigMissing);
      return 1;
    case SettingsOutcome::kNodeInvalid:
      // Written with the settings file closed, ahead of the colour file's line.
      AppendErrorLine(kNodeInvalid);
      break;
    case SettingsOutcome::kRead:
      break;
  }
  if (!LoadColours(settings)) AppendErrorLine(kColoursMissing);
  ResetTally(tally);
  BuildCanvas(settings.SystemName, canvas);
  if (!OpenCallerLog(caller_log, caller_log_buffer, sizeof caller_log_buffer)) {
    // Nothing is shown and the old report stays as it was.
    AppendErrorLine(kCallerLogMissing);
    return 0;
  }
  ReadCallerLog(caller_log, settings, tally);
  // The files read are noted as they are opened; the error log may stand under
  // any letter case. The report replaces none of them.
  NoteRunFiles("callbar.err");
  DrawHourBars(tally, canvas);
  WriteReport(settings, tally, canvas);
  return 0;
}

}  // namespace

CommandLine ReadCommandLine(int argc, char** argv) {
  CommandLine line;
  if (argc < 2) return line;
  const std::string_view first(argv[1]);
  if (first == "--") {
    line.settings_path = argc > 2 ? argv[2] : nullptr;
  } else if (first.empty() || first.front() != '-') {
    line.settings_path = argv[1];
  } else if (first == "--help") {
    line.action = CommandAction::kHelp;
  } else if (first == "--version") {
    line.action = CommandAction::kVersion;
  } else {
    line.action = CommandAction::kUnknownOption;
    line.unknown_option = argv[1];
  }
  return line;
}

int RunCallbar(int argc, char** argv) {
  const CommandLine line = ReadCommandLine(argc, argv);
  switch (line.action) {
    case CommandAction::kHelp: {
      PathText directory;
      FindProgramDir(directory);
      WriteStandardOutput(kUsage);
      WriteStandardOutput(PathView(directory));
      WriteStandardOutput(kUsageEnd);
      return 0;
    }
    case CommandAction::kVersion:
      WriteStandardOutput(kVersion);
      return 0;
    case CommandAction::kUnknownOption:
      // A mistyped command is no problem of the board: nothing goes to its error log.
      ReportUnknownOption(line.unknown_option);
      return 1;
    case CommandAction::kRun:
      break;
  }
  const int status = RunPhases(line.settings_path);
  // After the report, for a sysop who started the run by hand.
  RepeatErrorLines();
  return status;
}
