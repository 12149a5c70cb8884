// Every file call of a run made to fail in turn, with each error that matters.
//
// A normal run of a board is traced by the fault injector (tests/fault_injection/),
// which lists every open, read, write, fsync, close, rename and truncate the program
// makes. Then the board is set up afresh for each call N of that list and each error,
// and the run is repeated with call N failing. Each time:
//   - the exit status is the code the failure maps to, or the status of the expected
//     problem when the call was one of the opens the run tests itself;
//   - a fatal end reports its code in one line on standard output;
//   - the report file is the old one, byte for byte, or the whole new one;
//   - the error log keeps its old lines, and every new line is whole;
//   - no temporary file is left beside the report;
//   - each line a run that was not ended by the failure added to the error log is
//     repeated on standard error;
//   - an interrupted call (EINTR) is retried: the run ends exactly as the normal one.
// Three boards have a report that cannot be replaced (the run's user may write the
// report but not its directory), so that it is rewritten in place: there too a
// failure leaves the old report byte for byte, a shorter one, a longer one and one
// of 20,000 bytes, far more than a report.
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "run/error_log.h"
#include "support/board.h"
#include "support/board_files.h"
#include "support/expected_stamp.h"
#include "support/injector.h"
#include "support/run_board.h"

namespace {

constexpr std::string_view kReportName = "CALLBAR.RPT";

constexpr char kCallerLog[] =
    "Log opened\r\n"
    "CALLER # 17\r\n"
    "  JOHN DOE from SOMEWHERE at 14:22 on 03-07-94 2400 Node 1\r\n"
    "  Error Correction\r\n"
    "  ANSI graphics\r\n"
    "CALLER # 18\r\n"
    "  MARY ROE from ELSEWHERE at 09:05 on 03-09-94 14400 Node 2\r\n"
    "\r\n"
    "CALLER # 19\r\n"
    "  SYSOP from LOCAL at 23:59 on 03-09-94 LOCAL Node 1\r\n"
    "  ANSI graphics\r\n";

/// One board the matrix is walked on.
struct Scenario {
  const char* name;
  std::string_view node;  // the node line of the board's settings
  bool has_colours;
  std::string_view old_error_log;  // "" for none
  bool has_old_report;
  std::string_view old_report = kOldReport;
  bool in_place = false;  // run as uid 65534 in a work directory it may not write
};

// An old report longer than the new one, which a rewrite in place must cut.
const std::string kLongOldReport = "\x02\r\n" + std::string(3000, 'y') + "\r\n";

// An old report far larger than a report, as a report path that names some other
// file has: every byte of it must come back after a failure.
const std::string kLargeOldReport = "\x02\r\n" + std::string(19995, 'z') + "\r\n";

// The old error log ends in an end-of-file mark, so that appending removes it.
const std::string kOldLog = std::string(kColoursMissing) + std::string(kPastStamp) + "\r\n\x1A";

// Names the board in test names instead of dumping its bytes.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

const Scenario kScenarios[] = {
    {"EveryFilePresent", "0", true, kOldLog, true},
    {"ColoursMissingNodeInvalid", "X1", false, kOldLog, true},
    {"FreshBoard", "1", false, "", false},
    {"InPlaceOverAShorterReport", "0", true, kOldLog, true, kOldReport, true},
    {"InPlaceOverALongerReport", "X1", false, kOldLog, true, kLongOldReport, true},
    {"InPlaceOverA20000ByteFile", "0", true, kOldLog, true, kLargeOldReport, true},
};

/// One call of the injector's trace.
struct TracedCall {
  std::string kind;
  std::string file;
  std::string detail;
};

std::vector<TracedCall> ParseTrace(const std::string& text) {
  std::vector<TracedCall> calls;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
      std::size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    if (fields.size() == 4) calls.push_back({fields[1], fields[2], fields[3]});
  }
  return calls;
}

/// The file a call was made on, by its part in the run.
std::string RoleOf(const std::string& file) {
  const std::string base = file.substr(file.rfind('/') + 1);
  if (file == "/dev/tty" || base == "CALLBAR.CFG" || base == "CALLBAR.COL" ||
      base == "callbar.err" || base == "CALLERS.LOG" || base == kReportName || file == ".") {
    return file == "/dev/tty" ? "tty" : base;
  }
  if (base.starts_with(kTemporaryReportPrefix)) return "temporary";
  return file;
}

/// What failing a call leads to.
enum class Effect {
  kHarmless,           // the run ends normally (the screen may miss a part)
  kNoScreen,           // the run ends normally without a terminal
  kSettingsMissing,    // the settings file counts as missing: status 1
  kColoursMissing,     // the colour file counts as missing: the run goes on
  kCallerLogMissing,   // the caller log counts as missing: status 0, no report
  kAppendFallback,     // access denied: opened again for writing only; else fatal
  kTemporaryFallback,  // no temporary file: the existing report is written in place
  kFatalOpen,
  kFatalRead,
  kFatalCreate,
  kFatalWrite,
  kFatalClose,
  kFatalRename,
  kFatalCloseRewritten,  // the report rewritten in place and flushed: the new one stays
  kFatalFlushRenamed,    // the directory not flushed after the rename: the new one stays
  kStandardErrorLost,    // the run ends normally; a line of standard error may be missing
};

struct Rule {
  const char* kind;
  const char* role;
  const char* detail;  // "" matches any
  Effect effect;
};

// Every call a run may make, and what its failure must lead to.
constexpr Rule kRules[] = {
    {"open", "tty", "", Effect::kNoScreen},
    {"write", "tty", "", Effect::kHarmless},
    {"write", "<stderr>", "", Effect::kStandardErrorLost},
    {"open", "CALLBAR.CFG", "", Effect::kSettingsMissing},
    {"read", "CALLBAR.CFG", "", Effect::kFatalRead},
    {"close", "CALLBAR.CFG", "", Effect::kFatalClose},
    {"open", "CALLBAR.COL", "", Effect::kColoursMissing},
    {"read", "CALLBAR.COL", "", Effect::kFatalRead},
    {"close", "CALLBAR.COL", "", Effect::kFatalClose},
    {"open", "callbar.err", "rw+append", Effect::kAppendFallback},
    {"open", "callbar.err", "rw+create+excl+append", Effect::kFatalCreate},
    {"read", "callbar.err", "", Effect::kFatalRead},
    {"truncate", "callbar.err", "", Effect::kFatalWrite},
    {"write", "callbar.err", "", Effect::kFatalWrite},
    {"close", "callbar.err", "", Effect::kFatalClose},
    {"open", "CALLERS.LOG", "", Effect::kCallerLogMissing},
    {"read", "CALLERS.LOG", "", Effect::kFatalRead},
    {"close", "CALLERS.LOG", "", Effect::kFatalClose},
    {"open", "CALLBAR.RPT", "w", Effect::kFatalCreate},
    {"close", "CALLBAR.RPT", "written", Effect::kFatalCloseRewritten},
    {"close", "CALLBAR.RPT", "", Effect::kHarmless},  // the probe of the old report
    // The rewrite in place: opened, the old bytes read, the new ones written over
    // them, flushed, and the file cut to the new length.
    {"open", "CALLBAR.RPT", "rw", Effect::kFatalCreate},
    {"read", "CALLBAR.RPT", "", Effect::kFatalRead},
    {"write", "CALLBAR.RPT", "", Effect::kFatalWrite},
    {"fsync", "CALLBAR.RPT", "", Effect::kFatalWrite},
    {"truncate", "CALLBAR.RPT", "", Effect::kFatalWrite},
    {"open", "temporary", "", Effect::kTemporaryFallback},
    {"write", "temporary", "", Effect::kFatalWrite},
    {"fsync", "temporary", "", Effect::kFatalWrite},
    {"close", "temporary", "", Effect::kFatalClose},
    {"rename", "CALLBAR.RPT", "", Effect::kFatalRename},
    {"open", ".", "", Effect::kHarmless},  // the directory, flushed after the rename
    {"fsync", ".", "", Effect::kFatalFlushRenamed},
    {"close", ".", "", Effect::kHarmless},
};

std::optional<Effect> EffectOf(const TracedCall& call) {
  const std::string role = RoleOf(call.file);
  for (const Rule& rule : kRules) {
    if (call.kind == rule.kind && role == rule.role &&
        (*rule.detail == '\0' || call.detail == rule.detail)) {
      return rule.effect;
    }
  }
  return std::nullopt;
}

/// The exit code of a fatal failure: the host's error mapped by what was being done.
int FatalCode(int error, Effect effect) {
  if (error == EACCES) return 5;
  if (error == ENOSPC) return 101;
  // EIO is a read fault where a file was opened or read, a write fault elsewhere.
  const bool reading = effect == Effect::kFatalOpen || effect == Effect::kFatalRead ||
                       effect == Effect::kAppendFallback;
  return reading ? 100 : 101;
}

/// What a run with the failed call must end with; `status` -1 means the normal status.
struct Expectation {
  int status;
  bool fatal;
  bool report_replaced;           // the report is the new one (else the old one)
  std::string_view last_message;  // the message of the log's last line, when one is expected
  bool mark_kept = false;         // the log was opened for writing only: its mark may stay
};

Expectation Expect(Effect effect, int error, const Scenario& scenario) {
  switch (effect) {
    case Effect::kHarmless:
    case Effect::kNoScreen:
    case Effect::kStandardErrorLost:
      return {0, false, true, {}};
    case Effect::kSettingsMissing:
      return {1, false, false, kConfigMissing};
    case Effect::kColoursMissing:
      return {0, false, true, kColoursMissing};
    case Effect::kCallerLogMissing:
      return {0, false, false, kCallerLogMissing};
    case Effect::kAppendFallback:
      if (error == EACCES) return {0, false, true, {}, true};
      return {FatalCode(error, effect), true, false, {}};
    case Effect::kTemporaryFallback:
      if (scenario.has_old_report) return {0, false, true, {}};
      return {FatalCode(error, Effect::kFatalCreate), true, false, {}};
    case Effect::kFatalRename:
      // A report that may be written but not replaced is rewritten in place.
      if (error == EACCES && scenario.has_old_report) return {0, false, true, {}};
      return {FatalCode(error, effect), true, false, {}};
    case Effect::kFatalCloseRewritten:
    case Effect::kFatalFlushRenamed:
      return {FatalCode(error, effect), true, true, {}};
    default:
      return {FatalCode(error, effect), true, false, {}};
  }
}

/// A board for `scenario` in the state before its run.
void SetUpBoard(const Board& board, const Scenario& scenario) {
  board.WriteProgramFile("CALLBAR.CFG", SettingsText("Fault Board", scenario.node));
  if (scenario.has_colours) board.WriteProgramFile("CALLBAR.COL", kPlainColours);
  board.WriteWorkFile("CALLERS.LOG", kCallerLog);
  if (!scenario.old_error_log.empty()) board.WriteWorkFile("callbar.err", scenario.old_error_log);
  if (scenario.has_old_report) board.WriteWorkFile(kReportName, scenario.old_report);
  if (scenario.in_place) {
    chmod(board.WorkPath("callbar.err").c_str(), 0666);
    chmod(board.WorkPath(kReportName).c_str(), 0666);
  }
}

/// How a run of `scenario` is started, with `environment` for the injector.
RunOptions OptionsFor(const Scenario& scenario, std::vector<std::string> environment) {
  RunOptions options;
  options.environment = InjectorEnvironment(std::move(environment));
  if (scenario.in_place) {
    options.uid = kNobody;
    options.writable_work_dir = false;
  }
  return options;
}

/// The old error log as appending leaves it: an end-of-file mark and what follows removed.
std::string WithoutMark(std::string_view log) {
  return std::string(log.substr(0, std::min(log.find('\x1A'), log.size())));
}

/// The lines a run may add to the error log, in the order a run adds them.
std::vector<std::string> PossibleLines() {
  return {ErrorLine(kConfigMissing), ErrorLine(kNodeInvalid), ErrorLine(kColoursMissing),
          ErrorLine(kCallerLogMissing)};
}

/// Checks that `log` holds the old log's lines and then only whole lines a run adds,
/// in order; gives the new part.
std::string CheckLogKeepsEveryLine(std::string_view old_log, const std::string& log) {
  std::string rest;
  if (log.starts_with(old_log)) {
    rest = log.substr(old_log.size());  // the mark, if any, stayed
  } else if (log.starts_with(WithoutMark(old_log))) {
    rest = log.substr(WithoutMark(old_log).size());
  } else {
    ADD_FAILURE() << "the old lines of the error log are gone:\n" << log;
    return "";
  }
  std::size_t at = 0;
  for (const std::string& line : PossibleLines()) {
    if (rest.compare(at, line.size(), line) == 0) at += line.size();
  }
  EXPECT_EQ(at, rest.size()) << "a new line of the error log is not whole:\n" << rest;
  return rest;
}

/// Checks that standard error holds each line of `added` in turn, after "callbar: "
/// and without its CR LF, with what lies behind it in parentheses, and nothing else.
void CheckLinesRepeated(const std::string& added, const std::string& standard_error,
                        bool unlogged_allowed = false) {
  std::size_t from = 0;
  std::size_t at = 0;
  while (from < added.size()) {
    const std::size_t end = added.find("\r\n", from);
    const std::string line = "callbar: " + added.substr(from, end - from);
    from = end + 2;
    const std::size_t line_end = standard_error.find('\n', at);
    ASSERT_NE(line_end, std::string::npos) << "missing on standard error: " << line;
    const std::string shown = standard_error.substr(at, line_end - at);
    EXPECT_TRUE(shown == line || (shown.starts_with(line + " (") && shown.ends_with(")")))
        << shown << "\nfor the log's line\n"
        << line;
    at = line_end + 1;
  }
  std::string rest = standard_error.substr(at);
  // A run that fails on writing a line to the error log still shows that line.
  if (unlogged_allowed && rest.starts_with("callbar: ") && rest.find('\n') == rest.size() - 1) {
    rest.clear();
  }
  EXPECT_EQ(rest, "") << "more on standard error than in the log";
}

/// The normal run of a scenario, traced.
struct NormalRun {
  RunResult run;
  std::string report;
  std::string error_log;
  std::vector<std::string> names;
  std::vector<TracedCall> calls;
};

NormalRun TraceNormalRun(const Scenario& scenario) {
  Board board;
  SetUpBoard(board, scenario);
  const std::string trace = board.root + "/trace";
  MakeTraceFile(trace);
  NormalRun normal;
  normal.run = RunBoard(board, OptionsFor(scenario, {"CALLBAR_FAULT_TRACE=" + trace}));
  normal.report = board.ReadWorkFile(kReportName);
  normal.error_log = board.WorkFileExists("callbar.err") ? board.ReadWorkFile("callbar.err") : "";
  normal.names = board.WorkFileNames();
  normal.calls = ParseTrace(ReadWholeFile(trace));
  return normal;
}

/// One faulted run of the matrix.
struct Fault {
  std::size_t call;  // 1-based, into the normal run's trace
  const char* error_name;
  int error;
  bool partial;  // a write puts half of its bytes down first
};

std::string Describe(const Fault& fault, const TracedCall& call) {
  return "call " + std::to_string(fault.call) + " (" + call.kind + " " + call.file + " " +
         call.detail + ") failing with " + fault.error_name + (fault.partial ? " after half" : "");
}

void RunWithFault(const Scenario& scenario, const NormalRun& normal, const Fault& fault) {
  const TracedCall& call = normal.calls[fault.call - 1];
  SCOPED_TRACE(Describe(fault, call));
  const std::optional<Effect> effect = EffectOf(call);
  ASSERT_TRUE(effect.has_value()) << "a call the matrix does not know";

  Board board;
  SetUpBoard(board, scenario);
  std::vector<std::string> settings = {"CALLBAR_FAULT_CALL=" + std::to_string(fault.call),
                                       std::string("CALLBAR_FAULT_ERRNO=") + fault.error_name};
  if (fault.partial) settings.push_back("CALLBAR_FAULT_PARTIAL=1");
  RunResult run = RunBoard(board, OptionsFor(scenario, settings));
  const std::string log =
      board.WorkFileExists("callbar.err") ? board.ReadWorkFile("callbar.err") : "";
  const std::optional<std::string> report = board.WorkFileExists(kReportName)
                                                ? std::optional(board.ReadWorkFile(kReportName))
                                                : std::nullopt;

  if (fault.error == EINTR) {
    // Retried where it happened: nothing at all tells this run from the normal one.
    EXPECT_EQ(run.status, normal.run.status);
    EXPECT_EQ(run.screen, normal.run.screen);
    EXPECT_EQ(run.standard_output, normal.run.standard_output);
    EXPECT_EQ(report, normal.report);
    EXPECT_EQ(log, normal.error_log);
    EXPECT_EQ(board.WorkFileNames(), normal.names);
    return;
  }

  const Expectation expected = Expect(*effect, fault.error, scenario);
  EXPECT_EQ(run.status, expected.status);
  if (expected.fatal) {
    const std::string named = "fatal error " + std::to_string(expected.status) + " ";
    EXPECT_NE(run.standard_output.find(named), std::string::npos) << run.standard_output;
    EXPECT_TRUE(run.standard_output.ends_with("\r\n")) << run.standard_output;
    EXPECT_EQ(run.standard_output.find('\n'), run.standard_output.size() - 1)
        << "more than one line:\n"
        << run.standard_output;
  } else {
    EXPECT_EQ(run.standard_output, "");
  }

  if (expected.report_replaced) {
    EXPECT_EQ(report, normal.report) << "the new report is not whole";
  } else if (scenario.has_old_report) {
    EXPECT_EQ(report, std::optional<std::string>(scenario.old_report))
        << "the old report was changed";
  } else {
    EXPECT_EQ(report, std::nullopt) << "a report was left behind";
  }

  const std::string added = CheckLogKeepsEveryLine(scenario.old_error_log, log);
  if (!expected.last_message.empty()) {
    EXPECT_TRUE(added.ends_with(ErrorLine(expected.last_message))) << added;
  } else if (expected.mark_kept) {
    // Every normal line is there; the old mark stays when the first line met it.
    const std::string marked = std::string(scenario.old_error_log) +
                               normal.error_log.substr(WithoutMark(scenario.old_error_log).size());
    EXPECT_TRUE(log == normal.error_log || log == marked) << log;
  } else if (!expected.fatal) {
    EXPECT_EQ(log, normal.error_log) << "a normal end adds the normal lines";
  }

  for (const std::string& name : board.WorkFileNames()) {
    EXPECT_FALSE(name.starts_with(kTemporaryReportPrefix)) << "a temporary file is left: " << name;
  }
  // Standard error, another pipe here, repeats the lines the run added to the
  // error log, and then a fatal report with its own line end.
  std::string repeated_lines = run.standard_error;
  if (expected.fatal) {
    std::string repeated = run.standard_output;
    if (repeated.ends_with("\r\n")) repeated.replace(repeated.size() - 2, 2, "\n");
    EXPECT_TRUE(run.standard_error.ends_with(repeated)) << run.standard_error;
    repeated_lines.resize(repeated_lines.size() - std::min(repeated.size(), repeated_lines.size()));
  }
  if (*effect != Effect::kStandardErrorLost) {
    CheckLinesRepeated(added, repeated_lines, expected.fatal);
  }
}

struct ErrorChoice {
  const char* name;
  int number;
};

constexpr ErrorChoice kErrors[] = {
    {"EIO", EIO}, {"ENOSPC", ENOSPC}, {"EACCES", EACCES}, {"EINTR", EINTR}};

class FaultMatrixTest : public testing::TestWithParam<Scenario> {};

TEST_P(FaultMatrixTest, EveryCallFailingWithEveryError) {
  const Scenario& scenario = GetParam();
  const NormalRun normal = TraceNormalRun(scenario);
  ASSERT_EQ(normal.run.status, 0);
  ASSERT_FALSE(normal.calls.empty()) << "the injector was not loaded";
  if (scenario.has_old_report) {
    ASSERT_NE(normal.report, scenario.old_report);
  }

  std::size_t runs = 0;
  for (std::size_t n = 1; n <= normal.calls.size(); ++n) {
    for (const ErrorChoice& error : kErrors) {
      RunWithFault(scenario, normal, {n, error.name, error.number, false});
      ++runs;
    }
    if (normal.calls[n - 1].kind == "write") {
      for (const ErrorChoice& error : {kErrors[1], kErrors[3]}) {
        RunWithFault(scenario, normal, {n, error.name, error.number, true});
        ++runs;
      }
    }
  }
  RecordProperty("calls", static_cast<int>(normal.calls.size()));
  RecordProperty("runs", static_cast<int>(runs));
  std::printf("%s: %zu calls, %zu faulted runs\n", scenario.name, normal.calls.size(), runs);
}

INSTANTIATE_TEST_SUITE_P(Boards, FaultMatrixTest, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario>& info) {
                           return std::string(info.param.name);
                         });

// The injector itself: loaded, it changes nothing about a run.
TEST(FaultInjectorTest, ARunWithTheInjectorAndNoFaultIsANormalRun) {
  for (const Scenario& scenario : kScenarios) {
    SCOPED_TRACE(scenario.name);
    const NormalRun traced = TraceNormalRun(scenario);
    Board board;
    SetUpBoard(board, scenario);
    RunOptions options = OptionsFor(scenario, {});
    options.environment.clear();
    RunResult plain = RunBoard(board, options);
    EXPECT_EQ(plain.status, traced.run.status);
    EXPECT_EQ(plain.screen, traced.run.screen);
    EXPECT_EQ(board.ReadWorkFile(kReportName), traced.report);
    EXPECT_EQ(board.WorkFileExists("callbar.err") ? board.ReadWorkFile("callbar.err") : "",
              traced.error_log);
  }
}

}  // namespace
