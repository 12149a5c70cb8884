/*
 * Compares the padded texts of FormatInteger and FormatReal, spaces included, with tables of
 * expected results.
 */
#include "util/number_formatting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FormatTest, IntegerIsRightAlignedAndNeverCut) {
  struct Case {
    std::int32_t value;
    int width;
    std::string text;
  } cases[] = {
      {31, 4, "  31"},
      {-5, 4, "  -5"},
      {12345, 4, "12345"},
      {0, 0, "0"},
      {INT32_MIN, 0, "-2147483648"},
      {INT32_MAX, 7, "2147483647"},
      {7, 7, "      7"},
      {-1, 0, "-1"},
  };
  // 12345 in width 4 leaves 4 - 5 = -1 spaces to add, so the digits come back bare, as they do for
  // width 0.
  for (const Case& c : cases) EXPECT_EQ(TextView(FormatInteger(c.value, c.width)), c.text);
}

TEST(FormatTest, RealWithNoDecimals) {
  struct Case {
    double value;
    std::string text;
  } cases[] = {
      {1, "   1"},
      {31, "  31"},
      {0, "   0"},
      {12345, "12345"},
      {-3, "  -3"},
      {36525, "36525"},
      {-99999999999.0, "-99999999999"},
      {99999999999.0, "99999999999"},
  };
  // Each row uses width 4 and no decimals, so -3 gains two spaces and no point is printed.
  for (const Case& c : cases) EXPECT_EQ(TextView(FormatReal(c.value, 4, 0)), c.text);
  EXPECT_EQ(TextView(FormatReal(2.5, 6, 2)), "  2.50");
  // Values no caller makes still give a text and never overflow it.
  EXPECT_LE(FormatReal(1e300, 4, 0).length, 255);
}

}  // namespace
