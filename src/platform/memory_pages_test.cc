#include "platform/memory_pages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The whole pages within the bytes read as 0 after; the bytes around them, in
// pages only partly within, keep their values.
TEST(MemoryPagesTest, WholePagesReadAsZeroAndTheRestIsKept) {
  alignas(4096) static char bytes[6 * 4096];
  std::memset(bytes, 'x', sizeof bytes);
  GiveBackPages(bytes + 100, 4 * 4096);
  EXPECT_EQ(bytes[100], 'x');
  EXPECT_EQ(bytes[4095], 'x');
  for (std::size_t i = 4096; i < 4 * 4096; ++i) ASSERT_EQ(bytes[i], '\0') << i;
  EXPECT_EQ(bytes[4 * 4096], 'x');
  EXPECT_EQ(bytes[4 * 4096 + 99], 'x');
  EXPECT_EQ(bytes[5 * 4096], 'x');
  // Fewer bytes than a page, or none: nothing is given back.
  std::memset(bytes, 'y', sizeof bytes);
  GiveBackPages(bytes + 1, 4096);
  GiveBackPages(bytes, 0);
  for (char byte : bytes) ASSERT_EQ(byte, 'y');
}

}  // namespace
