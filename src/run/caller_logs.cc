#include "run/caller_logs.h"

#include <cstring>

#include "calllog/read_caller_log.h"
#include "history/history.h"
#include "platform/console.h"

namespace {

// How a failed read of standard input names it.
constexpr char kStandardInputName[] = "standard input";

/// Opens the log named `path` on the command line into `file`.
bool OpenNamedLog(const char* path, FileHandle& file) {
  if (std::strcmp(path, "-") == 0) return OpenStandardInput(file);
  return OpenForReading(path, file);
}

}  // namespace

bool OpenCallerLogs(const CommandLine& line, CallerLogs& logs) {
  logs.count = 0;
  if (line.log_count == 0) {
    // The board's own log, looked for in the current directory, not the program's.
    if (!OpenFixedName("", kCallerLogName, logs.files[0])) return false;
    logs.paths[0] = kCallerLogName;
    logs.count = 1;
    return true;
  }
  AllowOpenFiles(line.log_count);
  for (int i = 0; i < line.log_count; ++i) {
    const char* path = line.logs[i];
    if (!OpenNamedLog(path, logs.files[i])) {
      for (int opened = 0; opened < i; ++opened) CloseFile(logs.files[opened], logs.paths[opened]);
      return false;
    }
    // A log through a pipe (standard input, a FIFO, <(zcat ...)) takes a third
    // less time when the pipe holds what one read takes.
    WidenPipe(logs.files[i], kMostBufferedText);
    logs.paths[i] = std::strcmp(path, "-") == 0 ? kStandardInputName : path;
    logs.count = i + 1;
  }
  return true;
}

void ReadCallerLogs(CallerLogs& logs, TextReader& reader, char* buffer, std::size_t size,
                    const RunSettings& settings, const CallWindow& window, CallTally& tally,
                    bool into_history) {
  for (int i = 0; i < logs.count; ++i) {
    if (!into_history) {
      AttachTextFile(reader, logs.files[i], logs.paths[i], buffer, size);
      logs.files[i] = FileHandle{};  // the reader closes it
      ReadCallerLog(reader, settings, tally, window);
      continue;
    }
    const LogStart start = StartHistoryLog(logs.files[i], logs.paths[i]);
    AttachTextFile(reader, logs.files[i], logs.paths[i], buffer, size);
    logs.files[i] = FileHandle{};
    ResumeTextFile(reader, start.offset, start.line_end);
    ReadCallerLog(reader, settings, tally, window, &HistoryKeeper());
    EndHistoryLog(reader.line_end);
  }
  // One progress line over all the logs.
  ConsoleWrite("\r\n");
}
