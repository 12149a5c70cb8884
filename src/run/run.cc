// The run: every phase once, in order, from the console set-up to the exit.
#include "run/run.h"

#include <cstddef>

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

}  // namespace

bool OpenCallerLog(TextReader& reader, char* buffer, std::size_t capacity) {
  // The caller log lives in the current directory, not in the program's.
  FileHandle file;
  if (!OpenFixedName("", "CALLERS.LOG", file)) return false;
  AttachTextFile(reader, file, "CALLERS.LOG", buffer, capacity);
  return true;
}

int RunCallbar(int argc, char** argv) {
  SetUpConsole();
  LoadSettings(argc, argv, settings);  // a missing settings file ends the run with 1
  LoadColours(settings);
  ResetTally(tally);
  BuildCanvas(settings.SystemName, canvas);
  if (!OpenCallerLog(caller_log, caller_log_buffer, sizeof caller_log_buffer)) {
    // Nothing is shown and the old report stays as it was.
    AppendErrorLine(kCallerLogMissing);
    return 0;
  }
  ReadCallerLog(caller_log, settings, tally);
  WriteReport(settings, tally, canvas);
  return 0;
}
