/*
 * Turns tallies into the four lines of totals and compares them byte for byte. A tally passes
 * through MakeReportFacts, which works out the calls and days to show, and then through
 * FormatStatisticsBlock, so the tests cover both steps. They start from a reset tally or a usual
 * month and change only the fields they are about. Byte 0xB3 is the bar; a value too wide for its
 * columns is written whole and moves the bars after it to the right.
 */
#include "report/statistics_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Copies of the four lines, since the block they come from ends with Format.
struct Lines {
  std::string one, two, three, four;
};

Lines Format(const CallTally& tally, bool all_nodes = true) {
  StatisticsBlock block;
  ReportFacts facts;
  MakeReportFacts(tally, all_nodes, facts);
  FormatStatisticsBlock(facts, block);
  return {std::string(TextView(block.Line[0])), std::string(TextView(block.Line[1])),
          std::string(TextView(block.Line[2])), std::string(TextView(block.Line[3]))};
}

// The reset comes before any field is set, so a test can name just the values it needs.
CallTally Tally() {
  CallTally tally;
  ResetTally(tally);
  return tally;
}

/// A tally of a board that took calls from 03-01-1994 to 03-31-1994.
CallTally MonthTally() {
  CallTally tally = Tally();
  std::int32_t speeds[kSpeedCount] = {12, 1, 23, 456, 7, 89, 1234, 5};
  for (int i = 0; i < kSpeedCount; ++i) tally.SpeedCount[i] = speeds[i];
  tally.EcCount = 1320;
  tally.AnsiCount = 977;
  // With all nodes counted, the calls shown are last minus first plus one: 2827 - 1001 + 1 = 1827.
  tally.FirstCaller = 1001;
  tally.LastCaller = 2827;
  StoreText(tally.FirstDate, "03-01-1994");
  StoreText(tally.LastDate, "03-31-1994");
  // The days count both ends: 2449456 - 2449426 + 1 = 31. They are set apart from the date texts,
  // which are shown as they stand.
  tally.FirstDay = 2449426;
  tally.LastDay = 2449456;
  // While FirstRecord is true the tally counts as empty, and calls and days show 0 whatever the
  // other fields hold.
  tally.FirstRecord = false;
  return tally;
}

TEST(FormatStatisticsBlockTest, LinesOfAUsualMonth) {
  Lines lines = Format(MonthTally());
  EXPECT_EQ(lines.one,
            "\xB3 Local:   12 \xB3  300:    1 \xB3  1200:   23 \xB3  2400:  456 "
            "\xB3Number of Calls: 1827 \xB3");
  EXPECT_EQ(lines.two,
            "\xB3  4800:    7 \xB3 9600:   89 \xB3 14400: 1234 \xB3 16800:    5 "
            "\xB3 Days in report:   31 \xB3");
  EXPECT_EQ(lines.three,
            "\xB3 Error Correction Connects:    1320     \xB3 Reports Generated From: "
            "03-01-1994 \xB3");
  EXPECT_EQ(lines.four,
            "\xB3 ANSI Graphics Selected By:     977     \xB3                     To: "
            "03-31-1994 \xB3");
}

TEST(FormatStatisticsBlockTest, BarsLineUpWhenEveryValueFits) {
  Lines lines = Format(MonthTally());
  for (const std::string* line : {&lines.one, &lines.two, &lines.three, &lines.four}) {
    ASSERT_EQ(line->size(), 79u) << *line;
    std::string bars;
    for (std::size_t i = 0; i < line->size(); ++i) {
      // Columns are counted from 1, as on a screen.
      if ((*line)[i] == '\xB3') bars += std::to_string(i + 1) + " ";
    }
    // The two speed lines have a bar before each of their four speeds; the other two share only
    // the bars at 1, 42 and 79 with them.
    bool speeds = line == &lines.one || line == &lines.two;
    EXPECT_EQ(bars, speeds ? "1 15 28 42 56 79 " : "1 42 79 ") << *line;
  }
}

TEST(FormatStatisticsBlockTest, NoCallsGivesZerosAndEmptyDates) {
  Lines lines = Format(Tally());
  EXPECT_EQ(lines.one,
            "\xB3 Local:    0 \xB3  300:    0 \xB3  1200:    0 \xB3  2400:    0 "
            "\xB3Number of Calls:    0 \xB3");
  EXPECT_EQ(lines.two,
            "\xB3  4800:    0 \xB3 9600:    0 \xB3 14400:    0 \xB3 16800:    0 "
            "\xB3 Days in report:    0 \xB3");
  EXPECT_EQ(lines.three,
            "\xB3 Error Correction Connects:       0     \xB3 Reports Generated From:  \xB3");
  EXPECT_EQ(lines.four,
            "\xB3 ANSI Graphics Selected By:       0     \xB3                     To:  \xB3");
  // Ten short of the usual 79, the length of the date left out.
  EXPECT_EQ(lines.three.size(), 69u);
}

TEST(FormatStatisticsBlockTest, WideValuesAreWrittenInFull) {
  CallTally tally = MonthTally();
  tally.SpeedCount[k2400] = 12345;
  // Written as a subtraction because 2147483648 does not fit in an int, so it cannot simply be
  // negated.
  tally.SpeedCount[k16800] = -2147483647 - 1;
  tally.EcCount = 12345678;
  tally.AnsiCount = 2147483647;
  tally.FirstCaller = 1;
  tally.LastCaller = 123456789;
  Lines lines = Format(tally);
  EXPECT_EQ(lines.one,
            "\xB3 Local:   12 \xB3  300:    1 \xB3  1200:   23 \xB3  2400: 12345 "
            "\xB3Number of Calls: 123456789 \xB3");
  EXPECT_EQ(lines.two,
            "\xB3  4800:    7 \xB3 9600:   89 \xB3 14400: 1234 \xB3 16800: -2147483648 "
            "\xB3 Days in report:   31 \xB3");
  // Eight digits in seven columns move the second bar from column 42 to 43; the ten digits in the
  // next line move it to 45.
  EXPECT_EQ(lines.three.substr(0, 43), "\xB3 Error Correction Connects: 12345678     \xB3");
  EXPECT_EQ(lines.four.substr(0, 45), "\xB3 ANSI Graphics Selected By: 2147483647     \xB3");
}

TEST(FormatStatisticsBlockTest, CallsShown) {
  struct Case {
    bool all_nodes;
    std::int32_t first, last;
    std::string_view shown;
    // Rows that leave this out are tallies with a call counted.
    bool counted = true;
  } cases[] = {
      {true, 1001, 2827, "1827"},
      {true, 5, 5, "   1"},
      {true, 0, 0, "   1"},
      {true, 900, 100, "-799"},
      {false, 0, 42, "  42"},
      // No call counted shows none, in either mode.
      {true, 0, 0, "   0", false},
      {false, 0, 0, "   0", false},
      // The span wraps around in 32 bits.
      {true, -2000000000, 2000000000, "-294967295"},
      {true, 0, 2147483647, "-2147483648"},
      {false, 0, 2147483647, "2147483647"},
  };
  for (const Case& c : cases) {
    CallTally tally = MonthTally();
    tally.FirstCaller = c.first;
    tally.LastCaller = c.last;
    tally.FirstRecord = !c.counted;
    Lines lines = Format(tally, c.all_nodes);
    // The count starts at offset 73 because the month's speeds fit their four columns; a wider
    // speed would shift it. For a single node the last caller number is shown as it is, so 42
    // stays 42. From -2000000000 to 2000000000 the span is 4000000001, less 2^32 -294967295.
    EXPECT_EQ(lines.one.substr(73), std::string(c.shown) + " \xB3")
        << c.first << ".." << c.last << (c.all_nodes ? " all nodes" : " one node")
        << (c.counted ? "" : ", none counted");
  }
}

TEST(FormatStatisticsBlockTest, DaysShown) {
  struct Case {
    double first, last;
    std::string_view shown;
    bool counted = true;
  } cases[] = {
      {2449440, 2449440, "   1"},  // one day
      {2415033, 2451557, "36525"}, {2449440, 2449435, "  -4"},  {2449440, 2449439, "   0"},
      {2449440, 2448440, "-999"},  {2449440, 2447440, "-1999"}, {0, 0, "   1"},
      {0, 0, "   0", false},  // no call counted: no day
  };
  for (const Case& c : cases) {
    CallTally tally = MonthTally();
    tally.FirstDay = c.first;
    tally.LastDay = c.last;
    tally.FirstRecord = !c.counted;
    Lines lines = Format(tally);
    EXPECT_EQ(lines.two.substr(73), std::string(c.shown) + " \xB3")
        << c.first << ".." << c.last << (c.counted ? "" : ", none counted");
  }
}

}  // namespace
