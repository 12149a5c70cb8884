#include "calllog/scan/fill_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "calllog/scan/vector_width.h"
#include "platform/line_reader.h"

namespace {

// The index of a fill, at every width this processor offers, against the plain
// index that finds each byte with memchr: texts of every length up to a few
// words, full of the bytes sought, with a pair split at each word's edge. A stop
// byte in the text is never missed (one past the end may be reported: the
// reader then finds none in the text).
TEST(FillIndexTest, EveryWidthGivesThePlainIndex) {
  const char kPair[2] = {' ', '#'};
  std::mt19937 random(27);
  const bool wide = WideVectorsInUse();
  for (std::size_t length = 0; length <= 300; ++length) {
    for (int round = 0; round < 4; ++round) {
      // One byte in front of the text and the rest of its last word can be read.
      std::vector<char> bytes(1 + length + 64, '\x1a');
      for (std::size_t i = 0; i <= length; ++i) bytes[i] = " #\r\nx"[random() % 5];
      if (round == 3 && length > 0) bytes[1 + random() % length] = '\x1a';
      const char* text = bytes.data() + 1;
      const std::size_t words = (length + 63) / 64 + 1;
      std::vector<std::uint64_t> want_lines(words), want_pairs(words);
      SetBitsOfByte(text, length, '\r', want_lines.data());
      SetBitsOfByte(text, length, kPair[1], want_pairs.data(), &kPair[0]);
      const bool want_stop = std::string_view(text, length).find('\x1a') != std::string_view::npos;
      for (bool use_wide : {false, true}) {
        if (use_wide && !wide) continue;
        WideVectorsInUse() = use_wide;
        std::vector<std::uint64_t> lines(words), pairs(words);
        const bool stop =
            IndexLinesAndPairs(text, length, '\r', kPair, '\x1a', lines.data(), pairs.data());
        SCOPED_TRACE("length " + std::to_string(length) + (use_wide ? ", 32 bytes" : ""));
        EXPECT_TRUE(stop || !want_stop);
        for (std::size_t w = 0; w + 1 < words; ++w) {
          EXPECT_EQ(lines[w], want_lines[w]) << "word " << w;
          EXPECT_EQ(pairs[w], want_pairs[w]) << "word " << w;
        }
      }
      WideVectorsInUse() = wide;
    }
  }
}

}  // namespace
