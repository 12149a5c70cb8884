#include "calllog/scan/detail_scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "calllog/call_lines.h"
#include "calllog/call_window.h"
#include "calllog/record_rules.h"
#include "calllog/scan/vector_width.h"
#include "platform/line_reader.h"
#include "util/calendar.h"

namespace {

// What the marks are, found the slow and obvious way.
DetailMarks Expected(std::string_view line) {
  DetailMarks marks;
  marks.at = line.find(kTimeMark);
  marks.on = line.find(kDateMark);
  for (int k = 0; k < kSpeedCount; ++k) {
    if (line.find(kSpeedTokens[k]) != std::string_view::npos) marks.speeds |= 1u << k;
  }
  return marks;
}

/// The window of the calls of the years `first` to `last`.
CallWindow WindowOfYears(int first, int last) {
  DateWindow dates{
      .limited = true, .first = CivilDayOf(first, 1, 1), .last = CivilDayOf(last, 12, 31)};
  CallWindow window;
  MakeCallWindow(dates, window);
  return window;
}

/// The line as the line reader hands it out: behind the end of the line before,
/// whose digits could end a speed token, and followed by its carriage return and
/// bytes full of the marks' letters; none of them may be taken for the line's.
/// It is scanned plainly and with every width of vector block this processor
/// offers; each must give what the obvious reading gives. With a window, of
/// every call and of one year, the speeds are those of a call whose date (what
/// follows its date mark, as CallInWindow reads it) falls in it, and none else.
void ExpectSame(const std::string& line) {
  if (line.size() > 255) return;
  const DetailMarks want = Expected(line);
  std::string bytes = "1440\r\n" + line + "\r";
  for (std::size_t i = 0; i < kReadAhead; ++i) bytes += " at on 00LOCAL Node "[i % 19];
  // Exactly these bytes on the heap, so that a read past them is caught under
  // the address sanitizer.
  std::vector<char> alone(bytes.begin(), bytes.end());
  const std::string_view view(alone.data() + 6, line.size());
  static const CallWindow windows[] = {WindowOfYears(1969, 2068), WindowOfYears(1994, 1994)};
  const std::size_t want_node = std::string_view(line).find(kNodeWord);
  const auto expect = [&](auto scan, auto scan_in_window, auto scan_and_node,
                          const std::string& how) {
    const DetailMarks got = scan(view);
    EXPECT_EQ(got.at, want.at) << '"' << line << "\", " << how;
    EXPECT_EQ(got.on, want.on) << '"' << line << "\", " << how;
    EXPECT_EQ(got.speeds, want.speeds) << '"' << line << "\", " << how;
    std::size_t node = 0;
    const DetailMarks and_node = scan_and_node(view, node);
    EXPECT_EQ(node, want_node) << '"' << line << "\", node, " << how;
    EXPECT_EQ(and_node.at, want.at) << '"' << line << "\", node, " << how;
    EXPECT_EQ(and_node.on, want.on) << '"' << line << "\", node, " << how;
    EXPECT_EQ(and_node.speeds, want.speeds) << '"' << line << "\", node, " << how;
    for (const CallWindow& window : windows) {
      const bool want_inside = CallInWindow(window, AfterMark(line, want.on));
      bool inside = !want_inside;
      const DetailMarks in_window = scan_in_window(view, window, inside);
      EXPECT_EQ(inside, want_inside) << '"' << line << "\", window, " << how;
      EXPECT_EQ(in_window.at, want.at) << '"' << line << "\", window, " << how;
      EXPECT_EQ(in_window.on, want.on) << '"' << line << "\", window, " << how;
      EXPECT_EQ(in_window.speeds, want_inside ? want.speeds : 0u)
          << '"' << line << "\", window, " << how;
    }
  };
  expect(ScanDetailPlain, ScanDetailPlainInWindow, ScanDetailPlainAndNode, "plain");
  const std::size_t widest = VectorBytesInUse();
  for (const std::size_t width : {16, 32, 64}) {
    if (width > widest) continue;
    VectorBytesInUse() = width;
    expect(ScanDetail, ScanDetailInWindow, ScanDetailAndNode, std::to_string(width) + " bytes");
  }
  VectorBytesInUse() = widest;
}

TEST(DetailScanTest, MarksOfTypicalAndEdgeLines) {
  const std::string cases[] = {
      "",
      " at ",
      " on ",
      "at 12:00 on 01-01-94",
      "JOHN SMITH from SPRINGFIELD, IL at 14:32 on 03-15-94 2400 Baud Node 1",
      "KEVIN SMITH from SPRINGFIELD, IL at 09:11 on 01-01-93 LOCAL Baud Node 1",
      "X on  at  on at 14400 16800 LOCA LOCAL",
      // The node word: the first of several, one cut by the line's end, look-alikes.
      "ANN at 10:00 on 01-01-93 2400 Baud Node 1 Node 2",
      "Nod Node Node",
      "Node",
      "xNode ",
      "NeeeNode 3",
      "Noode Node 4",
      "28800 19200 38400 115200 local LOCAl",
      "300",
      "1200",
      "00",
      "000000",
      "x 14400",
      "16800 at",
      "a at b on c at d on e",
      // Calls inside the window of one year and outside it, and dates that are
      // no day of the calendar or no date at all.
      "JOHN SMITH from SPRINGFIELD, IL at 14:32 on 03-15-94 2400 Baud Node 1",
      "JOHN SMITH from SPRINGFIELD, IL at 14:32 on 03-15-95 2400 Baud Node 1",
      " on 12-31-94LOCAL at 00:00",
      " on 13-01-94 14400",
      " on 02-30-94 300",
      " on 1-1-94 9600",
      std::string(120, 'x') + " at 01:00" + std::string(40, 'y') + " on 06-01-94 16800",
      std::string(200, 'x') + " on 06-01-94 " + std::string(20, 'z') + " 4800",
      std::string(15, 'x') + " at " + std::string(30, 'y') + "9600",
      std::string(16, 'x') + "LOCAL",
      std::string(17, 'x') + "300",
      std::string(250, 'q') + "1200",
      std::string(251, 'q') + " on ",
      // What the scans assume of the rules, each checked at compile time beside
      // them: a token the scans could not find stops the build there, with the
      // reason ("115200": at most five digits; "2880" or "V.34": a third pair;
      // "9": at least two characters; a 33rd token: the bits of a word).
      // - a token's word is read from three bytes in front of its pair, here at
      //   the line's start, behind a line ending in digits;
      "14400 at",
      "4800",
      // - a token that runs on past its pair ("LOCAL") counts only within the line;
      "LOCA",
      std::string(60, 'x') + "LOC",
      // - every number token ends in the one pair "00", the others begin with "LO";
      "LO 00 L O 0 0",
      // - the tokens compared at a pair are picked by its first byte and the byte
      //   in front of it, which may be any byte of a line's code page;
      "\20000 \377300 \260LOCAL \200L\260O 1\26200 \224400",
      "24\3600 L\200CAL 9600\200",
      "1440014400 24002400 LLOCAL 0300",
      // - both marks are four bytes with the same first and last character.
      " at on ",
      " an  ot ",
      // - the searches of the other record lines read up to 15 bytes behind a line
      //   (text_finds.h), the scan of a detail line up to 98.
      std::string(255, 'z'),
  };
  for (const std::string& line : cases) ExpectSame(line);
}

// Every mark at every place of lines of every length, so that each falls across
// the edges of the blocks that the scan looks at together.
TEST(DetailScanTest, MarksAtEveryPlace) {
  std::vector<std::string> marks = {std::string(kTimeMark), std::string(kDateMark), "LOCA",
                                    std::string(kNodeWord), "Node"};
  for (std::string_view token : kSpeedTokens) marks.emplace_back(token);
  // Short lines, long ones across their first chunks, and the longest across
  // their last.
  std::vector<std::size_t> lengths;
  for (const auto& [first, last] : {std::pair{0, 135}, std::pair{185, 200}, std::pair{246, 255}}) {
    for (int length = first; length <= last; ++length) lengths.push_back(length);
  }
  for (const std::string& text : marks) {
    const char* mark = text.c_str();
    for (std::size_t length : lengths) {
      for (std::size_t at = 0; at + std::strlen(mark) <= length; ++at) {
        std::string line(length, '.');
        line.replace(at, std::strlen(mark), mark);
        ExpectSame(line);
      }
    }
  }
}

// A long line full of places where two blanks stand three apart, as a place
// text of two-letter words has, with the marks (each twice, the first counting)
// at places across every chunk.
TEST(DetailScanTest, MarksAmongBlanksThreeApart) {
  for (std::size_t length : {97, 150, 200, 255}) {
    for (std::size_t at = 0; at + 4 <= length; at += 7) {
      for (std::size_t on = 0; on + 4 <= length; on += 11) {
        std::string line;
        while (line.size() < length) line += " ab ";
        line.resize(length);
        line.replace(at, 4, kTimeMark);
        line.replace(on, 4, kDateMark);
        if (at + 40 + 4 <= length) line.replace(at + 40, 4, kTimeMark);
        ExpectSame(line);
      }
    }
  }
}

TEST(DetailScanTest, AgreesOnRandomLines) {
  std::mt19937 random(1994);
  const std::string alphabet = " ato nLOCA0123456789-:Nde";
  for (int round = 0; round < 20000; ++round) {
    std::string line(random() % 256, ' ');
    for (char& c : line) c = alphabet[random() % alphabet.size()];
    // Every other line has a date of 1993 to 1995 somewhere, most of them
    // days of the calendar.
    if (round % 2 == 0 && !line.empty()) {
      const std::string date = " on " + std::to_string(10 + random() % 3) + "-" +
                               std::to_string(10 + random() % 22) + "-9" +
                               std::to_string(3 + random() % 3);
      line.replace(random() % line.size(), 0, date);
    }
    ExpectSame(line);
  }
}

}  // namespace
