/*
 * Runs the number parsers and formatters over tables of inputs and expected results, one table and
 * one loop in each test. The parser tables hold malformed texts next to good ones, because a
 * refused text has a defined result too: value 0, and for integers a position. The formatter
 * tables check padding and sign.
 */
#include "util/conversions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The expected status is the 1-based place of the first misfit, or one past the end when the text
// stops too early. "$100000000" gives 10: the "$" is at 1, and the ninth significant digit stands
// at 10. "-2147483648" is refused at 11 because the decimal limit is checked before the sign is
// applied.
TEST(ParseIntegerTest, ValueAndStatus) {
  struct Case {
    std::string text;
    std::int32_t value;
    int status;
  } cases[] = {
      {"  12", 12, 0},
      {"12 ", 0, 3},
      {"", 0, 1},
      {"   ", 0, 4},
      {"-", 0, 2},
      {"+", 0, 2},
      {"$", 0, 2},
      {"-$", 0, 3},
      {"$1f", 31, 0},
      {"$1F", 31, 0},
      {"-$1f", -31, 0},
      {"1 2", 0, 2},
      {"2147483647", 2147483647, 0},
      {"2147483648", 0, 10},
      {"-2147483647", -2147483647, 0},
      {"-2147483648", 0, 11},
      {"99999999999", 0, 10},
      {"\t5", 0, 1},
      {"70000", 70000, 0},
      {"+5", 5, 0},
      {"007", 7, 0},
      {"$FFFFFFFF", -1, 0},
      {"$80000000", INT32_MIN, 0},
      {"-$80000000", INT32_MIN, 0},
      {"$000000001", 1, 0},
      {"$100000000", 0, 10},
      {"$1g", 0, 3},
      {"12a", 0, 3},
      {"--1", 0, 2},
      {" 7", 7, 0},
      {"7:", 0, 2},
  };
  // Failure messages put the text in quotes, so that leading and trailing spaces can be seen.
  for (const Case& c : cases) {
    ParsedInteger p = ParseInteger(c.text);
    EXPECT_EQ(p.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(p.status, c.status) << '"' << c.text << '"';
  }
}

// ParseReal has no status, so an expected 0 stands for a refused text as well as for a true zero.
TEST(ParseRealTest, Values) {
  struct Case {
    std::string text;
    double value;
  } cases[] = {
      {" 5", 5},       {"5 ", 0}, {"05", 5},       {"-1", -1},  {"1-", 0},     {"19.5", 19.5},
      {"19E3", 19000}, {"ab", 0}, {"", 0},         {".5", 0.5}, {"5.", 5},     {".", 0},
      {"1e-1", 0.1},   {"1E", 0}, {"+1994", 1994}, {"-", 0},    {"2e+2", 200}, {"1.5e1", 15},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ParseReal(c.text), c.value) << '"' << c.text << '"';
  // 19E9 does not fit in 32 bits, so this fails if the value passes through such an integer.
  EXPECT_GT(ParseReal("19E9"), 1.8e10);
}

// The width is a minimum: 7 at width 7 gets six spaces, while 12345 at width 4 keeps its five
// digits.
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
  for (const Case& c : cases) EXPECT_EQ(TextView(FormatReal(c.value, 4, 0)), c.text);
  // "2.50" has four characters, so width 6 puts two spaces in front.
  EXPECT_EQ(TextView(FormatReal(2.5, 6, 2)), "  2.50");
  // Values no caller makes still give a text and never overflow it.
  EXPECT_LE(FormatReal(1e300, 4, 0).length, 255);
}

}  // namespace
