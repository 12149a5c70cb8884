#include "calllog/call_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

// The caller number of a header read in place: the one-word reading of the
// common form, and every other form, give what the number rule gives.
TEST(CallLinesTest, CallerNumberInPlaceAgreesWithTheNumberRule) {
  constexpr std::int32_t kAnyNumber = -1;  // the number rule's answer, whatever it is
  struct NumberCase {
    std::string header;
    std::int32_t number;
  };
  const NumberCase cases[] = {
      {"CALLER # 1", 1},
      {"CALLER # 1771", 1771},
      {"CALLER # 00001771", 1771},
      {"CALLER # 99999999", 99999999},
      {"CALLER # 123456789", 123456789},
      {"CALLER # 2147483647", 2147483647},
      {"CALLER # 0", 0},
      {"CALLER # ", kAnyNumber},
      {"CALLER #", kAnyNumber},
      {"CALLER #  12", kAnyNumber},
      {"CALLER # 12 ", kAnyNumber},
      {"CALLER # 1:2", kAnyNumber},
      {"CALLER # 1/2", kAnyNumber},
      {"CALLER # -5", kAnyNumber},
      {"CALLER # $FF", kAnyNumber},
      {"  CALLER # 42", 42},
      {"*** CALLER # 7", kAnyNumber},
      {"12345678 90", 90},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE('"' + c.header + '"');
    // Bytes behind the header as in the read buffer: its line end and more digits.
    const std::string buffer = c.header + "\r\n98765432";
    const std::string_view header(buffer.data(), c.header.size());
    EXPECT_EQ(CallerNumberInPlace(header), CallerNumberOf(header));
    if (c.number != kAnyNumber) {
      EXPECT_EQ(CallerNumberInPlace(header), c.number);
    }
  }
  std::mt19937 random(1994);
  const std::string alphabet = "0123456789 /:";
  for (int round = 0; round < 20000; ++round) {
    std::string header = "CALLER # ";
    for (std::size_t n = random() % 11; n > 0; --n) header += alphabet[random() % alphabet.size()];
    const std::string buffer = header + "\r\n0123456789";
    const std::string_view view(buffer.data(), header.size());
    EXPECT_EQ(CallerNumberInPlace(view), CallerNumberOf(view)) << '"' << header << '"';
  }
}

}  // namespace
