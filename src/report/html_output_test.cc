#include "report/html_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <string_view>

namespace {

std::string Page(std::string_view name, const CallTally& tally) {
  RunSettings settings;
  StoreText(settings.SystemName, name);
  RunFacts run;
  run.today = CivilDayOf(2026, 12, 24);
  OutputText out;
  ReportFacts facts;
  MakeReportFacts(tally, settings.AllNodes, facts);
  ComposeHtml(settings, facts, run, out);
  std::string page(OutputView(out));
  ReleaseOutput(out);
  return page;
}

CallTally HourTally(std::map<int, std::int32_t> hours) {
  CallTally tally;
  ResetTally(tally);
  for (auto [hour, count] : hours) tally.HourCount[hour] = count;
  tally.FirstRecord = hours.empty();
  return tally;
}

/// The height of each hour's bar, read from its rectangle and tooltip; absent: no bar.
std::map<int, double> BarHeights(const std::string& page) {
  static const std::regex kBar(
      "<rect class=\"bar\" x=\"[0-9]+\" y=\"[0-9.]+\" width=\"[0-9]+\" height=\"([0-9.]+)\">"
      "<title>([0-9]{2}):00 to [0-9]{2}:59: [0-9]+ calls?</title></rect>");
  std::map<int, double> heights;
  for (std::sregex_iterator it(page.begin(), page.end(), kBar), end; it != end; ++it) {
    heights[std::atoi((*it)[2].str().c_str())] = std::atof((*it)[1].str().c_str());
  }
  return heights;
}

TEST(HtmlOutputTest, BarsStandInTrueProportionAndAnEmptyHourHasNone) {
  const std::string page = Page("B", HourTally({{0, 1}, {5, 3000}, {9, 1500}, {23, 7}}));
  const std::map<int, double> heights = BarHeights(page);
  ASSERT_EQ(heights.size(), 4u);
  EXPECT_DOUBLE_EQ(heights.at(5), 200.0);
  EXPECT_DOUBLE_EQ(heights.at(9), 100.0);
  EXPECT_NEAR(heights.at(0), 200.0 / 3000, 0.1);
  EXPECT_NEAR(heights.at(23), 7 * 200.0 / 3000, 0.1);
  // The busiest three have their counts written; an hour of one call does not.
  EXPECT_NE(page.find("text-anchor=\"middle\">3000</text>"), std::string::npos);
  EXPECT_NE(page.find("text-anchor=\"middle\">1500</text>"), std::string::npos);
  EXPECT_NE(page.find("text-anchor=\"middle\">7</text>"), std::string::npos);
  EXPECT_EQ(page.find("text-anchor=\"middle\">1</text>"), std::string::npos);

  const std::string empty = Page("B", HourTally({}));
  EXPECT_TRUE(BarHeights(empty).empty());
  EXPECT_EQ(empty.find("<rect"), std::string::npos);
  EXPECT_NE(empty.find("no calls counted"), std::string::npos);
}

TEST(HtmlOutputTest, TextsOfTheSettingsAreEscaped) {
  const std::string page =
      Page("<script>alert('x')</script></svg> & \"\x01\xC9", HourTally({{3, 2}}));
  const std::string shown =
      "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&lt;/svg&gt; &amp; &quot;\u263A\u2554";
  EXPECT_NE(page.find("<h1>Calls to " + shown + "</h1>"), std::string::npos);
  EXPECT_NE(page.find("<title>Calls to " + shown + "</title>"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("</svg>"), page.rfind("</svg>"));  // the graph's own end, once
  // Nothing is fetched: no address of any kind in the page.
  EXPECT_EQ(page.find("src="), std::string::npos);
  EXPECT_EQ(page.find("href="), std::string::npos);
  EXPECT_EQ(page.find("url("), std::string::npos);
}

}  // namespace
