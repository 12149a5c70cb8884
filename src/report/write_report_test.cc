/*
 * Builds whole reports from tallies and measures the bytes ComposeReport gives. Compose follows
 * the order the data needs: the canvas is built before the bars are drawn on it, and the facts are
 * made before the bars and the totals use them. One test pins the layout line by line, the other
 * fills the fields with extreme values.
 */
#include "report/write_report.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "report/hour_bars.h"

namespace {

std::string Compose(const CallTally& tally, std::string_view name) {
  Canvas canvas;
  BuildCanvas(MakeText(name), canvas);
  ReportFacts facts;
  MakeReportFacts(tally, true, facts);
  DrawHourBars(facts, canvas);
  StatisticsBlock block;
  FormatStatisticsBlock(facts, block);
  ReportBytes report;
  ComposeReport(canvas, block, report);
  return std::string(report.bytes, report.length);
}

TEST(ComposeReportTest, TwentyThreeLinesEachEndedByCrLf) {
  CallTally tally;
  ResetTally(tally);
  tally.HourCount[3] = 40;
  std::string report = Compose(tally, "Board");
  ASSERT_GE(report.size(), 3u);
  EXPECT_EQ(report.substr(0, 3), "\x02\r\n");
  ASSERT_EQ(report.substr(report.size() - 2), "\r\n");

  std::size_t lengths[23];
  int count = 0;
  // The bound on `count` protects `lengths`; a further line would show in the total size below.
  for (std::size_t start = 0; start < report.size() && count < 23; ++count) {
    std::size_t end = report.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    lengths[count] = end - start;
    start = end + 2;
  }
  ASSERT_EQ(count, 23);
  EXPECT_EQ(lengths[0], 1u);
  for (int line = 1; line <= 17; ++line) EXPECT_EQ(lengths[line], 79u) << "line " << line + 1;
  EXPECT_EQ(lengths[18], 78u);
  EXPECT_EQ(lengths[19], 79u);
  EXPECT_EQ(lengths[22], 69u);  // no dates: ten characters short
  // Each length includes its CR LF. The total also covers the two lines of totals not measured
  // singly.
  EXPECT_EQ(report.size(), 3 + 17 * 81 + 80 + 2 * 81 + 2 * 71u);
}

TEST(ComposeReportTest, WidestValuesFit) {
  CallTally tally;
  ResetTally(tally);
  for (std::int32_t& count : tally.HourCount) count = 2147483647;
  for (std::int32_t& count : tally.SpeedCount) count = -2147483647 - 1;
  tally.EcCount = tally.AnsiCount = -2147483647 - 1;
  tally.FirstCaller = 0;
  tally.LastCaller = -2147483647 - 1;
  StoreText(tally.FirstDate, "12-31-1999");
  StoreText(tally.LastDate, "12-31-1999");
  tally.FirstDay = 0;
  tally.LastDay = 1e10;
  tally.FirstRecord = false;
  std::string report = Compose(tally, std::string(255, 'x'));
  // Bytes beyond the buffer's end are dropped, so an intact last line shows that everything
  // fitted.
  EXPECT_EQ(report.substr(report.size() - 14), "12-31-1999 \xB3\r\n");
  EXPECT_NE(report.find("Days in report: 10000000001 \xB3\r\n"), std::string::npos);
}

}  // namespace
