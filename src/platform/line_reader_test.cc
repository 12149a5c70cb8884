#include "platform/line_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/line_rule.h"
#include "model/memory_text.h"
#include "platform/files.h"

namespace {

/// The reader's plain index as the line ends found when read.
void SetLineEndBits(const char* text, std::size_t length, char byte, std::uint64_t* bits) {
  SetBitsOfByte(text, length, byte, bits);
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;  // what ReadLineView gives until AtEndOfText
};

/// Lines of many lengths, CR LF ended, one of them longer than is seen: so that
/// the lines span several stretches of the buffer whose line ends a reader may
/// find when read, and end at and across their edges.
Case ManyLines() {
  Case c{"many lines over several stretches", "", {}};
  for (int i = 0; i < 90; ++i) {
    const std::string line(i == 40 ? 700 : (i * 37) % 97, static_cast<char>('a' + i % 26));
    c.bytes += line + "\r\n";
    c.lines.push_back(line.substr(0, 255));
  }
  return c;
}

std::vector<Case> Cases() {
  std::string long_line(300, 'L');
  return {
      ManyLines(),
      {"crlf", "abc\r\ndef\r\n", {"abc", "def"}},
      {"no final line end", "abc\r\ndef", {"abc", "def"}},
      {"cr alone", "abc\rdef\r", {"abc", "def"}},
      {"cr cr lf", "abc\r\r\ndef", {"abc", "", "def"}},
      {"lf in a later line of a crlf text is text", "abc\r\nd\nef\r\n", {"abc", "d\nef"}},
      {"second lf begins next line", "abc\r\n\ndef\r\n", {"abc", "\ndef"}},
      {"long line", long_line + "\r\nnext\r\n", {long_line.substr(0, 255), "next"}},
      {"long lines in a row",
       "ab\r\n" + long_line + "\r\n" + std::string(400, 'M') + "\r\ncd\r\n",
       {"ab", long_line.substr(0, 255), std::string(255, 'M'), "cd"}},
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
      {"no line end at all", "abc", {"abc"}},
      // A text whose first line end is a line feed alone has Unix line ends.
      {"lf alone", "abc\ndef\nghi", {"abc", "def", "ghi"}},
      {"lf text with crlf lines", "abc\ndef\r\n\r\nghi\r\n", {"abc", "def", "", "ghi"}},
      {"lf text keeps a cr alone and all but the last cr of cr cr lf",
       "a\nb\rc\nd\r\r\ne\r",
       {"a", "b\rc", "d\r", "e\r"}},
      {"lf before cr makes a unix text", "abc\n\r\ndef", {"abc", "", "def"}},
      {"lf text long line",
       long_line + "\n" + std::string(255, 'y') + "\r\nz\n",
       {long_line.substr(0, 255), std::string(255, 'y'), "z"}},
      {"lf text, 255 characters and a cr before the lf",
       "x\n" + std::string(255, 'w') + "\r\nv\n",
       {"x", std::string(255, 'w'), "v"}},
      {"lf text mark",
       "abc\nd\x1a"
       "ef\nghi\n",
       {"abc", "d"}},
      {"a line end behind the mark decides nothing", "abc\x1a\ndef\r\n", {"abc"}},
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

/// Every line until the end.
std::vector<std::string> ReadAll(TextReader& reader) {
  std::vector<std::string> lines;
  while (!AtEndOfText(reader) && lines.size() < 100) lines.emplace_back(ReadLineView(reader));
  // Reading past the end is harmless and gives an empty text.
  EXPECT_EQ(ReadLineView(reader), "");
  EXPECT_TRUE(AtEndOfText(reader));
  return lines;
}

// Texts held in memory and texts in real files, through read buffers of many
// sizes, so that line ends, long lines and marks fall across the edge of a fill.
TEST(LineReaderTest, LinesThroughBuffersOfEverySize) {
  char dir_template[] = "/tmp/callbar-reader-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string path = std::string(dir_template) + "/text";
  for (const Case& c : Cases()) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    std::fclose(f);
    for (std::size_t capacity : {1, 2, 3, 4, 5, 7, 16, 17, 64, 255, 256, 257, 4096, 5000}) {
      SCOPED_TRACE(std::string(c.name) + ", buffer of " + std::to_string(capacity));
      MemoryText memory(c.bytes, capacity);
      EXPECT_EQ(ReadAll(memory.reader), c.lines);
      // The same through a wide index, and through one whose line ends are found
      // when read.
      static WideIndex index;
      MemoryText wide(c.bytes, capacity);
      UseWideIndex(wide.reader, index);
      EXPECT_EQ(ReadAll(wide.reader), c.lines);
      MemoryText when_read(c.bytes, capacity);
      UseWideIndex(when_read.reader, index, nullptr, nullptr, SetLineEndBits);
      EXPECT_EQ(ReadAll(when_read.reader), c.lines);

      FileHandle file;
      ASSERT_TRUE(OpenForReading(path.c_str(), file));
      std::vector<char> buffer(capacity + kReadBehind + kReadAhead);
      TextReader reader;
      AttachTextFile(reader, file, path.c_str(), buffer.data(), buffer.size());
      EXPECT_EQ(ReadAll(reader), c.lines);
      CloseFile(file, path.c_str());
    }
  }
  std::remove(path.c_str());
  std::remove(dir_template);
}

// The plain line rule of the tests agrees with the table, so that it can stand
// for the rule where no table does.
TEST(LineReaderTest, ThePlainRuleGivesTheSameLines) {
  for (const Case& c : Cases()) {
    const std::string_view text = ReadableBytes(c.bytes);
    std::vector<std::string> lines;
    for (std::size_t position = 0; position < text.size();) {
      lines.emplace_back(NextExpectedLine(text, position));
    }
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

TEST(LineReaderTest, AtEndOfTextConsumesNothing) {
  MemoryText text("a\r\nb");
  TextReader& reader = text.reader;
  EXPECT_FALSE(AtEndOfText(reader));
  EXPECT_FALSE(AtEndOfText(reader));
  EXPECT_EQ(ReadLineView(reader), "a");
  EXPECT_FALSE(AtEndOfText(reader));
  EXPECT_EQ(ReadLineView(reader), "b");
  EXPECT_TRUE(AtEndOfText(reader));
}

/// An IndexFill that has every '#' of a fill among the places of the PlaceIndex
/// `context`, beside the line ends.
bool IndexHashes(void* context, const char* text, std::size_t length, char line_end, char stop,
                 std::uint64_t* line_ends) {
  PlaceIndex& places = *static_cast<PlaceIndex*>(context);
  if (line_ends != nullptr) SetBitsOfByte(text, length, line_end, line_ends);
  SetBitsOfByte(text, length, '#', places.bits);
  SetBitsFromEnd(places.bits, length);
  ForgetFoundPlace(places);
  return std::memchr(text, stop, length) != nullptr;
}

// A word sought at the places of a caller's index, its key byte inside it and not
// at its end: the reader stops in front of exactly the lines a plain read finds
// to show the word within their first 255 characters (the word cut by that limit,
// split by a line end, right behind runs of its key byte, every line end across
// the edge of a fill), whether it finds the line ends with each fill or when
// read; and a line read that holds a place says so.
TEST(LineReaderTest, PassesToTheLinesThatShowAWordAtThePlaces) {
  constexpr std::string_view kWord = "ab#cd";
  constexpr std::size_t kKey = 2;
  const std::string word(kWord);
  const std::string crlf_text = "x#\r\n" + word + " 1\r\n" + std::string(250, 'x') + word +
                                " 2\r\n" + std::string(251, 'x') + word + "\r\n" +
                                std::string(300, '#') + "\r\nab#c\r\nd\r\nab\r\n#cd\r\n##" + word +
                                "#3\r\n#" + word + word + "\r\n\r\n" + word;
  const std::string lf_text = "#\n" + word + " 1\r\n" + std::string(251, 'x') + word + "\n" +
                              std::string(250, 'x') + word + "\nab#\ncd\n\r" + word + "\n";
  for (const std::string& text : {crlf_text, lf_text}) {
    std::vector<std::string> expected;
    const std::string_view readable = ReadableBytes(text);
    for (std::size_t position = 0; position < readable.size();) {
      const std::string_view line = NextExpectedLine(readable, position);
      if (line.find(kWord) != std::string_view::npos) expected.emplace_back(line);
    }
    ASSERT_GE(expected.size(), 3u) << text;
    for (std::size_t capacity : {1, 2, 3, 5, 8, 13, 64, 255, 256, 257, 300, 4096}) {
      for (bool when_read : {false, true}) {
        for (bool passing : {true, false}) {
          SCOPED_TRACE("capacity " + std::to_string(capacity) + (when_read ? ", when read" : "") +
                       (passing ? ", passing" : ""));
          static WideIndex lines;
          static PlaceIndex places;
          MemoryText memory(text, capacity);
          TextReader& reader = memory.reader;
          UseWideIndex(reader, lines, IndexHashes, &places, when_read ? SetLineEndBits : nullptr);
          std::vector<std::string> found;
          while (!AtEndOfText(reader)) {
            std::string_view line;
            if (passing) {
              const bool at_word = PassToLineWith(reader, places, kWord, kKey);
              line = ReadLineView(reader);
              // One that did not say so may still stand in front of such a line, at
              // the edge of a fill.
              if (at_word) {
                EXPECT_NE(line.find(kWord), std::string_view::npos) << line;
              }
            } else {
              bool marked = false;
              line = ReadMarkedLine(reader, places, marked);
              if (line.find('#') != std::string_view::npos) {
                EXPECT_TRUE(marked) << line;
              }
            }
            if (line.find(kWord) != std::string_view::npos) found.emplace_back(line);
          }
          EXPECT_EQ(found, expected);
        }
      }
    }
  }
}

// A line kept across the next read (ReadMarkedLineKeeping) still shows what it
// showed, each line kept across the one after it: lines that straddle a fill,
// long lines copied out of the buffer two in a row, buffers smaller than a line,
// line ends found with each fill or when read.
TEST(LineReaderTest, KeepsTheLineBeforeAcrossTheNextRead) {
  for (const Case& c : Cases()) {
    for (std::size_t capacity : {1, 2, 3, 5, 8, 13, 64, 255, 256, 257, 300, 4096}) {
      for (bool when_read : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + ", buffer of " + std::to_string(capacity) +
                     (when_read ? ", when read" : ""));
        static WideIndex lines;
        static PlaceIndex places;
        MemoryText memory(c.bytes, capacity);
        TextReader& reader = memory.reader;
        UseWideIndex(reader, lines, IndexHashes, &places, when_read ? SetLineEndBits : nullptr);
        // No other call in between: AtEndOfText may fill the buffer too.
        std::vector<std::string> read;
        std::string_view before;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
          bool marked = false;
          const std::string_view line =
              i == 0 ? ReadLineView(reader) : ReadMarkedLineKeeping(reader, places, marked, before);
          if (i > 0) {
            EXPECT_EQ(before, read.back());
          }
          read.emplace_back(line);
          before = line;
        }
        EXPECT_EQ(read, c.lines);
        EXPECT_TRUE(AtEndOfText(reader));
      }
    }
  }
}

}  // namespace
