#include "util/line_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"

namespace {

struct Case {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;  // what ReadTextLine gives until AtEndOfText
};

std::vector<Case> Cases() {
  std::string long_line(300, 'L');
  return {
      {"crlf", "abc\r\ndef\r\n", {"abc", "def"}},
      {"no final line end", "abc\r\ndef", {"abc", "def"}},
      {"cr alone", "abc\rdef\r", {"abc", "def"}},
      {"cr cr lf", "abc\r\r\ndef", {"abc", "", "def"}},
      {"lf alone is a character", "abc\ndef\nghi", {"abc\ndef\nghi"}},
      {"lf before cr stays", "abc\n\r\ndef", {"abc\n", "def"}},
      {"second lf begins next line", "abc\r\n\ndef\r\n", {"abc", "\ndef"}},
      {"long line", long_line + "\r\nnext\r\n", {long_line.substr(0, 255), "next"}},
      {"exactly 255", std::string(255, 'x') + "\r\ny", {std::string(255, 'x'), "y"}},
      {"mark mid line",
       "abc\r\nde\x1a"
       "f\r\nghi\r\n",
       {"abc", "de"}},
      {"mark at start",
       "\x1a"
       "abc\r\n",
       {}},
      {"mark after cr", "abc\r\x1a\n", {"abc"}},
      {"empty", "", {}},
      {"control bytes kept",
       std::string("a\0\t\f\b\x1b", 6) + "\r\n",
       {std::string("a\0\t\f\b\x1b", 6)}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"hash at the front, in the middle, at the end of lines",
       "#a\r\n" + std::string(20, 'b') + "#" + std::string(20, 'b') + "\r\n" +
           std::string(31, 'c') + "#\r\n" + std::string(32, 'd') + "\r\n",
       {"#a", std::string(20, 'b') + "#" + std::string(20, 'b'), std::string(31, 'c') + "#",
        std::string(32, 'd')}},
      {"hash past the 255th character",
       std::string(255, 'e') + "#\r\n" + std::string(254, 'f') + "#\r\n",
       {std::string(255, 'e'), std::string(254, 'f') + "#"}},
  };
}

/// How the lines are read: whole into a text, or in place with a note of
/// whether each holds a '#', which is checked against the line.
enum class ReadMode { kText, kNoting };

std::vector<std::string> ReadAll(TextReader& reader, ReadMode mode = ReadMode::kText) {
  std::vector<std::string> lines;
  while (!AtEndOfText(reader) && lines.size() < 100) {
    if (mode == ReadMode::kText) {
      ShortText text;
      ReadTextLine(reader, text);
      lines.emplace_back(TextView(text));
    } else {
      bool holds_mark = false;
      std::string_view line = ReadLineViewNoting(reader, '#', holds_mark);
      EXPECT_EQ(holds_mark, line.find('#') != std::string_view::npos) << line;
      lines.emplace_back(line);
    }
  }
  // Reading past the end is harmless and gives an empty text.
  EXPECT_EQ(ReadLineView(reader), "");
  EXPECT_TRUE(AtEndOfText(reader));
  return lines;
}

TEST(LineReaderTest, MemoryText) {
  for (const Case& c : Cases()) {
    for (ReadMode mode : {ReadMode::kText, ReadMode::kNoting}) {
      TextReader reader;
      AttachMemoryText(reader, c.bytes.data(), c.bytes.size());
      EXPECT_EQ(ReadAll(reader, mode), c.lines) << c.name;
    }
  }
}

// The same texts read from real files through buffers of many sizes, so that line
// ends, long lines and marks fall across the edge of a buffer fill.
TEST(LineReaderTest, FileThroughSmallBuffers) {
  char dir_template[] = "/tmp/callbar-reader-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  std::string path = std::string(dir_template) + "/text";
  for (const Case& c : Cases()) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    std::fclose(f);
    for (std::size_t capacity : {1, 2, 3, 4, 5, 7, 16, 17, 64, 256, 4096}) {
      for (ReadMode mode : {ReadMode::kText, ReadMode::kNoting}) {
        FileHandle file;
        ASSERT_TRUE(OpenForReading(path.c_str(), file));
        std::vector<char> buffer(capacity);
        TextReader reader;
        AttachTextFile(reader, file, path.c_str(), buffer.data(), capacity);
        EXPECT_EQ(ReadAll(reader, mode), c.lines) << c.name << " capacity " << capacity;
        CloseFile(file, path.c_str());
      }
    }
  }
  std::remove(path.c_str());
  std::remove(dir_template);
}

TEST(LineReaderTest, AtEndOfTextConsumesNothing) {
  std::string bytes = "a\r\nb";
  TextReader reader;
  AttachMemoryText(reader, bytes.data(), bytes.size());
  EXPECT_FALSE(AtEndOfText(reader));
  EXPECT_FALSE(AtEndOfText(reader));
  EXPECT_EQ(ReadLineView(reader), "a");
  EXPECT_FALSE(AtEndOfText(reader));
  EXPECT_EQ(ReadLineView(reader), "b");
  EXPECT_TRUE(AtEndOfText(reader));
}

// Skipping must find exactly the lines a plain read finds to hold the mark: the
// mark past the 255th character, cut by that limit, split by a line end or led by
// a line feed, right behind runs of '#', and every line end falling across the
// edge of a buffer fill.
TEST(LineReaderTest, SkipLinesWithoutFindsTheSameLines) {
  const std::string mark = "CALLER #";
  const std::string text = "a #\r\nCALLER # 1\r\n#\r\n" + std::string(250, 'x') + "CALLER # 2\r\n" +
                           std::string(247, 'y') + "CALLER # 3\r\n" + std::string(300, 'z') +
                           "CALLER # 4\r\nCALLER\r\n# 5\r\n" +
                           "\nCALLER # 6\r\n\r\n\nCALLER # 7\n\rCALLER #\rCALLER # 9\r" +
                           "#######CALLER # 10\r\n#CALLER # 11\r\n" + std::string(300, '#') +
                           "\r\nCALLER # 12\r\n" + std::string(240, '#') + "CALLER # 13\r\n" +
                           std::string(248, '#') + "CALLER # 14";
  auto holds = [&](std::string_view line) { return line.find(mark) != std::string_view::npos; };
  std::vector<std::string> expected;
  {
    TextReader reader;
    AttachMemoryText(reader, text.data(), text.size());
    while (!AtEndOfText(reader)) {
      std::string_view line = ReadLineView(reader);
      if (holds(line)) expected.emplace_back(line);
    }
  }
  // 2 is cut short at 255, 4 lies beyond it, 5 is split, 14 is cut short.
  ASSERT_EQ(expected.size(), 10u);

  char dir_template[] = "/tmp/callbar-reader-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  std::string path = std::string(dir_template) + "/text";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  for (std::size_t capacity : {1, 2, 3, 5, 8, 9, 13, 64, 255, 256, 257, 300, 4096}) {
    FileHandle file;
    ASSERT_TRUE(OpenForReading(path.c_str(), file));
    std::vector<char> buffer(capacity);
    TextReader reader;
    AttachTextFile(reader, file, path.c_str(), buffer.data(), capacity);
    std::vector<std::string> found;
    while (!AtEndOfText(reader)) {
      const bool at_mark = SkipLinesWithout(reader, mark, 7);
      std::string_view line = ReadLineView(reader);
      // A skip that says it stopped at the mark is right; one that did not say so
      // may still stand in front of such a line, at the edge of a fill.
      if (at_mark) {
        EXPECT_TRUE(holds(line)) << "capacity " << capacity;
      }
      if (holds(line)) found.emplace_back(line);
    }
    EXPECT_EQ(found, expected) << "capacity " << capacity;
    CloseFile(file, path.c_str());
  }
  std::remove(path.c_str());
  std::remove(dir_template);
}

}  // namespace
