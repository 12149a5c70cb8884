// The calendar tally in whole runs: the JSON object's calls per day, weekday by
// hour, connect classes, nodes and the period before, held against a tally of
// the same log by a short program of its own (tests/outputs/tally_calendar.py),
// against the run's own totals, and each node against a one-node run of a log
// that holds only that node's records.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/board.h"
#include "support/run_board.h"
#include "support/shell.h"

#if __has_include(<nlohmann/json.hpp>)
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

const std::string kTools = std::string(CALLBAR_SOURCE_DIR) + "/tests/outputs/";
const std::string kSchema = std::string(CALLBAR_SOURCE_DIR) + "/doc/callbar.schema.json";

/// One record: its header, detail line and the lines after it.
struct Record {
  int node;  // the number after the detail line's only "Node ", -1 for none
  std::string text;
};

/// The detail lines of the kinds a board's log holds, and of the odd ones; each
/// names its node once at most.
const char* const kOddDetails[] = {
    "ANN LEE from OSLO at 14:03 on 11-03-26 TELNET Node 3",
    "ANN LEE from OSLO at 14:03 on 11-03-26 telnet Node 3",
    "BO from RIGA at 23:59 on 11-04-26 LOCAL Node 1",
    "BO from RIGA at 00:00 on 11-04-26 Local",
    "CY from LIMA at 09:30 on 11-05-26 57600 Baud Node 12",
    "CY from LIMA at 09:30 on 11-05-26 038400 Node 2",
    "DEE from ROME at 7: on 11-05-26 SSH Node 2",
    "DEE from ROME at  7 on 11-05-26 V.34 Node 300",
    "ED from BERN at 12:00 on 02-30-26 2400 Node 1",
    "ED from BERN at 12:00 11-06-26 2400 Node 1",
    "FAY from KIEV at 18:45 on 11-07-26 Node 2",
    "FAY from KIEV at 18:45 on 11-07-26",
    "GUS from BONN at 06:15 on 12-31-68 RLOGIN Node 2",
    "GUS from BONN at 06:15 on 01-01-69 14400 Node 1",
    "HAL from NICE at 99:99 on 11-08-26 28800 Node 0001",
    "  IVY from CORK at 21:10 on 11-08-26 115200 Node 1",
};

/// A log of `count` calls with seeded details over `days` days from 10-01-26,
/// then, when `odd`, the odd ones, each record with its error-correction and ANSI
/// lines.
std::vector<Record> MakeRecords(int count, int days, bool odd = true) {
  std::mt19937 random(31);
  const char* const connects[] = {"38400", "57600", "TELNET", "26400", "LOCAL", "2400", "SSH"};
  const int nodes[] = {1, 2, 2, 3, 12};
  std::vector<Record> records;
  for (int i = 0; i < count; ++i) {
    const int day = static_cast<int>(random() % days);
    // Days from 2026-10-01: October has 31, November 30, December 31.
    const int month = day < 31 ? 10 : day < 61 ? 11 : 12;
    const int of_month = day < 31 ? day + 1 : day < 61 ? day - 30 : day - 60;
    const int node = nodes[random() % 5];
    char detail[160];
    std::snprintf(detail, sizeof detail, "ANN%d from TOWN at %02d:%02d on %02d-%02d-26 %s Node %d",
                  i, static_cast<int>(random() % 24), static_cast<int>(random() % 60), month,
                  of_month, connects[random() % 7], node);
    records.push_back({node, detail});
  }
  for (const char* detail : kOddDetails) {
    if (!odd) break;
    const std::string text = detail;
    const std::size_t at = text.find("Node ");
    records.push_back({at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 5), text});
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::string& text = records[i].text;
    text = "CALLER # " + std::to_string(1000 + i) + "\r\n" + text + "\r\n" +
           (i % 2 == 0 ? "Error Correction\r\n" : "") +
           (i % 3 == 0 ? "Graphics: ANSI\r\n" : "Graphics: NONE\r\n") + "Time on: 5 min\r\n";
  }
  return records;
}

std::string LogOf(const std::vector<Record>& records, int only_node = -2) {
  std::string log;
  for (const Record& record : records) {
    if (only_node == -2 || record.node == only_node) log += record.text;
  }
  return log;
}

class CalendarTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto [status, output] = Shell("/usr/bin/python3 -c 'import jsonschema'");
    if (status != 0) GTEST_SKIP() << "python3-jsonschema is not installed";
  }

  /// A run over `log` with the settings' node text `node` and `arguments`; its JSON object.
  json RunJson(const std::string& log, const std::string& node,
               std::vector<std::string> arguments = {}) {
    board_.WriteProgramFile("CALLBAR.CFG", "Calendar Board\r\n" + node + "\r\nCALLBAR.RPT\r\n");
    board_.WriteWorkFile("CALLERS.LOG", log);
    arguments.push_back("--json=out.json");
    const RunResult run = RunBoard(board_, {.arguments = arguments});
    EXPECT_EQ(run.status, 0) << run.standard_output;
    const auto [status, output] =
        Shell("/usr/bin/python3 " + Quoted(kTools + "validate_json.py") + " " + Quoted(kSchema) +
              " " + Quoted(board_.WorkPath("out.json")));
    EXPECT_EQ(status, 0) << output;
    return json::parse(board_.ReadWorkFile("out.json"));
  }

  /// The independent tally's verdict on the latest run's JSON object.
  std::string Verdict(const std::string& node, const std::string& window = "") {
    return Shell("/usr/bin/python3 " + Quoted(kTools + "tally_calendar.py") + " " +
                 Quoted(board_.WorkPath("CALLERS.LOG")) + " " +
                 Quoted(board_.WorkPath("out.json")) + " " + node + " " + window)
        .second;
  }

  Board board_;
};

TEST_F(CalendarTest, EveryFigureAgreesWithAnIndependentTally) {
  const std::vector<Record> records = MakeRecords(3000, 92);
  const std::string log = LogOf(records);
  const json all = RunJson(log, "0");
  EXPECT_EQ(Verdict("0"), "ok\n");
  EXPECT_EQ(all["counted"], records.size());
  // The classes the odd lines name, as the rule reads them.
  for (const char* name :
       {"TELNET", "SSH", "RLOGIN", "local", "57600", "38400", "115200", "other", "unknown"}) {
    EXPECT_TRUE(all["connects"].contains(name)) << name;
  }
  EXPECT_EQ(all["nodes"]["other"]["calls"], 1);  // node 300
  EXPECT_EQ(all["undated"], 2);                  // 02-30-26, and the line without " on "
  EXPECT_EQ(all["daily"].front()[0], "1969-01-01");
  EXPECT_EQ(all["daily"].back()[0], "2068-12-31");

  for (const std::string node : {"2", "12"}) {
    SCOPED_TRACE("node " + node);
    RunJson(log, node);
    EXPECT_EQ(Verdict(node), "ok\n");
  }
  for (const std::string window : {"2026-11-01 2026-11-30", "2026-12-01 2026-12-31"}) {
    SCOPED_TRACE(window);
    RunJson(log, "0", {"--since=" + window.substr(0, 10), "--until=" + window.substr(11)});
    EXPECT_EQ(Verdict("0", window), "ok\n");
  }
  // A window whose period before lies past the log's first day has none.
  const json early = RunJson(LogOf(std::vector<Record>(records.begin(), records.end() - 16)), "0",
                             {"--since=2026-10-05", "--until=2026-10-20"});
  EXPECT_TRUE(early["previous"].is_null());
  EXPECT_EQ(Verdict("0", "2026-10-05 2026-10-20"), "ok\n");
}

TEST_F(CalendarTest, EachNodeIsWhatAOneNodeRunOfItsRecordsCounts) {
  // Without the odd lines: "Node 0001" is node 1 by the node rule, but the
  // settings' node test for node 1 looks for "Node 1".
  const std::vector<Record> records = MakeRecords(800, 61, false);
  const json all = RunJson(LogOf(records), "0");
  for (const int node : {1, 2, 3, 12}) {
    SCOPED_TRACE("node " + std::to_string(node));
    const json alone = RunJson(LogOf(records, node), std::to_string(node));
    const json& figures = all["nodes"][std::to_string(node)];
    EXPECT_EQ(figures["calls"], alone["counted"]);
    EXPECT_EQ(figures["hours"], alone["hours"]);
    // In one-node mode the table holds the one node.
    EXPECT_EQ(alone["nodes"].size(), 1u);
    EXPECT_EQ(alone["nodes"][std::to_string(node)]["calls"], alone["counted"]);
  }
}

TEST_F(CalendarTest, ARunWithoutTheOutputsWritesWhatItWroteBefore) {
  // The report, the screen's bytes and the ANSI file do not depend on --json or --html.
  const std::string log = LogOf(MakeRecords(300, 30));
  board_.WriteProgramFile("CALLBAR.CFG", "Calendar Board\r\n0\r\nCALLBAR.RPT\r\n");
  board_.WriteWorkFile("CALLERS.LOG", log);
  const RunResult plain = RunBoard(board_, {.arguments = {"--ansi=plain.ans"}});
  const std::string report = board_.ReadWorkFile("CALLBAR.RPT");
  const RunResult with =
      RunBoard(board_, {.arguments = {"--ansi=with.ans", "--json=out.json", "--html=out.html"}});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(with.status, 0);
  EXPECT_EQ(board_.ReadWorkFile("CALLBAR.RPT"), report);
  EXPECT_EQ(board_.ReadWorkFile("with.ans"), board_.ReadWorkFile("plain.ans"));
  EXPECT_EQ(with.standard_output, plain.standard_output);
  EXPECT_EQ(with.screen, plain.screen);
}

}  // namespace

#else
TEST(CalendarTest, NeedsAJsonParser) { GTEST_SKIP() << "nlohmann-json3-dev is not installed"; }
#endif
