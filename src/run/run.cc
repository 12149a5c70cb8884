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
#include "run/command_line.h"
#include "run/error_log.h"
#include "run/write_outputs.h"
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
CommandLine command_line;
char caller_log_buffer[kCallerLogBufferSize + kReadBehind + kReadAhead];

// --version's answer, for a Unix shell: its line ends in LF.
constexpr std::string_view kVersion = "callbar " CALLBAR_VERSION "\n";

/// Opens CALLERS.LOG in the current directory, not in the program's, for the
/// caller-log pass.
bool OpenCallerLog(TextReader& reader, char* buffer, std::size_t capacity) {
  FileHandle file;
  if (!OpenFixedName("", "CALLERS.LOG", file)) return false;
  AttachTextFile(reader, file, "CALLERS.LOG", buffer, capacity);
  return true;
}

/// The phases of a run, from the console set-up to the exit status.
int RunPhases(const CommandLine& line) {
  SetUpConsole();
  switch (LoadSettings(line.settings_path, settings)) {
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
  // Before anything is written, so that a path that would overwrite a file of
  // the run leaves every file as it was.
  CheckOutputPaths(line, settings);
  DrawHourBars(tally, canvas);
  WriteReport(settings, tally, canvas);
  WriteOutputs(line, settings, tally, canvas);
  return 0;
}

}  // namespace

int RunCallbar(int argc, char** argv) {
  ReadCommandLine(argc, argv, command_line);
  switch (command_line.action) {
    case CommandAction::kHelp: {
      PathText directory;
      FindProgramDir(directory);
      WriteHelp(PathView(directory));
      return 0;
    }
    case CommandAction::kVersion:
      WriteStandardOutput(kVersion);
      return 0;
    case CommandAction::kUnknownOption:
    case CommandAction::kUsageError:
      // A mistyped command is no problem of the board: nothing goes to its error log.
      ReportCommandLineProblem(command_line);
      return 1;
    case CommandAction::kRun:
      break;
  }
  WarnAboutExtraArguments(command_line, argv);
  const int status = RunPhases(command_line);
  // After the report, for a sysop who started the run by hand.
  RepeatErrorLines();
  return status;
}
