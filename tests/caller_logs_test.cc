// Which calls a run counts, as a sysop asks for them: the logs named with --log,
// standard input among them, each read as a text of its own, and a window of
// dates. Each run is held against a run without the options on one CALLERS.LOG
// that holds the same calls, so that the report must come out byte for byte alike.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "run/error_log.h"
#include "support/board.h"
#include "support/board_files.h"
#include "support/expected_stamp.h"
#include "support/run_board.h"

namespace {

const std::string kSettings = SettingsText("Many Logs Board");

// The oldest log: CR LF ends, its last record cut after "Error Correction" by an
// end-of-file mark, behind which a record must not count. Were the logs one text,
// the next log's first header would be taken as that record's fourth line.
constexpr std::string_view kOldest =
    "CALLER # 1\r\n"
    "  ANN from HERE at 09:15 on 01-03-94 2400 Node 1\r\n"
    "  ANSI graphics\r\n"
    "CALLER # 2\r\n"
    "  BOB from THERE at 10:20 on 01-04-94 9600 Node 1\r\n"
    "  Error Correction\r\n"
    "\x1A"
    "CALLER # 98\r\n"
    "  GHOST at 23:00 on 01-04-94 LOCAL Node 1\r\n";
// Unix line ends, a record cut after its detail line.
constexpr std::string_view kMiddle =
    "CALLER # 3\n"
    "  CY from YONDER at 11:30 on 01-05-94 14400 Node 1\n"
    "  ANSI graphics\n"
    "CALLER # 4\n"
    "  DI at 12:40 on 01-06-94 16800 Node 1";
// Carriage returns alone; a line feed is an ordinary character there.
constexpr std::string_view kNewest =
    "CALLER # 5\r"
    "  ED at 13:50 on 01-07-94 1200 Node 1\r"
    "  ANSI\ngraphics\r";
// A log whose first call names no calendar day: its first dated call, a day
// before the oldest log's, is the one its order is judged by.
constexpr std::string_view kUndatedFirst =
    "CALLER # 6\r\n"
    "  FAY at 08:00 on 02-30-94 2400 Node 1\r\n"
    "CALLER # 7\r\n"
    "  GUS at 08:30 on 01-02-94 2400 Node 1\r\n";
// The same calls in one log, each log's records ended by empty lines.
constexpr std::string_view kJoined =
    "CALLER # 1\r\n"
    "  ANN from HERE at 09:15 on 01-03-94 2400 Node 1\r\n"
    "  ANSI graphics\r\n"
    "CALLER # 2\r\n"
    "  BOB from THERE at 10:20 on 01-04-94 9600 Node 1\r\n"
    "  Error Correction\r\n"
    "\r\n\r\n\r\n"
    "CALLER # 3\r\n"
    "  CY from YONDER at 11:30 on 01-05-94 14400 Node 1\r\n"
    "  ANSI graphics\r\n"
    "CALLER # 4\r\n"
    "  DI at 12:40 on 01-06-94 16800 Node 1\r\n"
    "\r\n\r\n\r\n"
    "CALLER # 5\r\n"
    "  ED at 13:50 on 01-07-94 1200 Node 1\r\n"
    "  ANSI graphics\r\n";

/// A board with its settings and the three logs in its work directory.
void SetUpBoard(const Board& board) {
  board.WriteProgramFile("CALLBAR.CFG", kSettings);
  board.WriteProgramFile("CALLBAR.COL", kPlainColours);
  board.WriteWorkFile("oldest.log", kOldest);
  board.WriteWorkFile("middle.log", kMiddle);
  board.WriteWorkFile("newest.log", kNewest);
  board.WriteWorkFile("undated.log", kUndatedFirst);
}

/// The report and the screen of a run without options on `log` as CALLERS.LOG.
struct Reference {
  std::string report;
  std::string screen;
};
Reference ReferenceRun(std::string_view log) {
  Board board;
  SetUpBoard(board);
  board.WriteWorkFile("CALLERS.LOG", log);
  const RunResult run = RunBoard(board, {});
  EXPECT_EQ(run.status, 0);
  return {board.ReadWorkFile("CALLBAR.RPT"), run.screen};
}

TEST(CallerLogsTest, SeveralLogsAreReadEachAsATextOfItsOwn) {
  const Reference joined = ReferenceRun(kJoined);
  EXPECT_NE(joined.report.find("Number of Calls:    5"), std::string::npos) << joined.report;
  EXPECT_NE(joined.report.find("ANSI Graphics Selected By:       3"), std::string::npos);
  Board board;
  SetUpBoard(board);
  const RunResult run = RunBoard(
      board, {.arguments = {"--log=oldest.log", "--log", "middle.log", "--log=newest.log"}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error, "");
  EXPECT_FALSE(board.WorkFileExists("callbar.err"));
  EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), joined.report);
  // One progress line over all three logs, as over the one.
  EXPECT_EQ(run.screen, joined.screen);
}

TEST(CallerLogsTest, TheBoardsOwnLogNamedIsReadAsWithoutTheOption) {
  const Reference plain = ReferenceRun(kJoined);
  Board board;
  SetUpBoard(board);
  board.WriteWorkFile("CALLERS.LOG", kJoined);
  const RunResult run = RunBoard(board, {.arguments = {"--log=CALLERS.LOG"}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), plain.report);
  EXPECT_EQ(run.screen, plain.screen);
}

struct InputCase {
  const char* name;
  std::string script;     // run by the shell, the program as $0
  std::string_view same;  // the one log that gives the same report
};

TEST(CallerLogsTest, StandardInputIsALogLikeAnyOther) {
  const InputCase cases[] = {
      {"a pipe between files", "cat middle.log | \"$0\" --log=oldest.log --log=- --log=newest.log",
       kJoined},
      {"a file", "\"$0\" --log=oldest.log --log=- --log=newest.log < middle.log", kJoined},
      {"a named pipe, not standard input",
       "mkfifo pipe && { cat middle.log > pipe & } && "
       "\"$0\" --log=oldest.log --log=pipe --log=newest.log",
       kJoined},
      // Through one pipe the logs are one text, which ends at the first mark.
      {"three logs through one pipe", "cat oldest.log middle.log newest.log | \"$0\" --log=-",
       kOldest},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Reference same = ReferenceRun(c.same);
    Board board;
    SetUpBoard(board);
    const RunResult run = RunFromShell(board, c.script);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.standard_error, "");
    EXPECT_FALSE(board.WorkFileExists("callbar.err"));
    EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), same.report);
    EXPECT_EQ(run.screen, same.screen);
  }
}

struct MissingCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string script;  // instead of the arguments, when not empty
  const char* tried;   // the log named on standard error: a work file, or "" for standard input
  const char* reason;
  int status;  // the exit status its reason gives
};

// A log named with --log that cannot be opened is the board's log missing: the
// error log's line, no report (an old one stays), nothing of the other logs
// counted or shown, and the status of its reason, for the script that named it. Standard error,
// terminal or not, names the log and says why.
TEST(CallerLogsTest, ALogThatCannotBeOpenedLeavesNothingCounted) {
  const MissingCase cases[] = {
      {"a missing second log",
       {"--log=oldest.log", "--log=missing.log", "--log=newest.log"},
       "",
       "missing.log",
       "No such file or directory",
       2},
      {"a directory", {"--log=oldest.log", "--log=."}, "", ".", "Is a directory", 5},
      {"standard input a directory",
       {},
       "\"$0\" --log=oldest.log --log=- < .",
       "",
       "Is a directory",
       5},
  };
  for (const MissingCase& c : cases) {
    for (bool terminal : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (terminal ? ", standard error a terminal" : ""));
      Board board;
      SetUpBoard(board);
      board.WriteWorkFile("CALLBAR.RPT", "old report\r\n");
      const RunOptions options = {.arguments = c.arguments, .standard_error_on_terminal = terminal};
      const RunResult run =
          c.script.empty() ? RunBoard(board, options) : RunFromShell(board, c.script, options);
      EXPECT_EQ(run.status, c.status);
      EXPECT_EQ(run.standard_output, "");
      EXPECT_EQ(board.ReadWorkFile("callbar.err"), ErrorLine(kCallerLogMissing));
      EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), "old report\r\n");
      const std::string tried = *c.tried == '\0' ? "standard input" : board.WorkPath(c.tried);
      const std::string shown = "callbar: " + std::string(kCallerLogMissing) + ExpectedStamp() +
                                " (" + tried + ": " + c.reason + ")\n";
      EXPECT_EQ(terminal ? run.screen : run.standard_error, shown);
    }
  }
}

TEST(CallerLogsTest, ALogTheRunMayNotReadCountsAsMissing) {
  Board board;
  SetUpBoard(board);
  ASSERT_EQ(chmod(board.WorkPath("newest.log").c_str(), 0600), 0);
  const RunResult run =
      RunBoard(board, {.arguments = {"--log=oldest.log", "--log=newest.log"}, .uid = kNobody});
  EXPECT_EQ(run.status, 5);
  // Built by appending: g++ 12 at -O3 takes "(" + a string for an overlapping copy.
  std::string reason = "(";
  reason += board.WorkPath("newest.log");
  reason += ": Permission denied)\n";
  EXPECT_NE(run.standard_error.find(reason), std::string::npos) << run.standard_error;
  EXPECT_EQ(board.ReadWorkFile("callbar.err"), ErrorLine(kCallerLogMissing));
  EXPECT_FALSE(board.WorkFileExists("CALLBAR.RPT"));
}

// However many logs a run reads, the report overwrites none of them.
TEST(CallerLogsTest, TheReportOverwritesNoneOfManyLogs) {
  Board board;
  SetUpBoard(board);
  board.WriteProgramFile("CALLBAR.CFG", SettingsText("Many Logs Board", "0", "oldest.log"));
  std::vector<std::string> arguments = {"--log=oldest.log"};
  for (int i = 0; i < 20; ++i) {
    const std::string name = "rotated." + std::to_string(i);
    board.WriteWorkFile(name, kMiddle);
    arguments.push_back("--log=" + name);
  }
  const RunResult run = RunBoard(board, {.arguments = arguments});
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(board.ReadWorkFile("oldest.log"), kOldest);
}

// All the logs are open at once before any is read: the host's limit on open
// files bounds how many one run takes, not what the run keeps of the files read.
TEST(CallerLogsTest, ManyLogsAreReadUnderALowLimitOfOpenFiles) {
  Board board;
  SetUpBoard(board);
  std::string logs;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "rotated." + std::to_string(i);
    board.WriteWorkFile(name, kMiddle);
    logs += " --log=" + name;
  }
  const RunResult plain = RunFromShell(board, "exec \"$0\"" + logs);
  ASSERT_EQ(plain.status, 0);
  const std::string report = board.ReadWorkFile("CALLBAR.RPT");
  const RunResult limited = RunFromShell(board, "ulimit -n 64 && exec \"$0\"" + logs);
  EXPECT_EQ(limited.status, 0);
  EXPECT_EQ(limited.standard_error, plain.standard_error);
  EXPECT_FALSE(board.WorkFileExists("callbar.err"));
  EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), report);
}

// Where the host's hard limit is still too few for the logs named, the run ends
// as too many open files and says the limit; a soft limit is raised first.
TEST(CallerLogsTest, TooManyLogsForTheOpenFileLimitEndTheRun) {
  struct LimitCase {
    const char* limit;
    int status;
  };
  for (const LimitCase& c : {LimitCase{"ulimit -Sn 24", 0}, LimitCase{"ulimit -n 24", 4}}) {
    SCOPED_TRACE(c.limit);
    Board board;
    SetUpBoard(board);
    board.WriteWorkFile("CALLBAR.RPT", "old report\r\n");
    std::string logs;
    for (int i = 0; i < 40; ++i) logs += " --log=oldest.log";
    const RunResult run = RunFromShell(board, std::string(c.limit) + " && exec \"$0\"" + logs);
    EXPECT_EQ(run.status, c.status);
    EXPECT_FALSE(board.WorkFileExists("callbar.err"));
    if (c.status == 0) continue;
    EXPECT_EQ(run.standard_output,
              "callbar: fatal error 4 (too many open files) opening oldest.log: more caller logs "
              "than the open-file limit of 24 lets the run open\r\n");
    EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), "old report\r\n");
  }
}

// Logs named newest first are read as named, with a warning to name them oldest
// first: a log whose first dated call lies before the last counted call of the
// logs before it.
TEST(CallerLogsTest, LogsNamedNewestFirstAreWarnedAbout) {
  struct OrderCase {
    std::vector<std::string> arguments;
    const char* warned;  // the log warned about and the one before it, or null
  };
  const OrderCase cases[] = {
      {{"--log=oldest.log", "--log=middle.log", "--log=newest.log"}, nullptr},
      {{"--log=newest.log", "--log=middle.log", "--log=oldest.log"},
       "'middle.log' begin before "
       "those of 'newest.log'"},
      {{"--log=oldest.log", "--log=newest.log", "--log=middle.log"},
       "'middle.log' begin before "
       "those of 'newest.log'"},
      {{"--log=middle.log", "--log=middle.log"}, "'middle.log' begin before those of 'middle.log'"},
      {{"--log=oldest.log", "--log=undated.log"},
       "'undated.log' begin before those of 'oldest.log'"},
      // Outside the window the old log counts nothing, so nothing is out of order;
      // the log warned about is compared with the last log that counted a call.
      {{"--since=1994-01-05", "--log=newest.log", "--log=oldest.log"}, nullptr},
      {{"--since=1994-01-05", "--log=newest.log", "--log=oldest.log", "--log=middle.log"},
       "'middle.log' begin before those of 'newest.log'"},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    Board board;
    SetUpBoard(board);
    const RunResult run = RunBoard(board, {.arguments = c.arguments});
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(board.WorkFileExists("callbar.err"));
    if (c.warned == nullptr) {
      EXPECT_EQ(run.standard_error, "");
    } else {
      EXPECT_EQ(run.standard_error, std::string("callbar: warning: the calls of caller log ") +
                                        c.warned +
                                        ", named before it, end; name the caller logs oldest "
                                        "first\n");
    }
  }
  // The counts are those of the logs as named: the report holds the first and the
  // last call read, as without the warning.
  Board board;
  SetUpBoard(board);
  RunBoard(board, {.arguments = {"--log=newest.log", "--log=oldest.log"}});
  const std::string report = board.ReadWorkFile("CALLBAR.RPT");
  EXPECT_NE(report.find("01-07-1994"), std::string::npos) << report;
  EXPECT_NE(report.find("01-04-1994"), std::string::npos) << report;
}

/// The date `days_ago` days before today, by the local clock, as MM-DD-YY.
std::string LogDate(int days_ago) {
  time_t now = time(nullptr) - static_cast<time_t>(days_ago) * 86400;
  tm local = {};
  localtime_r(&now, &local);
  char text[40];
  std::snprintf(text, sizeof text, "%02d-%02d-%02d", local.tm_mon + 1, local.tm_mday,
                local.tm_year % 100);
  return text;
}

/// A record of caller `caller` on `date` (MM-DD-YY).
std::string Record(int caller, std::string_view date) {
  return "CALLER # " + std::to_string(caller) + "\r\n  SOMEONE at 10:00 on " + std::string(date) +
         " 2400 Node 1\r\n  ANSI\r\n";
}

struct WindowRunCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string log;
  std::string cut;  // the log without the records outside the window
};

// A window gives the report of the log cut to the window.
TEST(CallerLogsTest, AWindowGivesTheReportOfTheLogCutToIt) {
  // Around midnight the day of the run may differ from the test's.
  const std::string today = LogDate(0), yesterday = LogDate(1), before = LogDate(2);
  const WindowRunCase cases[] = {
      {"since and until",
       {"--since=1994-01-04", "--until=1994-01-05"},
       Record(1, "01-03-94") + Record(2, "01-04-94") + Record(3, "01-05-94") +
           Record(4, "01-06-94"),
       Record(2, "01-04-94") + Record(3, "01-05-94")},
      {"every call inside",
       {"--since=1969-01-01"},
       Record(1, "01-03-94") + Record(2, "12-31-68"),
       Record(1, "01-03-94") + Record(2, "12-31-68")},
      {"no call inside", {"--until=1969-12-31"}, Record(1, "01-03-94"), ""},
      {"the last two days",
       {"--days=2"},
       Record(1, before) + Record(2, yesterday) + Record(3, today),
       Record(2, yesterday) + Record(3, today)},
  };
  for (const WindowRunCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Reference cut = ReferenceRun(c.cut);
    Board board;
    SetUpBoard(board);
    board.WriteWorkFile("CALLERS.LOG", c.log);
    const RunResult run = RunBoard(board, {.arguments = c.arguments});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), cut.report);
  }
}

}  // namespace
