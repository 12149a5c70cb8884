// The run: every phase once, in order, from the console set-up to the exit.
#include "run/run.h"

#include <cstddef>
#include <string_view>

#include "calllog/call_tally.h"
#include "calllog/read_caller_log.h"
#include "platform/console.h"
#include "platform/files.h"
#include "report/canvas.h"
#include "report/write_report.h"
#include "run/error_log.h"
#include "settings/load_colours.h"
#include "settings/load_settings.h"
#include "settings/run_settings.h"

namespace {

// The read buffer of the caller log, the only input of any size.
constexpr std::size_t kCallerLogBufferSize = 64 * 1024;

// The program-wide records live for the whole run, in static storage.
RunSettings settings;
CallTally tally;
Canvas canvas;
TextReader caller_log;
char caller_log_buffer[kCallerLogBufferSize];

// What --help shows. These two answers are for a Unix shell, so their lines end in LF.
constexpr std::string_view kUsage =
    "Usage: callbar [SETTINGS-FILE]\n"
    "       callbar --help | --version\n"
    "\n"
    "Counts the calls in CALLERS.LOG in the current directory, shows a 24-hour bar\n"
    "graph of them on the terminal and writes it to the report file named in the\n"
    "settings. Problems are recorded in callbar.err in the current directory.\n"
    "\n"
    "  SETTINGS-FILE  the settings file; without it, CALLBAR.CFG beside the program.\n"
    "                 The colour file CALLBAR.COL is always read from beside the program.\n"
    "  --help         show this text and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "Exit status: 0 after a run, also when CALLERS.LOG is missing; 1 when the settings\n"
    "file is missing; 255 after Ctrl-C; otherwise the code of a failed read or write\n"
    "(2, 3, 4, 5, 100, 101), reported on one line on standard output. See callbar(1).\n";

constexpr std::string_view kVersion = "callbar " CALLBAR_VERSION "\n";

}  // namespace

bool OpenCallerLog(TextReader& reader, char* buffer, std::size_t capacity) {
  // The caller log lives in the current directory, not in the program's.
  FileHandle file;
  if (!OpenFixedName("", "CALLERS.LOG", file)) return false;
  AttachTextFile(reader, file, "CALLERS.LOG", buffer, capacity);
  return true;
}

int RunCallbar(int argc, char** argv) {
  // Only these two exact words are options; any other first argument names the settings file.
  if (argc > 1 && std::string_view(argv[1]) == "--help") {
    WriteStandardOutput(kUsage);
    return 0;
  }
  if (argc > 1 && std::string_view(argv[1]) == "--version") {
    WriteStandardOutput(kVersion);
    return 0;
  }
  SetUpConsole();
  // Only the first argument is used: the settings file, taken as given.
  switch (LoadSettings(argc > 1 ? argv[1] : nullptr, settings)) {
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
  WriteReport(settings, tally, canvas);
  return 0;
}
