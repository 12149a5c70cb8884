#include "calllog/scan/fill_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "calllog/scan/vector_width.h"
#include "platform/line_reader.h"

namespace {

// The places where the bytes of `pair` stand, found one place after the other.
void SetBitsOfPairSlowly(const char* text, std::size_t length, BytePair pair,
                         std::vector<std::uint64_t>& bits) {
  for (std::size_t place = 0; place < length; ++place) {
    if (text[place] == pair.back && *(text + place - pair.span) == pair.front) {
      bits[place / 64] |= std::uint64_t{1} << (place % 64);
    }
  }
}

// The index of a fill at one width of vector block (the plain index in the plain
// build), against the reader's plain index of the line ends and the places of the
// pair found one by one: texts of every length up to a few words, full of the
// bytes sought, with a pair split at each word's edge, the pair's bytes side by
// side and apart. A stop byte in the text is never missed (one past the end may
// be reported: the reader then finds none in the text). A width this processor
// does not offer is skipped.
class FillIndexTest : public testing::TestWithParam<std::size_t> {};

TEST_P(FillIndexTest, GivesThePlainIndex) {
  const std::size_t widest = VectorBytesInUse();
  const std::size_t width = GetParam();
  if (width > widest) {
    GTEST_SKIP() << "this build on this processor looks at blocks of at most " << widest
                 << " bytes, not " << width;
  }
  VectorBytesInUse() = width;
  std::mt19937 random(27);
  for (const BytePair pair :
       {BytePair{' ', '#', 1}, BytePair{'R', '#', 2}, BytePair{'C', '#', 7}}) {
    for (std::size_t length = 0; length <= 300; ++length) {
      for (int round = 0; round < 4; ++round) {
        // The pair's span in front of the text and the rest of its last word can be read.
        std::vector<char> bytes(kReadBehind + length + 64, '\x1a');
        for (std::size_t i = 0; i < kReadBehind + length; ++i) bytes[i] = " RC#\r\nx"[random() % 7];
        if (round == 3 && length > 0) bytes[kReadBehind + random() % length] = '\x1a';
        const char* text = bytes.data() + kReadBehind;
        const std::size_t words = (length + 63) / 64 + 1;
        std::vector<std::uint64_t> want_lines(words), want_pairs(words);
        SetBitsOfByte(text, length, '\r', want_lines.data());
        SetBitsOfPairSlowly(text, length, pair, want_pairs);
        const bool want_stop =
            std::string_view(text, length).find('\x1a') != std::string_view::npos;
        // The plain index looks for either byte of the pair, as the counts say.
        for (const PairCounts looked_for : {PairCounts{0, 0}, PairCounts{0, 1}}) {
          std::vector<std::uint64_t> lines(words), pairs(words);
          PairCounts counts = looked_for;
          const bool stop = IndexLinesAndPairs(text, length, '\r', pair, '\x1a', lines.data(),
                                               pairs.data(), counts);
          SCOPED_TRACE("length " + std::to_string(length) + ", span " + std::to_string(pair.span) +
                       ", " + std::to_string(width) + " bytes" +
                       (looked_for.backs > 0 ? ", by the front byte" : ""));
          EXPECT_TRUE(stop || !want_stop);
          for (std::size_t w = 0; w + 1 < words; ++w) {
            EXPECT_EQ(lines[w], want_lines[w]) << "word " << w;
            EXPECT_EQ(pairs[w], want_pairs[w]) << "word " << w;
          }
        }
      }
    }
  }
  VectorBytesInUse() = widest;
}

INSTANTIATE_TEST_SUITE_P(Widths, FillIndexTest, testing::Values(16, 32, 64),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           return "By" + std::to_string(info.param);
                         });

// The plain index of the line ends, made of 64-bit words, against the reader's
// index found with memchr: texts of every length up to a few words, of the line
// end, the bytes one bit away from it (a borrow from one byte to the next would
// set their bits too), the line end with its high bit set, and others; with a
// line end at every place of a word, across a word's edge and right at the end.
TEST(FillIndexTest, LineEndsInWordsAreThoseOfTheReader) {
  std::mt19937 random(30);
  for (const char line_end : {'\r', '\n'}) {
    const char bytes_of[] = {line_end,
                             static_cast<char>(line_end ^ 1),
                             static_cast<char>(line_end ^ 0x80),
                             static_cast<char>(line_end + 1),
                             '\0',
                             '\x01',
                             '\xff',
                             'x'};
    for (std::size_t length = 0; length <= 300; ++length) {
      for (int round = 0; round < 6; ++round) {
        std::vector<char> bytes(length + 64, line_end);  // the rest of the last word, too
        for (std::size_t i = 0; i < length; ++i) {
          bytes[i] = round == 0 ? 'x' : bytes_of[random() % std::size(bytes_of)];
        }
        if (round == 1 && length > 0) bytes[length - 1] = line_end;
        const std::size_t words = (length + 63) / 64 + 1;
        std::vector<std::uint64_t> want(words), found(words, ~std::uint64_t{0});
        SetBitsOfByte(bytes.data(), length, line_end, want.data());
        SetBitsOfLineEnds(bytes.data(), length, line_end, found.data());
        SCOPED_TRACE("length " + std::to_string(length) + ", round " + std::to_string(round));
        for (std::size_t w = 0; w + 1 < words; ++w) EXPECT_EQ(found[w], want[w]) << "word " << w;
      }
    }
  }
}

}  // namespace
