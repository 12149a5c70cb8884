#include "calllog/scan/header_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calllog/record_rules.h"
#include "model/line_rule.h"
#include "model/memory_text.h"

namespace {

bool HoldsMark(std::string_view line) { return line.find(kCallerMark) != std::string_view::npos; }

// Skipping must find exactly the lines a plain read finds to hold the mark: the
// mark past the 255th character, cut by that limit, split by a line end or led by
// a line feed, right behind runs of '#', of " #", of "R #", of 'C' and of a 'C' seven
// in front of a '#' (the pair the index holds), and every line end falling across the
// edge of a buffer fill; in a text of either kind of line end. The
// lines read in between say they may hold the mark whenever they do.
TEST(HeaderSearchTest, SkipsToTheLinesThatHoldTheMark) {
  const std::string mark(kCallerMark);
  const std::string crlf_text =
      "a #\r\n" + mark + " 1\r\n#\r\n" + std::string(250, 'x') + mark + " 2\r\n" +
      std::string(247, 'y') + mark + " 3\r\n" + std::string(300, 'z') + mark +
      " 4\r\nCALLER\r\n# 5\r\n" + "\n" + mark + " 6\r\n\r\n\n" + mark + " 7\n\r" + mark + "\r" +
      mark + " 9\r" + "#######" + mark + " 10\r\n#" + mark + " 11\r\n" + std::string(300, '#') +
      "\r\n" + mark + " 12\r\n" + std::string(240, '#') + mark + " 13\r\n" + std::string(248, '#') +
      mark + " 14\r\n # # # # # # # # #" + mark + " 15\r\nR #R #R #R" + mark + " 16\r\nR#" + mark +
      " 17\r\n" + std::string(245, 'R') + " #" + mark + " 18\r\n" + std::string(246, 'R') + " #" +
      mark + " 19\r\nC      #C      #CALLER#" + mark + " 20\r\n" + std::string(300, 'C') + "\r\n" +
      std::string(247, 'C') + mark + " 21\r\n" + std::string(248, 'C') + mark +
      " 22\r\nCALLER\r\n #\r\n" + mark;
  const std::string lf_text = "x\n" + mark + " 1\r\n" + std::string(250, 'x') + mark + " 2\n" +
                              "CALLER\n# 3\n\r" + mark + " 4\n" + std::string(300, '#') + "\n" +
                              mark + " 5\r" + mark + " 6\n";
  // A byte 0 in front of the mark, before any line end is read, is text.
  const std::string zero_in_front =
      std::string("\0", 1) + mark + " 1\r\n" + mark + " 2\r\nx " + mark + " 3\r\n";
  for (const std::string& text : {crlf_text, lf_text, zero_in_front}) {
    std::vector<std::string> expected;
    const std::string_view readable = ReadableBytes(text);
    for (std::size_t position = 0; position < readable.size();) {
      const std::string_view line = NextExpectedLine(readable, position);
      if (HoldsMark(line)) expected.emplace_back(line);
    }
    ASSERT_GE(expected.size(), 3u) << text;
    for (std::size_t capacity : {1, 2, 3, 5, 8, 9, 13, 64, 255, 256, 257, 300, 4096, 9000}) {
      for (bool skipping : {true, false}) {
        SCOPED_TRACE("capacity " + std::to_string(capacity) + (skipping ? ", skipping" : ""));
        MemoryText memory(text, capacity);
        TextReader& log = memory.reader;
        static HeaderIndex index;
        StartHeaderSearch(log, index);
        std::vector<std::string> found;
        while (!AtEndOfText(log)) {
          std::string_view line;
          if (skipping) {
            const bool at_mark = SkipToHeader(log, index);
            line = ReadLineView(log);
            // A skip that says it stopped at the mark is right; one that did not say
            // so may still stand in front of such a line, at the edge of a fill.
            if (at_mark) {
              EXPECT_TRUE(HoldsMark(line));
            }
          } else {
            bool may_hold = false;
            line = ReadMarkedLine(log, index.pairs, may_hold);
            if (HoldsMark(line)) {
              EXPECT_TRUE(may_hold) << line;
            }
          }
          if (HoldsMark(line)) found.emplace_back(line);
        }
        EXPECT_EQ(found, expected);
      }
    }
  }
}

}  // namespace
