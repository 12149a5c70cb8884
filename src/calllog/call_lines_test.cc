#include "calllog/call_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "util/number_parsing.h"

namespace {

/// The caller number by the number rule, from the header's ninth character on.
std::int32_t ByTheRule(std::string_view header) {
  header = StripBlanks(header);
  return ParseInteger(header.size() > 8 ? header.substr(8) : std::string_view()).value;
}

// The caller number of a header: the reading of the common form as one word,
// and every other form, give what the number rule gives.
TEST(CallLinesTest, CallerNumberAgreesWithTheNumberRule) {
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
      {"CALLER # 2147483648", 0},
      {"CALLER # 0", 0},
      {"CALLER # ", 0},
      {"CALLER #", 0},
      {"CALLER #  12", 12},
      {"CALLER # 12 ", 0},
      {"CALLER # 1:2", 0},
      {"CALLER # -5", -5},
      {"CALLER # $FF", 255},
      {"  CALLER # 42", 42},
      {"*** CALLER # 7", 0},
      {"12345678 90", 90},
      // The quick reading counts from the first character after the blanks.
      {"  234567 89", 9},
      // Nine bytes that are no digits must not carry the quick reading past its range.
      {"CALLER # \xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 0},
  };
  // A header as the line reader hands it out: its line end and more digits behind it.
  const auto number_of = [](const std::string& header) {
    const std::string bytes = header + "\r\n98765432";
    return CallerNumberOf(std::string_view(bytes.data(), header.size()));
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(number_of(c.header), c.number) << '"' << c.header << '"';
  }
  std::mt19937 random(1994);
  const std::string alphabet = "0123456789 /:";
  for (int round = 0; round < 20000; ++round) {
    std::string header = "CALLER # ";
    for (std::size_t n = random() % 11; n > 0; --n) header += alphabet[random() % alphabet.size()];
    EXPECT_EQ(number_of(header), ByTheRule(header)) << '"' << header << '"';
  }
}

// The node marker at every place of lines of every length, with copies of it and
// digits in the bytes behind the line, which must not count.
TEST(CallLinesTest, NodeMarkerCountsOnlyWithinTheLineAndWithoutADigitBehind) {
  const auto holds = [](const std::string& line, std::string_view marker) {
    const std::string bytes = line + "7" + std::string(marker) + std::string(marker) + "    ";
    return HoldsNodeMarker(std::string_view(bytes.data(), line.size()), marker);
  };
  for (std::string_view marker : {"Node 1", "Node 12", "Node x"}) {
    for (std::size_t length = 0; length <= 40; ++length) {
      EXPECT_FALSE(holds(std::string(length, '.'), marker)) << length;
      for (std::size_t at = 0; at + marker.size() <= length; ++at) {
        std::string line(length, '.');
        line.replace(at, marker.size(), marker);
        const bool at_end = at + marker.size() == length;
        EXPECT_TRUE(holds(line, marker)) << marker << " at " << at << " of " << length;
        // Without its last character, cut off by the line's end, it does not count.
        EXPECT_FALSE(holds(line.substr(0, at + marker.size() - 1), marker))
            << marker << " cut at " << at << " of " << length;
        if (!at_end) {
          line[at + marker.size()] = '0';
          EXPECT_FALSE(holds(line, marker)) << marker << " at " << at << " of " << length;
          // A second marker, behind the first that a digit follows, counts.
          if (at + 2 * marker.size() + 1 <= length) {
            line.replace(at + marker.size() + 1, marker.size(), marker);
            EXPECT_TRUE(holds(line, marker)) << marker << " twice at " << at << " of " << length;
          }
        }
      }
    }
  }
}

// "ANSI" at every place of lines of every length, with a copy of it in the bytes
// behind the line, which must not count.
TEST(CallLinesTest, AnsiCountsOnlyWithinTheLine) {
  const auto holds = [](const std::string& line) {
    const std::string bytes = line + "ANSI" + std::string(16, ' ');
    return HoldsAnsi(std::string_view(bytes.data(), line.size()));
  };
  for (std::size_t length = 0; length <= 40; ++length) {
    EXPECT_FALSE(holds(std::string(length, 'A'))) << length;
    for (std::size_t at = 0; at + kAnsiText.size() <= length; ++at) {
      std::string line(length, 'N');
      line.replace(at, kAnsiText.size(), kAnsiText);
      EXPECT_TRUE(holds(line)) << "at " << at << " of " << length;
      EXPECT_FALSE(holds(line.substr(0, at + kAnsiText.size() - 1))) << "cut at " << at;
    }
  }
}

}  // namespace
