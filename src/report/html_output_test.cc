#include "report/html_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {

/// A calendar tally of a pass that counted nothing.
const CalendarTally& NoCalendar() {
  static CalendarTally calendar;
  StartCalendarTally(calendar, DateWindow{}, 0, true, 0);
  return calendar;
}

std::string Page(std::string_view name, const CallTally& tally) {
  RunSettings settings;
  StoreText(settings.SystemName, name);
  RunFacts run;
  run.today = CivilDayOf(2026, 12, 24);
  OutputText out;
  ReportFacts facts;
  MakeReportFacts(tally, settings.AllNodes, facts);
  ComposeHtml(settings, facts, NoCalendar(), run, out);
  std::string page(OutputView(out));
  ReleaseOutput(out);
  return page;
}

CallTally HourTally(std::map<int, std::int32_t> hours) {
  CallTally tally;
  ResetTally(tally);
  for (auto [hour, count] : hours) tally.HourCount[hour] = count;
  // FirstRecord stays set when no hour is given, which marks a tally without calls.
  tally.FirstRecord = hours.empty();
  return tally;
}

/// The height of each hour's bar, read from its rectangle and tooltip; absent: no bar.
std::map<int, double> BarHeights(const std::string& page) {
  static const std::regex kBar(
      "<rect class=\"bar\" x=\"[0-9.]+\" y=\"[0-9.]+\" width=\"[0-9.]+\" height=\"([0-9.]+)\">"
      "<title>([0-9]{2}):00 to [0-9]{2}:59: [0-9]+ calls?</title></rect>");
  std::map<int, double> heights;
  for (std::sregex_iterator it(page.begin(), page.end(), kBar), end; it != end; ++it) {
    heights[std::atoi((*it)[2].str().c_str())] = std::atof((*it)[1].str().c_str());
  }
  return heights;
}

/// The values written along the value axis, bottom first.
std::vector<std::string> AxisValues(const std::string& page) {
  static const std::regex kValue("<text class=\"axis\"[^>]*>([^<]*)</text>");
  std::vector<std::string> values;
  for (std::sregex_iterator it(page.begin(), page.end(), kValue), end; it != end; ++it) {
    values.push_back((*it)[1].str());
  }
  return values;
}

TEST(HtmlOutputTest, BarsStandInTrueProportionAndAnEmptyHourHasNone) {
  const std::string page = Page("B", HourTally({{0, 1}, {5, 3000}, {9, 1500}, {23, 7}}));
  const std::map<int, double> heights = BarHeights(page);
  ASSERT_EQ(heights.size(), 4u);
  EXPECT_NEAR(heights.at(9) * 2, heights.at(5), 0.2);
  EXPECT_NEAR(heights.at(0) * 3000, heights.at(5), 3000 * 0.1);
  EXPECT_NEAR(heights.at(23) * 3000 / 7, heights.at(5), 3000 / 7 * 0.1);
  // The axis in steps of 1, 2 or 5 times a power of ten up to the busiest hour;
  // only the busiest hour has its count written.
  EXPECT_EQ(AxisValues(page), (std::vector<std::string>{"0", "1000", "2000", "3000"}));
  EXPECT_NE(page.find(">3000</text>"), std::string::npos);
  EXPECT_EQ(page.find(">1500</text>"), std::string::npos);

  const std::string empty = Page("B", HourTally({}));
  EXPECT_TRUE(BarHeights(empty).empty());
  EXPECT_EQ(empty.find("<rect"), std::string::npos);
  EXPECT_NE(empty.find("no calls counted"), std::string::npos);
}

// The value axis: at most four steps of 1, 2 or 5 times a power of ten, its
// values in at most five characters.
TEST(HtmlOutputTest, TheValueAxisHasRoundSteps) {
  struct AxisCase {
    std::int32_t peak;
    std::vector<std::string> values;
  };
  const AxisCase cases[] = {
      {1, {"0", "1"}},
      {3, {"0", "1", "2", "3"}},
      {5, {"0", "2", "4", "6"}},
      {9, {"0", "5", "10"}},
      {154, {"0", "50", "100", "150", "200"}},
      {20000, {"0", "5000", "10k", "15k", "20k"}},
      {33000, {"0", "10k", "20k", "30k", "40k"}},
      {2147483647, {"0", "1000M", "2000M", "3000M"}},
  };
  for (const AxisCase& c : cases) {
    EXPECT_EQ(AxisValues(Page("B", HourTally({{7, c.peak}}))), c.values) << c.peak;
  }
}

TEST(HtmlOutputTest, TextsOfTheSettingsAreEscaped) {
  const std::string page =
      Page("<script>alert('x')</script></svg> & \"\x01\xC9", HourTally({{3, 2}}));
  const std::string shown =
      "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&lt;/svg&gt; &amp; &quot;\u263A\u2554";
  EXPECT_NE(page.find("<h1>Calls to " + shown + "</h1>"), std::string::npos);
  EXPECT_NE(page.find("<title>Calls to " + shown + "</title>"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("</svg>"), page.rfind("</svg>"));  // the graph's own end, once (no days)
  // Nothing is fetched: no address of any kind in the page.
  EXPECT_EQ(page.find("src="), std::string::npos);
  EXPECT_EQ(page.find("href="), std::string::npos);
  EXPECT_EQ(page.find("url("), std::string::npos);
}

}  // namespace
