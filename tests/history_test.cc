// The history (--history) in whole runs: the property of logs fed in pieces, runs
// killed while they add, two runs at once (tests/history/check_history.py), and
// the histories a run must refuse, each leaving the file as it was and writing no
// report. The history is read with the sqlite3 shell, the counters with promtool.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/board.h"
#include "support/injector.h"
#include "support/run_board.h"
#include "support/shell.h"

namespace {

const std::string kScript = std::string(CALLBAR_SOURCE_DIR) + "/tests/history/check_history.py";

/// The number of runs of a check: its default, or CALLBAR_STRESS's count of them.
std::string Runs(const char* normal, const char* stress) {
  return std::getenv("CALLBAR_STRESS") != nullptr ? stress : normal;
}

/// Runs a mode of the script in a directory of the board.
void RunScript(const Board& board, const std::string& mode, const std::string& seed,
               const std::string& count) {
  if (!Installed("/usr/bin/sqlite3")) GTEST_SKIP() << "the sqlite3 shell is not installed";
  const auto [status, output] =
      Shell("/usr/bin/python3 " + Quoted(kScript) + " " + Quoted(CALLBAR_BINARY) + " " +
            Quoted(board.root + "/script") + " " + mode + " " + seed + " " + count);
  EXPECT_EQ(status, 0) << output;
}

TEST(HistoryTest, LogsFedInPiecesCountAsOneRunOverTheirCalls) {
  Board board;
  for (const char* seed : {"1", "2"}) RunScript(board, "property", seed, Runs("12", "200"));
}

TEST(HistoryTest, ARunKilledWhileAddingLeavesTheHistoryBeforeOrAfter) {
  Board board;
  RunScript(board, "crash", "3", Runs("12", "300"));
}

TEST(HistoryTest, TwoRunsAtOnceAddEveryCallOnce) {
  Board board;
  RunScript(board, "together", "4", Runs("20", "100"));
}

constexpr char kLog[] =
    "CALLER # 101\r\nANN LEE from TULSA, OK at 10:05 on 11-02-26 28800 Node 1\r\n"
    "     Graphics: ANSI\r\n\r\n"
    "CALLER # 102\r\nED WOOD from BOISE, ID at 23:40 on 11-03-26 TELNET Node 2\r\n"
    "     Error Correction (V.42)\r\n     Graphics: ASCII\r\n\r\n";

void SetUpBoard(const Board& board, int node) {
  board.WriteProgramFile("CALLBAR.CFG",
                         "Test Board\r\n" + std::to_string(node) + "\r\nCALLBAR.RPT\r\n");
  board.WriteProgramFile("CALLBAR.COL", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nN\r\n");
  board.WriteWorkFile("CALLERS.LOG", kLog);
}

std::string Query(const Board& board, const std::string& sql) {
  return Shell("/usr/bin/sqlite3 " + Quoted(board.WorkPath("h.db")) + " " + Quoted(sql)).second;
}

TEST(HistoryTest, TheSqliteShellReadsWhatARunAdded) {
  if (!Installed("/usr/bin/sqlite3")) GTEST_SKIP() << "the sqlite3 shell is not installed";
  Board board;
  SetUpBoard(board, 0);
  ASSERT_EQ(RunBoard(board, {.arguments = {"--history=h.db"}}).status, 0);
  EXPECT_EQ(Query(board,
                  "SELECT day, time, caller, node, connect, ec, ansi FROM calls"
                  " ORDER BY seq"),
            "2026-11-02|10:05|101|1|28800|0|1\n2026-11-03|23:40|102|2|TELNET|1|0\n");
  EXPECT_EQ(Query(board, "SELECT day, calls, h10, h23 FROM days"),
            "2026-11-02|1|1|0\n2026-11-03|1|0|1\n");
  EXPECT_EQ(Query(board, "SELECT connect, calls FROM connects ORDER BY first_seq"),
            "28800|1\nTELNET|1\n");
  EXPECT_EQ(Query(board, "SELECT node, hour, calls FROM node_hours"), "1|10|1\n2|23|1\n");
  EXPECT_EQ(Query(board, "PRAGMA user_version; PRAGMA application_id"), "2\n1128415570\n");
  // Read again, the log adds nothing; the report is the same.
  const std::string report = board.ReadWorkFile("CALLBAR.RPT");
  ASSERT_EQ(RunBoard(board, {.arguments = {"--history=h.db"}}).status, 0);
  EXPECT_EQ(Query(board, "SELECT count(*) FROM calls"), "2\n");
  EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), report);
}

// A history of the first schema, a row a call in the table calls, is moved to
// day_calls by the next run, its keys and places with it: the log read again
// adds only its new call, and the report is that of a run without history.
TEST(HistoryTest, AHistoryOfTheFirstSchemaIsMovedWithItsCalls) {
  if (!Installed("/usr/bin/sqlite3")) GTEST_SKIP() << "the sqlite3 shell is not installed";
  Board board;
  SetUpBoard(board, 0);
  ASSERT_EQ(RunBoard(board, {.arguments = {"--history=h.db"}}).status, 0);
  const std::string calls =
      "SELECT day, time, caller, node, hash, seq, hour, date, connect,"
      " speeds, ec, ansi FROM calls ORDER BY seq";
  const std::string before = Query(board, calls);
  const auto [made, made_output] = Shell(
      "/usr/bin/sqlite3 " + Quoted(board.WorkPath("h.db")) +
      " 'CREATE TABLE kept AS SELECT * FROM calls; DROP VIEW calls; DROP TABLE day_calls;"
      " CREATE TABLE calls(day TEXT NOT NULL, time TEXT NOT NULL, caller INTEGER NOT NULL,"
      " node INTEGER NOT NULL, hash INTEGER NOT NULL, seq INTEGER NOT NULL, hour INTEGER NOT NULL,"
      " date TEXT NOT NULL, connect TEXT NOT NULL, speeds INTEGER NOT NULL, ec INTEGER NOT NULL,"
      " ansi INTEGER NOT NULL, PRIMARY KEY(day, time, caller, node, hash)) WITHOUT ROWID;"
      " INSERT INTO calls SELECT * FROM kept; DROP TABLE kept; PRAGMA user_version = 1'");
  ASSERT_EQ(made, 0) << made_output;
  ASSERT_EQ(Query(board, calls), before);
  board.WriteWorkFile("CALLERS.LOG", std::string(kLog) +
                                         "CALLER # 103\r\nAL ROE at 09:00 on 11-03-26 2400 "
                                         "Node 1\r\n     Graphics: ANSI\r\n");
  ASSERT_EQ(RunBoard(board, {.arguments = {"--history=h.db"}}).status, 0);
  EXPECT_EQ(Query(board, "PRAGMA user_version; SELECT count(*) FROM day_calls"), "2\n3\n");
  const std::string after = Query(board, calls);
  EXPECT_EQ(after.substr(0, before.size()), before);
  EXPECT_EQ(Query(board, "SELECT caller, seq FROM calls ORDER BY seq"), "101|1\n102|2\n103|3\n");
  const std::string report = board.ReadWorkFile("CALLBAR.RPT");
  ASSERT_EQ(RunBoard(board, {}).status, 0);
  EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), report);
}

// A row the program does not write so (a value added by hand) is read by the
// view: its calls are known, and a window counts them as the pass does.
TEST(HistoryTest, ARowChangedByHandIsReadByTheView) {
  if (!Installed("/usr/bin/sqlite3")) GTEST_SKIP() << "the sqlite3 shell is not installed";
  Board board;
  SetUpBoard(board, 0);
  const std::vector<std::string> window = {"--since=2026-11-01", "--until=2026-11-05",
                                           "--html=page.html"};
  ASSERT_EQ(RunBoard(board, {.arguments = window}).status, 0);
  const std::string page = board.ReadWorkFile("page.html");
  std::vector<std::string> with_history = window;
  with_history.push_back("--history=h.db");
  ASSERT_EQ(RunBoard(board, {.arguments = with_history}).status, 0);
  board.WriteWorkFile("edit.sql",
                      "UPDATE day_calls SET calls = json_insert(calls, '$[0][#]', json('{\"by\": "
                      "1}'));\nSELECT count(*) FROM day_calls WHERE calls LIKE '%by%';\n");
  const auto [edited, edit_output] = Shell("/usr/bin/sqlite3 " + Quoted(board.WorkPath("h.db")) +
                                           " < " + Quoted(board.WorkPath("edit.sql")));
  ASSERT_EQ(edited, 0) << edit_output;
  ASSERT_EQ(edit_output, "2\n");
  ASSERT_EQ(RunBoard(board, {.arguments = with_history}).status, 0);
  EXPECT_EQ(Query(board, "SELECT count(*) FROM calls"), "2\n");
  EXPECT_EQ(board.ReadWorkFile("page.html"), page);
}

// A day of more calls than a run keeps the keys of in memory (32,768) keeps the
// rest of them in a table of the run: read again or appended to, each call once.
TEST(HistoryTest, ADayOfMoreCallsThanTheKeysInMemoryCountsEachOnce) {
  if (!Installed("/usr/bin/sqlite3")) GTEST_SKIP() << "the sqlite3 shell is not installed";
  Board board;
  SetUpBoard(board, 0);
  const auto records = [](int first, int count) {
    std::string log;
    for (int i = first; i < first + count; ++i) {
      char record[96];
      std::snprintf(record, sizeof record,
                    "CALLER # %d\r\nA at %02d:%02d on 11-02-26 2400 Node %d\r\n\r\n", i,
                    i / 60 % 24, i % 60, i % 3 + 1);
      log += record;
    }
    return log;
  };
  board.WriteWorkFile("CALLERS.LOG", records(1, 33000));
  ASSERT_EQ(RunBoard(board, {.arguments = {"--history=h.db"}}).status, 0);
  EXPECT_EQ(Query(board, "SELECT count(*) FROM calls"), "33000\n");
  // Another file (the log rotated by a copy) is read whole.
  board.WriteWorkFile("CALLERS.LOG", records(1, 33000) + records(33001, 5));
  ASSERT_EQ(RunBoard(board, {.arguments = {"--history=h.db", "--log=CALLERS.LOG"}}).status, 0);
  board.WriteWorkFile("COPY.LOG", records(1, 33000) + records(33001, 7));
  ASSERT_EQ(RunBoard(board, {.arguments = {"--history=h.db", "--log=COPY.LOG"}}).status, 0);
  EXPECT_EQ(Query(board, "SELECT count(*), count(DISTINCT caller) FROM calls"), "33007|33007\n");
  const std::string report = board.ReadWorkFile("CALLBAR.RPT");
  ASSERT_EQ(RunBoard(board, {.arguments = {"--log=COPY.LOG"}}).status, 0);
  EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), report);
}

// The connect classes of a window take their places in the order their calls
// were first read, not in the order of their days: the page lists the classes
// of the window before in those places.
TEST(HistoryTest, AWindowListsTheConnectClassesInTheOrderOfTheirCalls) {
  Board board;
  SetUpBoard(board, 0);
  board.WriteWorkFile("CALLERS.LOG",
                      "CALLER # 1\r\nA at 10:00 on 11-05-26 TELNET Node 1\r\n\r\n"
                      "CALLER # 2\r\nB at 11:00 on 11-04-26 SSH Node 1\r\n\r\n"
                      "CALLER # 3\r\nC at 12:00 on 11-10-26 2400 Node 1\r\n\r\n"
                      "CALLER # 4\r\nD at 13:00 on 11-01-26 2400 Node 1\r\n\r\n");
  const std::vector<std::string> window = {"--since=2026-11-08", "--until=2026-11-12",
                                           "--html=page.html", "--json=calls.json"};
  ASSERT_EQ(RunBoard(board, {.arguments = window}).status, 0);
  const std::string page = board.ReadWorkFile("page.html");
  const std::string json = board.ReadWorkFile("calls.json");
  ASSERT_LT(page.find("TELNET"), page.find("SSH"));
  std::vector<std::string> with_history = window;
  with_history.push_back("--history=h.db");
  ASSERT_EQ(RunBoard(board, {.arguments = with_history}).status, 0);
  EXPECT_EQ(board.ReadWorkFile("page.html"), page);
  EXPECT_EQ(board.ReadWorkFile("calls.json"), json);
}

// A log read while the board writes its last record: the record as it stood is
// counted, and the record grown takes its place. A header cut short is the
// start of many a header: only its own log holds the record it grows into.
TEST(HistoryTest, ARecordCutShortIsReplacedByItsGrownSelfOnly) {
  if (!Installed("/usr/bin/sqlite3")) GTEST_SKIP() << "the sqlite3 shell is not installed";
  Board board;
  SetUpBoard(board, 0);
  const std::string first = "CALLER # 101\r\nANN LEE at 10:05 on 11-02-26 2400 Node 1\r\n\r\n";
  board.WriteWorkFile("CALLERS.LOG", first + "CALLER # 46");
  const std::vector<std::string> both = {"--history=h.db", "--log=OTHER.LOG", "--log=CALLERS.LOG"};
  board.WriteWorkFile("OTHER.LOG", "");
  ASSERT_EQ(RunBoard(board, {.arguments = both}).status, 0);
  EXPECT_EQ(Query(board, "SELECT caller FROM calls ORDER BY seq"), "101\n46\n");
  // Another log's header that begins the same is another call.
  board.WriteWorkFile("OTHER.LOG", "CALLER # 467\r\nED WOOD at 11:00 on 11-03-26 9600 Node 2\r\n");
  ASSERT_EQ(RunBoard(board, {.arguments = both}).status, 0);
  EXPECT_EQ(Query(board, "SELECT caller FROM calls ORDER BY seq"), "101\n46\n467\n");
  // The board ends the record: it takes the place of what was read of it.
  board.WriteWorkFile("CALLERS.LOG", first +
                                         "CALLER # 465\r\nMARY JONES at 12:00 on 11-04-26 "
                                         "LOCAL Node 1\r\n     Graphics: ANSI\r\n");
  ASSERT_EQ(RunBoard(board, {.arguments = both}).status, 0);
  EXPECT_EQ(Query(board, "SELECT caller, seq, ansi FROM calls ORDER BY seq"),
            "101|1|0\n465|2|1\n467|3|0\n");
  EXPECT_EQ(
      Query(board, "SELECT total(calls) FROM days; SELECT calls FROM totals WHERE weekday = -1"),
      "3.0\n3\n");
}

/// What the history holds, as the sqlite3 shell reads it (a hot journal of a run
/// that failed is rolled back by the read).
std::string HistoryState(const Board& board) {
  return Query(board,
               "SELECT count(*), total(hash), total(seq) FROM calls;"
               "SELECT * FROM days; SELECT * FROM totals; SELECT * FROM node_hours;"
               "SELECT * FROM connects; SELECT * FROM logs; SELECT * FROM settings;"
               "PRAGMA integrity_check");
}

// Every write and every flush of the history failing in turn, with a full disk
// and with an I/O error, as SQLite's own tests walk their faults: each run ends
// with a write fault and writes no report, the history is as before it, and a
// run without the fault then adds the calls.
TEST(HistoryTest, AFailedWriteAtAnyCallLeavesTheHistoryAsItWas) {
  if (!Installed("/usr/bin/sqlite3")) GTEST_SKIP() << "the sqlite3 shell is not installed";
  Board board;
  SetUpBoard(board, 0);
  board.WriteWorkFile("CALLERS.LOG", kLog);
  ASSERT_EQ(RunBoard(board, {.arguments = {"--history=h.db"}}).status, 0);
  const std::string old_log = kLog;
  board.WriteWorkFile("CALLERS.LOG",
                      old_log + "CALLER # 103\r\nANN LEE at 12:00 on 11-04-26 2400 Node 1\r\n");
  const std::string before = HistoryState(board);
  ASSERT_EQ(std::remove(board.WorkPath("CALLBAR.RPT").c_str()), 0);
  const std::string copy = board.WorkPath("before.db");
  ASSERT_EQ(Shell("cp " + Quoted(board.WorkPath("h.db")) + " " + Quoted(copy)).first, 0);
  for (const char* kind : {"write", "fsync"}) {
    for (const char* error : {"ENOSPC", "EIO"}) {
      int call = 1;
      for (; call < 100; ++call) {
        SCOPED_TRACE(std::string(kind) + " " + error + " call " + std::to_string(call));
        ASSERT_EQ(Shell("cp " + Quoted(copy) + " " + Quoted(board.WorkPath("h.db")) + " && rm -f " +
                        Quoted(board.WorkPath("h.db-journal")))
                      .first,
                  0);
        const RunResult run = RunBoard(
            board, {.arguments = {"--history=h.db"},
                    .environment = InjectorEnvironment(
                        {"CALLBAR_FAULT_FILE=h.db", std::string("CALLBAR_FAULT_KIND=") + kind,
                         "CALLBAR_FAULT_CALL=" + std::to_string(call),
                         std::string("CALLBAR_FAULT_ERRNO=") + error})});
        if (run.status == 0) break;  // the run makes fewer calls than that
        EXPECT_EQ(run.status, 101) << run.standard_error;
        EXPECT_NE(run.standard_error.find("callbar: history 'h.db' not written: "),
                  std::string::npos)
            << run.standard_error;
        EXPECT_FALSE(board.WorkFileExists("CALLBAR.RPT"));
        EXPECT_EQ(HistoryState(board), before);
      }
      EXPECT_GT(call, 2) << "the run made no " << kind << " to fail";
      EXPECT_NE(HistoryState(board), before);
      EXPECT_EQ(Query(board, "SELECT count(*) FROM calls"), "3\n");
      ASSERT_EQ(std::remove(board.WorkPath("CALLBAR.RPT").c_str()), 0);
    }
  }
}

TEST(HistoryTest, TheCountersPassPromtool) {
  if (!Installed("/usr/bin/promtool")) GTEST_SKIP() << "promtool (prometheus) is not installed";
  Board board;
  SetUpBoard(board, 0);
  const RunResult run = RunBoard(board, {.arguments = {"--history=h.db", "--metrics=calls.prom"}});
  ASSERT_EQ(run.status, 0) << run.standard_error;
  const std::string metrics = board.ReadWorkFile("calls.prom");
  EXPECT_NE(metrics.find("callbar_calls_total{node=\"1\",hour=\"10\"} 1\n"), std::string::npos)
      << metrics;
  EXPECT_NE(metrics.find("callbar_calls_total{node=\"2\",hour=\"23\"} 1\n"), std::string::npos);
  EXPECT_NE(metrics.find("\ncallbar_last_call_timestamp_seconds "), std::string::npos);
  EXPECT_NE(metrics.find("\ncallbar_run_timestamp_seconds "), std::string::npos);
  const auto [status, output] =
      Shell("/usr/bin/promtool check metrics < " + Quoted(board.WorkPath("calls.prom")));
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(output, "");
}

TEST(HistoryTest, CountersNeedAHistory) {
  Board board;
  SetUpBoard(board, 0);
  const RunResult run = RunBoard(board, {.arguments = {"--metrics=calls.prom"}});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.standard_error.find("'--metrics=calls.prom': needs --history"), std::string::npos)
      << run.standard_error;
  EXPECT_FALSE(board.WorkFileExists("CALLBAR.RPT"));
}

// The SQLite library is loaded when a run opens a history, not when the program
// starts. A file that is no library stands first in the loader's path under the
// library's name: a run without a history never looks at it and writes what it
// always writes; a run with one names the library and the loader's reason, ends
// with status 8, writes no report and leaves the history as it was.
TEST(HistoryTest, ALibraryThatCannotBeLoadedStopsOnlyARunWithAHistory) {
  Board board;
  SetUpBoard(board, 0);
  ASSERT_EQ(RunBoard(board, {.arguments = {"--history=h.db"}}).status, 0);
  const std::string history = board.ReadWorkFile("h.db");
  const RunResult plain = RunBoard(board, {});
  ASSERT_EQ(plain.status, 0) << plain.standard_error;
  const std::string report = board.ReadWorkFile("CALLBAR.RPT");
  const std::string stand_in = board.root + "/lib";
  ASSERT_EQ(mkdir(stand_in.c_str(), 0755), 0);
  WriteWholeFile(stand_in + "/libsqlite3.so.0", "not a library\n");
  const std::vector<std::string> environment = {"LD_LIBRARY_PATH=" + stand_in};

  ASSERT_EQ(std::remove(board.WorkPath("CALLBAR.RPT").c_str()), 0);
  const RunResult without = RunBoard(board, {.environment = environment});
  EXPECT_EQ(without.status, plain.status);
  EXPECT_EQ(without.screen, plain.screen);
  EXPECT_EQ(without.standard_output, plain.standard_output);
  EXPECT_EQ(without.standard_error, plain.standard_error);
  EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), report);

  ASSERT_EQ(std::remove(board.WorkPath("CALLBAR.RPT").c_str()), 0);
  for (const char* path : {"h.db", "new.db"}) {
    const RunResult run = RunBoard(
        board, {.arguments = {std::string("--history=") + path}, .environment = environment});
    EXPECT_EQ(run.status, 8) << run.standard_error;
    EXPECT_EQ(run.standard_error,
              "callbar: history '" + std::string(path) +
                  "' not opened: the SQLite library libsqlite3.so.0 cannot be loaded: " + stand_in +
                  "/libsqlite3.so.0: file too short; nothing was added to it and no report was "
                  "written\n");
    EXPECT_FALSE(board.WorkFileExists("CALLBAR.RPT"));
  }
  EXPECT_EQ(board.ReadWorkFile("h.db"), history);
  EXPECT_FALSE(board.WorkFileExists("new.db"));
}

/// A file in place of the history that a run must refuse.
struct RefusedHistory {
  const char* name;
  const char* make;  // a shell command run in the work directory, making h.db
  int uid;           // the run's user, -1 for root
  int status;
  const char* message;
};

class RefusedHistoryTest : public testing::TestWithParam<RefusedHistory> {};

TEST_P(RefusedHistoryTest, LeavesTheFileAndWritesNoReport) {
  if (!Installed("/usr/bin/sqlite3")) GTEST_SKIP() << "the sqlite3 shell is not installed";
  const RefusedHistory& c = GetParam();
  Board board;
  SetUpBoard(board, 2);
  // A history of node 2, made by a run, for the cases that change it.
  ASSERT_EQ(RunBoard(board, {.arguments = {"--history=h.db"}}).status, 0);
  ASSERT_EQ(std::remove(board.WorkPath("CALLBAR.RPT").c_str()), 0);
  const auto [made, made_output] = Shell("cd " + Quoted(board.work_dir) + " && " + c.make);
  ASSERT_EQ(made, 0) << made_output;
  const std::string before = board.ReadWorkFile("h.db");
  const RunResult run = RunBoard(board, {.arguments = {"--history=h.db"}, .uid = c.uid});
  EXPECT_EQ(run.status, c.status) << run.standard_error;
  EXPECT_NE(run.standard_error.find(c.message), std::string::npos) << run.standard_error;
  EXPECT_NE(run.standard_error.find("callbar: history 'h.db'"), std::string::npos);
  EXPECT_EQ(board.ReadWorkFile("h.db"), before);
  EXPECT_FALSE(board.WorkFileExists("CALLBAR.RPT"));
  EXPECT_FALSE(board.WorkFileExists("h.db-journal"));
}

INSTANTIATE_TEST_SUITE_P(
    Histories, RefusedHistoryTest,
    testing::Values(
        RefusedHistory{"OtherNode", "sed -i 's/^2/0/' ../program/CALLBAR.CFG", -1, 1,
                       "made for another node: it counts node 2, this run counts all nodes"},
        RefusedHistory{"TextFile", "printf 'CALLER # 1\\r\\n%.0s' $(seq 200) > h.db", -1, 6,
                       "not a history: file is not a database"},
        RefusedHistory{"OtherDatabase",
                       "rm h.db && sqlite3 h.db 'CREATE TABLE calls(x); INSERT INTO calls "
                       "VALUES(1)'",
                       -1, 6, "not a history: an SQLite database, but not a history"},
        RefusedHistory{"NewerSchema", "sqlite3 h.db 'PRAGMA user_version = 3'", -1, 6,
                       "of a newer version: made by a newer version of this program (schema "
                       "version 3, this one knows 2)"},
        // The second page, a table's, whatever the history's page size.
        RefusedHistory{"Damaged",
                       "page=$(sqlite3 h.db 'PRAGMA page_size') && dd if=/dev/urandom of=h.db "
                       "bs=$page seek=1 count=1 conv=notrunc status=none",
                       -1, 6, "damaged"},
        RefusedHistory{"ReadOnly", "chmod 444 h.db", kNobody, 5,
                       "read-only: the file cannot be written"}),
    [](const testing::TestParamInfo<RefusedHistory>& info) { return info.param.name; });

}  // namespace
