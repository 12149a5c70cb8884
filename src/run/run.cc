// The run: every phase once, in order, from the console set-up to the exit.
#include "run/run.h"

#include <cstddef>
#include <string_view>

#include "calllog/calendar_tally.h"
#include "calllog/call_tally.h"
#include "calllog/call_window.h"
#include "calllog/report_facts.h"
#include "history/history.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/line_reader.h"
#include "platform/memory_pages.h"
#include "platform/open_failure.h"
#include "platform/process.h"
#include "platform/standard_streams.h"
#include "report/canvas.h"
#include "report/hour_bars.h"
#include "report/statistics_block.h"
#include "report/write_report.h"
#include "run/caller_logs.h"
#include "run/command_line.h"
#include "run/error_log.h"
#include "run/history_outputs.h"
#include "run/run_files.h"
#include "run/standard_stream_check.h"
#include "run/write_outputs.h"
#include "settings/load_colours.h"
#include "settings/load_settings.h"
#include "settings/run_settings.h"
#include "settings/settings_dir.h"
#include "util/calendar.h"

namespace {

// The read buffer of the caller log, the only input of any size.
constexpr std::size_t kCallerLogBufferSize = 256 * 1024;

// The program-wide records live for the whole run, in static storage.
RunSettings settings;
CallTally tally;
CalendarTally calendar;  // gathered only for the outputs that show it
ReportFacts facts;
Canvas canvas;
StatisticsBlock block;
TextReader caller_log;
CallerLogs caller_logs;
CallWindow call_window;
CommandLine command_line;
LogOrder log_order;
char caller_log_buffer[kCallerLogBufferSize + kReadBehind + kReadAhead];

// --version's answer, for a Unix shell: its line ends in LF.
constexpr std::string_view kVersion = "callbar " CALLBAR_VERSION "\n";

/// The log of the command line that is a terminal, standard input or one named
/// by its path, or null when none is.
const char* TerminalLog(const CommandLine& line) {
  for (int i = 0; i < line.log_count; ++i) {
    const char* path = line.logs[i];
    if (NamesStandardStream(path) ? StandardInputIsTerminal() : PathIsTerminal(path)) return path;
  }
  return nullptr;
}

/// The answer to a log that is a terminal, `path` as the command line names it.
void RefuseTerminalLog(const char* path) {
  WriteStandardError("callbar: option '--log=");
  WriteShown(path);
  WriteStandardError("': ");
  if (NamesStandardStream(path)) {
    WriteStandardError(kStandardInputName);
  } else {
    WriteShown(path);
  }
  WriteStandardError(
      " is a terminal; pipe a caller log in or redirect one (--log=- < CALLERS.LOG)\n");
}

/// The day of the run, asked for only when --days or an output needs it, once, so
/// that a run past midnight counts and names one window.
CivilDay DayOfRun(const CommandLine& line) {
  if (line.days == 0 && !AsksForOutputs(line)) return 0;
  const CalendarDate today = TodayDate();
  return CivilDayOf(today.year, today.month, today.day);
}

/// Notes the files the run reads before any line goes to the error log, which
/// must never be one of them, whether the run has opened it yet or not.
void NoteFilesToRead(const CommandLine& line, const RunSettings& settings) {
  if (line.settings_path != nullptr) {
    NoteFileToRead("", line.settings_path, true);
  } else {
    NoteFileToRead(PathView(settings.ProgramDir), kSettingsName, false);
  }
  NoteFileToRead(PathView(settings.ProgramDir), kColoursName, false);
  // The history is no file any output or the error log may take.
  if (line.history_path != nullptr) NoteFileToRead("", line.history_path, true);
  if (line.log_count == 0) NoteFileToRead("", kCallerLogName, false);
  for (int i = 0; i < line.log_count; ++i) {
    if (NamesStandardStream(line.logs[i])) {
      NoteStandardInputToRead();
    } else {
      NoteFileToRead("", line.logs[i], true);
    }
  }
}

/// The settings' node line, or --node's in its place: "all" stands for every node.
SettingsOutcome ChooseNode(const CommandLine& line, SettingsOutcome outcome) {
  if (line.node == nullptr || outcome == SettingsOutcome::kMissing) return outcome;
  const std::string_view node = std::string_view(line.node) == "all" ? "0" : line.node;
  return TakeNodeLine(node, settings) ? SettingsOutcome::kRead : SettingsOutcome::kNodeInvalid;
}

/// The report file of the run, as WriteReport takes it: --report's path ("" for
/// "-", standard output), none with --no-report, else the settings' path, cut
/// into `settings_path`.
const char* ReportPathOf(const CommandLine& line, char (&settings_path)[kLongestReportPath + 1]) {
  if (line.no_report) return nullptr;
  if (line.report_path == nullptr) {
    CutReportPath(settings, settings_path);
    return settings_path;
  }
  return NamesStandardStream(line.report_path) ? "" : line.report_path;
}

/// The phases of a run, from the console set-up to the exit status.
int RunPhases(const CommandLine& line) {
  GuardRunFiles();
  SetUpConsole(line.quiet);
  const SettingsOutcome outcome = ChooseNode(line, LoadSettings(line.settings_path, settings));
  NoteFilesToRead(line, settings);
  char settings_report_path[kLongestReportPath + 1];
  const char* report_path =
      outcome == SettingsOutcome::kMissing ? nullptr : ReportPathOf(line, settings_report_path);
  // The error log as it stands now: standard output or error may already be it.
  NoteRunFiles(kErrorLogName);
  CheckStandardStreams(report_path);
  switch (outcome) {
    case SettingsOutcome::kMissing:
      AppendErrorLine(kConfigMissing, LastOpenFailure());
      return 1;
    case SettingsOutcome::kNodeInvalid:
      // Written with the settings file closed, ahead of the colour file's line.
      AppendErrorLine(kNodeInvalid,
                      DescribeNodeLine(settings, line.node != nullptr ? "--node" : "node line"));
      break;
    case SettingsOutcome::kRead:
      break;
  }
  if (!LoadColours(settings)) AppendErrorLine(kColoursMissing, LastOpenFailure());
  ResetTally(tally);
  BuildCanvas(settings.SystemName, canvas);
  if (!OpenCallerLogs(line, caller_logs)) {
    // Nothing is shown and the old report stays as it was.
    AppendErrorLine(kCallerLogMissing, LastOpenFailure());
    // The board's own log missing is the board's affair; a log the command line
    // names is one a script counts on: its reason gives the status.
    if (line.log_count == 0) return 0;
    return ExitCodeForError(LastOpenErrorNumber(), IoOperation::kOpen);
  }
  // Without a window, every call counts as before, and no date is looked at.
  const CivilDay today = DayOfRun(line);
  const DateWindow dates = WindowOf(line, today);
  const bool with_history = line.history_path != nullptr;
  if (dates.limited && !with_history) MakeCallWindow(dates, call_window);
  if (with_history) {
    // The history takes every call; the window chooses among them afterwards.
    const HistoryStatus opened = OpenHistory(line.history_path, settings, kHistoryWaitMs);
    if (opened.outcome != HistoryOutcome::kDone) {
      return ReportHistoryProblem(line.history_path, opened);
    }
  }
  const bool gathers_calendar = ShowsCalendar(line);
  if (gathers_calendar) {
    StartCalendarTally(calendar, dates, today, settings.AllNodes, settings.NodeNumber);
  }
  // With a history the calendar is counted from all the calls it holds, after the pass.
  log_order = ReadCallerLogs(caller_logs, caller_log, caller_log_buffer, sizeof caller_log_buffer,
                             settings, call_window, tally,
                             gathers_calendar && !with_history ? &calendar : nullptr, with_history);
  if (with_history) {
    HistoryStatus status = CommitHistory();
    if (status.outcome == HistoryOutcome::kDone) {
      status = TallyHistory(dates, settings.AllNodes, tally);
    }
    if (status.outcome == HistoryOutcome::kDone && gathers_calendar) {
      status = CountCalendarOfHistory(dates, calendar);
    }
    if (status.outcome != HistoryOutcome::kDone) {
      CloseHistory();
      return ReportHistoryProblem(line.history_path, status);
    }
  }
  if (gathers_calendar) {
    // The outputs that show the calendar are composed whole: the read buffer,
    // used up, does not stay resident beside them.
    GiveBackPages(caller_log_buffer, sizeof caller_log_buffer);
    FinishCalendarTally(calendar);
  }
  // The files read are noted as they are opened; the error log may stand under
  // any letter case. The report replaces none of them.
  NoteRunFiles(kErrorLogName);
  // Before anything is written, so that a path that would overwrite a file of
  // the run leaves every file as it was.
  CheckOutputPaths(line, report_path);
  // What the report and the outputs show, worked out once.
  MakeReportFacts(tally, settings.AllNodes, facts);
  DrawHourBars(facts, canvas);
  FormatStatisticsBlock(facts, block);
  WriteReport(canvas, block, report_path);
  WriteOutputs(line, dates, today, settings, facts, calendar, canvas, block);
  if (line.metrics_path != nullptr) {
    const HistoryStatus status = WriteMetrics(line.metrics_path, SecondsNow());
    if (status.outcome != HistoryOutcome::kDone) {
      CloseHistory();
      return ReportMetricsProblem(line.history_path, status);
    }
  }
  CloseHistory();
  return 0;
}

}  // namespace

int RunCallbar(int argc, char** argv) {
  ReadCommandLine(argc, argv, command_line);
  switch (command_line.action) {
    case CommandAction::kHelp: {
      PathText directory;
      FindSettingsDir(directory);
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
  if (const char* terminal = TerminalLog(command_line)) {
    // The run reads no keyboard: a caller log comes through a pipe or a file.
    RefuseTerminalLog(terminal);
    return 1;
  }
  // A run that fails after logging a problem still shows the problem.
  SetBeforeFatalReport(RepeatErrorLines);
  const int status = RunPhases(command_line);
  // After the report: for a sysop at the terminal, and for cron's mail.
  RepeatErrorLines();
  WarnAboutLogOrder(caller_logs, log_order);
  return status;
}
