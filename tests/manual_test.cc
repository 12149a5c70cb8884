// The manual page as a sysop reads it: formatted for an 80-column terminal, no
// line is wider than the terminal.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace {

/// The number of characters of a UTF-8 line: every byte that does not continue
/// a character.
std::size_t CharactersOf(const std::string& line) {
  std::size_t count = 0;
  for (const char byte : line) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

TEST(ManualTest, NoLineIsWiderThanAnEightyColumnTerminal) {
  if (system("command -v man >/dev/null 2>&1") != 0) GTEST_SKIP() << "no man program here";
  const std::string command = "MANWIDTH=80 MAN_KEEP_FORMATTING= LC_ALL=C.UTF-8 man -l '" +
                              std::string(CALLBAR_SOURCE_DIR) + "/doc/callbar.1' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string page;
  char chunk[4096];
  for (std::size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) page.append(chunk, got);
  ASSERT_EQ(pclose(pipe), 0) << "man could not format the page";
  ASSERT_GT(page.size(), 1000u);
  std::size_t start = 0;
  for (int number = 1; start < page.size(); ++number) {
    std::size_t end = page.find('\n', start);
    if (end == std::string::npos) end = page.size();
    const std::string line = page.substr(start, end - start);
    EXPECT_LE(CharactersOf(line), 80u) << "line " << number << ": " << line;
    start = end + 1;
  }
}

}  // namespace
