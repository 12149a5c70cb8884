/*
 * Runs tables of texts through the integer and real parsers; a failed check prints its text in
 * quotes, so blanks show, and the remaining rows still run.
 */
#include "util/number_parsing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ParseIntegerTest, ValueAndStatus) {
  struct Case {
    std::string text;
    // Zero in each row with a nonzero status. Hexadecimal may fill all 32 bits, so "$FFFFFFFF" is
    // -1, while decimal stops at 2147483647 either side of zero.
    std::int32_t value;
    // Zero for success, else the 1-based position where parsing stopped: 3 for "12a", and one past
    // the end for "-", which gives 2.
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
  for (const Case& c : cases) {
    ParsedInteger p = ParseInteger(c.text);
    EXPECT_EQ(p.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(p.status, c.status) << '"' << c.text << '"';
  }
}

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
  // 19E9 exceeds 32 bits, so the result must not pass through a 32-bit integer.
  EXPECT_GT(ParseReal("19E9"), 1.8e10);
}

}  // namespace
