/*
 * Runs each writer on an empty output and compares the bytes with those expected. Both tests are
 * tables of Case: a lambda makes the call, Written collects what it appended and frees the buffer,
 * and a loop compares. A new form needs only a new row, and since each row gets its own output,
 * their order does not matter.
 */
#include "report/output_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

/// What `write` adds to an empty output.
std::string Written(const std::function<void(OutputText&)>& write) {
  OutputText out;
  write(out);
  // The view points into the output's buffer, so the text is copied before the release.
  std::string text(OutputView(out));
  ReleaseOutput(out);
  return text;
}

/// A piece written into an empty output, and the bytes it must give.
struct Case {
  // Printed when the comparison fails, as the loop itself does not tell which row it was.
  const char* what;
  std::function<void(OutputText&)> write;
  std::string expected;
};

constexpr std::string_view kMinus = "\xE2\x88\x92";  // U+2212
constexpr std::string_view kPercent = "\xC2\xA0%";   // a no-break space, then the sign

TEST(OutputTextTest, FiguresAreWrittenAsThePageShowsThem) {
  // Several rows sit on the edge of a branch: 9999 is the last count written without a letter, and
  // the lowest number has no positive counterpart in 64 bits. For 2 of 3 the share is 4000 / 3 =
  // 1333 half tenths, which gives 667 tenths. The rise from 8 to 12 is 4 of 8, while a rise from 0
  // has nothing to be a share of.
  const Case cases[] = {
      {"lowest number", [](OutputText& out) { AddNumber(out, INT64_MIN); }, "-9223372036854775808"},
      {"negative tenths", [](OutputText& out) { AddTenths(out, -5); }, "-0.5"},
      {"whole tenths", [](OutputText& out) { AddTenths(out, 120); }, "12.0"},
      {"share rounds a half tenth up", [](OutputText& out) { AddShare(out, 1, 16); },
       "6.3" + std::string(kPercent)},
      {"share rounds to the nearest tenth", [](OutputText& out) { AddShare(out, 2, 3); },
       "66.7" + std::string(kPercent)},
      {"share of nothing", [](OutputText& out) { AddShare(out, 0, 0); }, "-"},
      {"short count as it is", [](OutputText& out) { AddShortCount(out, 9999); }, "9999"},
      {"short count in thousands", [](OutputText& out) { AddShortCount(out, 12000); }, "12k"},
      {"short count in tenths of thousands", [](OutputText& out) { AddShortCount(out, 12500); },
       "12.5k"},
      {"short count in millions", [](OutputText& out) { AddShortCount(out, 25000000); }, "25M"},
      {"short count in tenths of millions", [](OutputText& out) { AddShortCount(out, 25500000); },
       "25.5M"},
      {"one call", [](OutputText& out) { AddCalls(out, 1); }, "1 call"},
      {"no calls", [](OutputText& out) { AddCalls(out, 0); }, "0 calls"},
      {"hour of the day", [](OutputText& out) { AddHourOfDay(out, 7); }, "07:00"},
      {"no change", [](OutputText& out) { AddChange(out, 5, 5); }, "none"},
      {"a rise", [](OutputText& out) { AddChange(out, 12, 8); },
       "+4 <span>(+50.0" + std::string(kPercent) + ")</span>"},
      {"a fall", [](OutputText& out) { AddChange(out, 6, 8); },
       std::string(kMinus) + "2 <span>(" + std::string(kMinus) + "25.0" + std::string(kPercent) +
           ")</span>"},
      {"a rise from nothing has no share", [](OutputText& out) { AddChange(out, 3, 0); }, "+3"},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.write), c.expected) << c.what;
}

TEST(OutputTextTest, TextsOfTheLogAreEscapedForThePageAndAsJsonStrings) {
  // The same byte can differ between the two outputs: 0x01 is drawn as U+263A on the page but
  // stays a control character in JSON, written as an escape. Byte 0x82 is U+00E9 in both. In the
  // path, the two bytes of U+00E9 are kept together and only the 0xFF after them is replaced.
  const Case cases[] = {
      {"page marks", [](OutputText& out) { AddEscaped(out, "<a href='x'>&\""); },
       "&lt;a href=&#39;x&#39;&gt;&amp;&quot;"},
      {"page control byte as its picture", [](OutputText& out) { AddEscaped(out, "\x01"); },
       "\xE2\x98\xBA"},
      {"page code page byte", [](OutputText& out) { AddEscaped(out, "\x82"); }, "\xC3\xA9"},
      {"JSON quote and backslash", [](OutputText& out) { AddJsonString(out, "a\"b\\"); },
       "\"a\\\"b\\\\\""},
      {"JSON control bytes", [](OutputText& out) { AddJsonString(out, "\t\x01\x7F"); },
       "\"\\t\\u0001\\u007f\""},
      {"JSON code page byte", [](OutputText& out) { AddJsonString(out, "\x82"); }, "\"\xC3\xA9\""},
      {"JSON path keeps UTF-8, not a stray byte",
       [](OutputText& out) { AddJsonPath(out, "\xC3\xA9\xFF"); }, "\"\xC3\xA9\xEF\xBF\xBD\""},
      {"JSON date", [](OutputText& out) { AddJsonDate(out, true, "1994-01-01"); },
       "\"1994-01-01\""},
      {"JSON date not known", [](OutputText& out) { AddJsonDate(out, false, ""); }, "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.write), c.expected) << c.what;
}

}  // namespace
