#include "util/line_index.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace {

constexpr VectorWidth kWidths[] = {VectorWidth::k16, VectorWidth::k32, VectorWidth::k64};

std::string WidthName(VectorWidth width) {
  return width == VectorWidth::k16 ? "16" : width == VectorWidth::k32 ? "32" : "64";
}

// Every width the processor offers indexes exactly the carriage returns and
// marks of the whole words it covers, and searches from every place find the
// next one or stop at the end of the index.
TEST(LineIndexTest, EveryWidthIndexesEachReturnAndMark) {
  std::mt19937 random(1994);
  const std::string alphabet = "\r\r\n##CALLER x";
  for (int round = 0; round < 200; ++round) {
    const std::size_t size = random() % 700;
    // The text alone on the heap, so that a read past its end is caught under
    // the address sanitizer.
    const std::unique_ptr<char[]> text(new char[size + 1]);
    for (std::size_t i = 0; i < size; ++i) text[i] = alphabet[random() % alphabet.size()];
    const std::size_t from = size == 0 ? 0 : random() % (size + 1);
    for (VectorWidth width : kWidths) {
      if (!OffersVectorWidth(width)) continue;
      SCOPED_TRACE("width " + WidthName(width) + ", size " + std::to_string(size) + ", from " +
                   std::to_string(from));
      auto index = std::make_unique<LineIndex>();
      BuildLineIndexWith(width, *index, text.get(), 7, from, size, '#');
      ASSERT_EQ(index->from, from);
      ASSERT_EQ(index->to, from + (size - from) / 64 * 64);
      EXPECT_EQ(index->fill, 7u);
      for (std::size_t at = from; at <= index->to; ++at) {
        std::size_t next_return = at, next_mark = at;
        while (next_return < index->to && text[next_return] != '\r') ++next_return;
        while (next_mark < index->to && text[next_mark] != '#') ++next_mark;
        const std::size_t found_return = NextIndexed(*index, index->returns, at);
        const std::size_t found_mark = NextIndexed(*index, index->marks, at);
        if (next_return < index->to) {
          EXPECT_EQ(found_return, next_return) << "from " << at;
        } else {
          EXPECT_GE(found_return, index->to) << "from " << at;
        }
        if (next_mark < index->to) {
          EXPECT_EQ(found_mark, next_mark) << "from " << at;
        } else {
          EXPECT_GE(found_mark, index->to) << "from " << at;
        }
      }
    }
  }
}

TEST(LineIndexTest, AtMostOneSpanIsIndexed) {
  const std::string text(kLineIndexSpan + 1000, '\r');
  auto index = std::make_unique<LineIndex>();
  BuildLineIndex(*index, text.data(), 0, 10, text.size(), '#');
  EXPECT_EQ(index->to - index->from, kLineIndexSpan);
  EXPECT_EQ(NextIndexed(*index, index->returns, index->to - 1), index->to - 1);
  EXPECT_EQ(NextIndexed(*index, index->marks, 10), index->to);
}

}  // namespace
