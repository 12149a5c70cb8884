#include "calllog/detail_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include "calllog/call_tally.h"

namespace {

// What the marks are, found the slow and obvious way.
DetailMarks Expected(std::string_view line) {
  static const char* const kTokens[kSpeedCount] = {"LOCAL", "300",  "1200",  "2400",
                                                   "4800",  "9600", "14400", "16800"};
  DetailMarks marks;
  marks.at = line.find(" at ");
  marks.on = line.find(" on ");
  for (int k = 0; k < kSpeedCount; ++k) {
    if (line.find(kTokens[k]) != std::string_view::npos) marks.speeds |= 1u << k;
  }
  return marks;
}

constexpr VectorWidth kWidths[] = {VectorWidth::k16, VectorWidth::k32, VectorWidth::k64};

// The line as it stands in the read buffer: behind the end of a line whose
// digits could end a speed token, and followed by its carriage return and bytes
// full of the marks' letters; none of them may be taken for the line's.
void ExpectSameInPlace(const std::string& line, const DetailMarks& want) {
  if (line.size() > 255) return;
  std::string buffer = "14\r\n" + line + "\r";
  for (int i = 0; i < 80; ++i) buffer += " at on 00LOCAL"[i % 14];
  const std::unique_ptr<char[]> alone(new char[buffer.size()]);
  std::copy(buffer.begin(), buffer.end(), alone.get());
  for (VectorWidth width : kWidths) {
    if (!OffersVectorWidth(width)) continue;
    const DetailMarks got = DetailScannerFor(width)(alone.get() + 4, line.size());
    const int bytes = width == VectorWidth::k16 ? 16 : width == VectorWidth::k32 ? 32 : 64;
    EXPECT_EQ(got.at, want.at) << '"' << line << "\" in blocks of " << bytes;
    EXPECT_EQ(got.on, want.on) << '"' << line << "\" in blocks of " << bytes;
    EXPECT_EQ(got.speeds, want.speeds) << '"' << line << "\" in blocks of " << bytes;
  }
}

void ExpectSame(const std::string& line) {
  const DetailMarks want = Expected(line);
  ExpectSameInPlace(line, want);
  // The line alone on the heap, with nothing behind it, so that a read past its
  // end is caught under the address sanitizer.
  const std::unique_ptr<char[]> alone(new char[line.size()]);
  std::copy(line.begin(), line.end(), alone.get());
  const std::string_view view(alone.get(), line.size());
  for (const DetailMarks& got : {ScanDetail(view), ScanDetailPlain(view)}) {
    EXPECT_EQ(got.at, want.at) << '"' << line << '"';
    EXPECT_EQ(got.on, want.on) << '"' << line << '"';
    EXPECT_EQ(got.speeds, want.speeds) << '"' << line << '"';
  }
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
      "28800 19200 38400 115200 local LOCAl",
      "300",
      "1200",
      "00",
      "000000",
      "x 14400",
      "16800 at",
      "a at b on c at d on e",
      std::string(15, 'x') + " at " + std::string(30, 'y') + "9600",
      std::string(16, 'x') + "LOCAL",
      std::string(17, 'x') + "300",
      std::string(250, 'q') + "1200",
      std::string(251, 'q') + " on ",
  };
  for (const std::string& line : cases) ExpectSame(line);
}

// Every mark at every place of lines of every length, so that each falls across
// the edges of the blocks that the fast form looks at together.
TEST(DetailScanTest, MarksAtEveryPlace) {
  for (const char* mark : {" at ", " on ", "LOCAL", "LOCA", "300", "14400", "16800", "9600"}) {
    for (std::size_t length = 0; length <= 135; ++length) {
      for (std::size_t at = 0; at + std::char_traits<char>::length(mark) <= length; ++at) {
        std::string line(length, '.');
        line.replace(at, std::char_traits<char>::length(mark), mark);
        ExpectSame(line);
      }
    }
  }
}

TEST(DetailScanTest, AgreesOnRandomLines) {
  std::mt19937 random(1994);
  const std::string alphabet = " ato nLOCA0123456789-:";
  for (int round = 0; round < 20000; ++round) {
    std::string line(random() % 256, ' ');
    for (char& c : line) c = alphabet[random() % alphabet.size()];
    ExpectSame(line);
  }
}

}  // namespace
