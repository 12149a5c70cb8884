// The options of a query that touches nothing: --report and --no-report for the
// report file, -q for the terminal, --node for the node line. Each run is made
// at a terminal and without one (a session of its own, as from cron), and held
// against what reaches the terminal, what becomes of the old report and what
// goes to standard output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/error_log.h"
#include "support/board.h"
#include "support/expected_stamp.h"
#include "support/run_board.h"

namespace {

// Node 1 is the board's node line; the log holds two calls of node 1 and one of
// node 2, all of 1994, so that --days=1 counts none.
constexpr char kSettings[] = "Query Board\r\n1\r\nCALLBAR.RPT\r\n";
constexpr char kColours[] = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nY\r\n";
constexpr char kCallerLog[] =
    "CALLER # 7\r\n"
    "  ANN at 09:15 on 01-03-94 2400 Node 1\r\n"
    "  ANSI graphics\r\n"
    "CALLER # 8\r\n"
    "  BOB at 10:20 on 01-04-94 9600 Node 2\r\n"
    "  ASCII\r\n"
    "CALLER # 9\r\n"
    "  CY at 11:30 on 01-05-94 14400 Node 1\r\n"
    "  ANSI graphics\r\n";
constexpr char kOldReport[] = "old report\r\n";

void SetUpBoard(const Board& board) {
  board.WriteProgramFile("CALLBAR.CFG", kSettings);
  board.WriteProgramFile("CALLBAR.COL", kColours);
  board.WriteWorkFile("CALLERS.LOG", kCallerLog);
  board.WriteWorkFile("CALLBAR.RPT", kOldReport);
}

/// Runs the board's program at its terminal, or with none: through setsid, in a
/// session of its own, which has no controlling terminal.
RunResult RunQuery(Board& board, const std::vector<std::string>& arguments, bool terminal) {
  if (terminal) return RunBoard(board, {.arguments = arguments});
  const std::string program = board.binary;
  board.binary = "/usr/bin/setsid";
  std::vector<std::string> detached = {"--wait", program};
  detached.insert(detached.end(), arguments.begin(), arguments.end());
  RunResult run = RunBoard(board, {.arguments = detached});
  board.binary = program;
  return run;
}

/// The report a run without options writes on this board.
std::string PlainReport() {
  Board board;
  SetUpBoard(board);
  RunBoard(board, {});
  return board.ReadWorkFile("CALLBAR.RPT");
}

enum class Report { kUntouched, kWritten, kElsewhere };

struct QueryCase {
  const char* name;
  std::vector<std::string> arguments;
  bool shows_graph;      // at a terminal: the clear, the progress line and the graph
  Report report;         // CALLBAR.RPT as it was, replaced, or other.rpt written instead
  const char* output;    // in standard output: "" nothing, "report" the report, else JSON text
  bool node_line_error;  // callbar.err holds the node line's error
};

const QueryCase kQueryCases[] = {
    {"Plain", {}, true, Report::kWritten, "", false},
    {"Quiet", {"-q"}, false, Report::kWritten, "", false},
    {"QuietJson", {"--quiet", "--json=-"}, false, Report::kWritten, "\"counted\": 2,", false},
    {"NoReport", {"--no-report", "--json=-"}, true, Report::kUntouched, "\"counted\": 2,", false},
    {"NoReportNoOutput", {"--no-report"}, true, Report::kUntouched, "", false},
    {"ScriptStatusLine",
     {"-q", "--no-report", "--days=1", "--json=-"},
     false,
     Report::kUntouched,
     "\"counted\": 0,",
     false},
    {"ReportElsewhere", {"-q", "--report=other.rpt"}, false, Report::kElsewhere, "", false},
    {"ReportToStandardOutput", {"-q", "--report=-"}, false, Report::kUntouched, "report", false},
    {"OtherNode",
     {"-q", "--no-report", "--node=2", "--json=-"},
     false,
     Report::kUntouched,
     "\"counted\": 1,",
     false},
    {"AllNodes",
     {"-q", "--no-report", "--node=all", "--json=-"},
     false,
     Report::kUntouched,
     "\"node\": \"all\",\n  \"calls\": 3,\n  \"counted\": 3,",
     false},
    {"NodeNotANumber",
     {"-q", "--no-report", "--node=two", "--json=-"},
     false,
     Report::kUntouched,
     "\"node\": \"all\",\n  \"calls\": 3,",
     true},
};

class QueryTest : public testing::TestWithParam<QueryCase> {};

TEST_P(QueryTest, TouchesOnlyWhatItIsAskedTo) {
  const QueryCase& c = GetParam();
  const std::string plain_report = PlainReport();
  ASSERT_NE(plain_report.find("Number of Calls:    2"), std::string::npos) << plain_report;
  for (bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "at a terminal" : "without a terminal");
    Board board;
    SetUpBoard(board);
    const RunResult run = RunQuery(board, c.arguments, terminal);
    EXPECT_EQ(run.status, 0);
    if (terminal && c.shows_graph) {
      EXPECT_NE(run.screen.find("Processing Graph Now"), std::string::npos) << run.screen;
    } else {
      EXPECT_EQ(run.screen, "");
    }
    EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"),
              c.report == Report::kWritten ? plain_report : kOldReport);
    EXPECT_EQ(board.WorkFileExists("other.rpt"), c.report == Report::kElsewhere);
    if (c.report == Report::kElsewhere) {
      EXPECT_EQ(board.ReadWorkFile("other.rpt"), plain_report);
    }
    const std::string output = c.output;
    if (output == "report") {
      EXPECT_EQ(run.standard_output, plain_report);
    } else if (output.empty()) {
      EXPECT_EQ(run.standard_output, "");
    } else {
      EXPECT_NE(run.standard_output.find(output), std::string::npos) << run.standard_output;
    }
    if (c.node_line_error) {
      EXPECT_EQ(board.ReadWorkFile("callbar.err"), ErrorLine(kNodeInvalid));
      EXPECT_EQ(run.standard_error, "callbar: " + std::string(kNodeInvalid) + ExpectedStamp() +
                                        " (--node 'two' is not a node number)\n");
    } else {
      EXPECT_FALSE(board.WorkFileExists("callbar.err"));
      EXPECT_EQ(run.standard_error, "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Queries, QueryTest, testing::ValuesIn(kQueryCases),
                         [](const testing::TestParamInfo<QueryCase>& info) {
                           return std::string(info.param.name);
                         });

// Standard output serves one output only: the report sent there takes it.
TEST(QueryTest, TheReportOnStandardOutputLeavesItToNoOtherOutput) {
  Board board;
  SetUpBoard(board);
  const RunResult run = RunBoard(board, {.arguments = {"-q", "--report=-", "--json=-"}});
  EXPECT_EQ(run.status, 5);
  EXPECT_NE(run.standard_error.find("standard output already takes another output"),
            std::string::npos)
      << run.standard_error;
  EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), kOldReport);
}

}  // namespace
