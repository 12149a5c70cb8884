#include "run/caller_logs.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "calllog/read_caller_log.h"
#include "history/history.h"
#include "platform/console.h"
#include "platform/fatal.h"
#include "platform/standard_streams.h"
#include "util/calendar.h"
#include "util/number_formatting.h"

namespace {

/// Opens the log named `path` on the command line into `file`.
bool OpenNamedLog(const char* path, FileHandle& file) {
  if (NamesStandardStream(path)) return OpenStandardInput(file);
  return OpenForReading(path, file);
}

/// Ends the run with too many open files for the log `path`, saying the limit.
[[noreturn]] void FailForOpenFileLimit(const char* path) {
  static char reason[96];
  ShortText text = MakeText("more caller logs than the open-file limit of ");
  const long limit = OpenFileLimit();
  JoinText(text, limit < 0 || limit > INT32_MAX
                     ? "the host"
                     : TextView(FormatInteger(static_cast<int>(limit), 0)));
  JoinText(text, " lets the run open");
  const std::size_t length = text.length < sizeof reason - 1 ? text.length : sizeof reason - 1;
  std::memcpy(reason, text.chars, length);
  reason[length] = '\0';
  FailIoWithReason(EMFILE, IoOperation::kOpen, path, reason);
}

/// True when the first dated call of a log, read into `log`, lies before `last`,
/// the last counted call of the logs before it; false when either names no day.
bool BeginsBefore(const CallTally& log, const ShortText& last) {
  CivilDay last_day = 0;
  return log.FirstDated && ParseReportDate(TextView(last), last_day) &&
         log.FirstDatedDay < last_day;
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
  AllowOpenFiles();
  for (int i = 0; i < line.log_count; ++i) {
    const char* path = line.logs[i];
    if (!OpenNamedLog(path, logs.files[i])) {
      const bool limited = OpenFailedForLimit();
      for (int opened = 0; opened < i; ++opened) CloseFile(logs.files[opened], logs.paths[opened]);
      // A log the limit keeps closed is no missing log: the run ends, counting nothing.
      if (limited) FailForOpenFileLimit(path);
      return false;
    }
    // A log through a pipe (standard input, a FIFO, <(zcat ...)) takes a third
    // less time when the pipe holds what one read takes.
    WidenPipe(logs.files[i], kMostBufferedText);
    logs.paths[i] = NamesStandardStream(path) ? kStandardInputName : path;
    logs.count = i + 1;
  }
  return true;
}

LogOrder ReadCallerLogs(CallerLogs& logs, TextReader& reader, char* buffer, std::size_t size,
                        const RunSettings& settings, const CallWindow& window, CallTally& tally,
                        CalendarTally* calendar, bool into_history) {
  LogOrder order;
  int last_counting = -1;  // the last log read that counted a call
  for (int i = 0; i < logs.count; ++i) {
    LogStart start;
    if (into_history) start = StartHistoryLog(logs.files[i], logs.paths[i]);
    AttachTextFile(reader, logs.files[i], logs.paths[i], buffer, size);
    logs.files[i] = FileHandle{};  // the reader closes it
    if (into_history) ResumeTextFile(reader, start.offset, start.line_end);
    // After a log that counted a call, the pass takes this log's first call and
    // first dated call for the run's, so that they can be compared; the run's own
    // are put back.
    const CallTally before = tally;
    const bool compared = !before.FirstRecord;
    tally.FirstRecord = true;
    tally.FirstDated = false;
    ReadCallerLog(reader, settings, tally, window, calendar,
                  into_history ? &HistoryKeeper() : nullptr);
    if (into_history) EndHistoryLog(LineEndOf(reader));
    const bool counting = !tally.FirstRecord;
    const int counted_before = last_counting;
    if (counting) last_counting = i;
    if (!compared) continue;
    if (counting && order.later < 0 && BeginsBefore(tally, before.LastDate)) {
      order = LogOrder{i, counted_before};
    }
    tally.FirstRecord = false;
    tally.FirstCaller = before.FirstCaller;
    tally.FirstDate = before.FirstDate;
    tally.FirstDay = before.FirstDay;
    if (before.FirstDated) {
      tally.FirstDated = true;
      tally.FirstDatedDay = before.FirstDatedDay;
    }
  }
  // One progress line over all the logs.
  ConsoleWrite("\r\n");
  return order;
}

void WarnAboutLogOrder(const CallerLogs& logs, const LogOrder& order) {
  if (order.later < 0) return;
  WriteStandardError("callbar: warning: the calls of caller log '");
  WriteShown(logs.paths[order.later]);
  WriteStandardError("' begin before those of '");
  WriteShown(logs.paths[order.earlier]);
  WriteStandardError("', named before it, end; name the caller logs oldest first\n");
}
