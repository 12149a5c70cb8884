#include "calllog/calendar_tally.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "platform/line_reader.h"

namespace {

/// A line as the line reader hands it out: bytes that could be digits behind it.
struct HandedLine {
  explicit HandedLine(std::string_view text)
      : bytes(std::string(text) + std::string(kReadAhead, '7')) {}
  std::string_view view() const {
    return std::string_view(bytes.data(), bytes.size() - kReadAhead);
  }
  std::string bytes;
};

CalendarTally& FreshTally() {
  static CalendarTally tally;
  StartCalendarTally(tally, DateWindow{}, 0, true, 0);
  return tally;
}

std::string_view AfterOn(std::string_view detail) {
  const std::size_t on = detail.find(" on ");
  return on == std::string_view::npos ? std::string_view() : detail.substr(on + 4);
}

/// A detail line of random pieces: the forms of a board's log and broken ones.
std::string RandomDetail(std::mt19937& random) {
  const char* const pieces[] = {"Node ",    "Node",     "0",        "1",   "2",      "12",
                                "007",      " ",        "\t",       "on ", " on ",   "11-03-26",
                                "02-29-96", "02-29-00", "13-01-94", "x",   "TELNET", "local",
                                "38400",    "V.34",     "Baud",     "N",   "e",      "1234567890"};
  std::string line;
  for (std::size_t n = random() % 12; n > 0; --n) line += pieces[random() % std::size(pieces)];
  return line;
}

// The node read fast, from a line the reader hands out, is the node rule's.
TEST(CalendarTallyTest, TheFastNodeIsTheNodeRule) {
  const char* const lines[] = {"x at 12:00 on 11-03-26 2400 Node 4",
                               "Node 12",
                               "Node 0x",
                               "Node 1",
                               "Node ",
                               "Node 99",
                               "Node 123",
                               "Node 09",
                               "aNode 5 Node 6",
                               ""};
  for (const char* text : lines) {
    const HandedLine line(text);
    EXPECT_EQ(NodeOfCountedCall(line.view()), NodeOfCall(line.view())) << '"' << text << '"';
  }
  std::mt19937 random(27);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = RandomDetail(random);
    const HandedLine line(text);
    ASSERT_EQ(NodeOfCountedCall(line.view()), NodeOfCall(line.view())) << '"' << text << '"';
  }
}

// The connect class counted through the word cache is the class rule's, for a
// word met the first time and again.
TEST(CalendarTallyTest, TheCachedConnectIsTheClassRule) {
  CalendarTally& tally = FreshTally();
  std::mt19937 random(31);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = "ANN at 12:00 on " + RandomDetail(random);
    const HandedLine line(text);
    const std::string_view after_on = AfterOn(line.view());
    const ConnectClass rule = ConnectClassAfterDate(after_on);
    for (int time = 0; time < 2; ++time) {
      const int count = CountOfConnect(tally, after_on, true);
      if (rule.kind == ConnectKind::kUnknown) {
        ASSERT_EQ(count, kUnknownConnect) << '"' << text << '"';
      } else if (rule.kind == ConnectKind::kOther || count == kOtherConnect) {
        // A class past the slots counts as other too.
        ASSERT_TRUE(rule.kind == ConnectKind::kOther || tally.connect_used == kConnectSlots)
            << '"' << text << '"';
      } else {
        ASSERT_EQ(TextView(tally.ConnectText[count]), TextView(rule.text)) << '"' << text << '"';
      }
    }
  }
}

// The cache keyed by the eight bytes after the date piece: lines that share those
// bytes share a class only where the bytes hold the whole word, one after the
// other in one tally, each against the rule.
TEST(CalendarTallyTest, TheConnectCacheKeysOnlyWholeWords) {
  const std::string_view lines[] = {
      "01-01-93 2400 Baud Node 1",  // " 2400 Ba": the word and its blank
      "01-01-93 2400 Bxyz",         // the same bytes, another tail
      "01-01-93 LOCALXYZ Node 1",   // " LOCALXY": no blank, the word goes on
      "01-01-93 LOCALXY Node 1",    // the same bytes, another word
      "01-01-93 LOCALXY",
      "01-01-93 TELNET Node 2",  // a word of six and its blank: the longest kept
      "01-01-93 TELNETS Node 2",
      "01-01-93 TELNET\tNode 2",  // cut at a tab
      "01-01-93  28800 Baud",     // two blanks in front
      "01-01-93  28800",          // sixteen bytes: the word's end is the line's
      "01-01-93  2880",
      "01-01-93 28800",
      "01-01-93 \t\t\t\t\t\t\t",  // blanks only
      "01-01-93 \t\t\t\t\t\t\t9600",
      std::string_view("01-01-93\0\0\0\0\0\0\0\0 9600", 21),  // bytes 0: the empty entry's key
      std::string_view("01-01-93 \0 9600 Baud", 20),
      "01-01-93 Node 3 TELNET",  // the word Node: unknown
      "01-01-93 local Baud",
      "01-01-93 LoCaL Baud",
      "01-01-93 V.34 Baud",
      "01-01-93 000300 Baud",
  };
  CalendarTally& tally = FreshTally();
  for (int time = 0; time < 3; ++time) {
    for (const std::string_view text : lines) {
      const HandedLine line(text);
      const ConnectClass rule = ConnectClassAfterDate(line.view());
      const int count = CountOfConnect(tally, line.view(), true);
      if (rule.kind == ConnectKind::kUnknown) {
        EXPECT_EQ(count, kUnknownConnect) << '"' << text << '"';
      } else if (rule.kind == ConnectKind::kOther) {
        EXPECT_EQ(count, kOtherConnect) << '"' << text << '"';
      } else {
        ASSERT_LT(count, tally.connect_used) << '"' << text << '"';
        EXPECT_EQ(TextView(tally.ConnectText[count]), TextView(rule.text)) << '"' << text << '"';
      }
    }
  }
}

// The calls of a day are counted in full past the byte the pass counts them in,
// in date order and in none, with undated calls among them; a second finish
// changes nothing.
TEST(CalendarTallyTest, TheDaysCountEveryCall) {
  struct DayCase {
    const char* piece;
    int calls;
  };
  const DayCase days[] = {{"11-03-26", 1},   {"11-04-26", 255}, {"11-05-26", 256},
                          {"11-06-26", 257}, {"01-01-69", 600}, {"13-01-26", 300}};
  for (const bool in_turn : {false, true}) {
    CalendarTally& tally = FreshTally();
    int left[std::size(days)];
    for (std::size_t i = 0; i < std::size(days); ++i) left[i] = days[i].calls;
    // In turn: one call of each day with calls left, over and over; else each day's calls together.
    for (bool any = true; any;) {
      any = false;
      for (std::size_t i = 0; i < std::size(days); ++i) {
        for (; left[i] > 0; --left[i]) {
          const HandedLine line(std::string(days[i].piece) + " 2400 Baud Node 1");
          CountCalendarCallOfNode(tally, line.view(), true, 12, 1);
          any = true;
          if (in_turn) {
            --left[i];
            break;
          }
        }
      }
    }
    for (int time = 0; time < 2; ++time) {
      FinishCalendarTally(tally);
      for (const DayCase& day : days) {
        const PieceDay found = DayOfPiece(tally, day.piece);
        if (found.index < 0) {
          EXPECT_EQ(tally.Undated, day.calls) << day.piece;
        } else {
          EXPECT_EQ(tally.DayCount[found.index], day.calls) << day.piece << ", in turn " << in_turn;
        }
      }
      EXPECT_EQ(tally.FirstIndex, DayOfPiece(tally, "01-01-69").index);
      EXPECT_EQ(tally.LastIndex, DayOfPiece(tally, "11-06-26").index);
    }
  }
}

// The day of a date piece read as one word is the calendar's day, its weekday the
// calendar's weekday; a piece that is no day of the calendar has none.
TEST(CalendarTallyTest, TheDayOfAPieceIsTheCalendarsDay) {
  CalendarTally& tally = FreshTally();
  for (int two_digits = 0; two_digits < 100; ++two_digits) {
    const int year = (two_digits <= 68 ? 2000 : 1900) + two_digits;
    for (int month = 0; month <= 13; ++month) {
      for (int day = 0; day <= 32; ++day) {
        char piece[16];
        std::snprintf(piece, sizeof piece, "%02d-%02d-%02d", month, day, two_digits);
        const HandedLine line(piece);
        const PieceDay found = DayOfCountedPiece(tally, line.view());
        if (!IsCalendarDate(year, month, day)) {
          ASSERT_EQ(found.index, -1) << piece;
          continue;
        }
        const CivilDay civil = CivilDayOf(year, month, day);
        ASSERT_EQ(CivilDayOfIndex(found.index), civil) << piece;
        // 1970-01-01 was a Thursday.
        ASSERT_EQ(found.weekday, ((civil % 7) + 7 + 4) % 7) << piece;
        ASSERT_EQ(found.weekday, WeekdayOfIndex(found.index)) << piece;
      }
    }
  }
  for (const char* piece : {"1-03-26 ", "11-3-26 ", "ab-cd-ef", "11-03-2", "", "11/03/26"}) {
    const HandedLine line(piece);
    const PieceDay found = DayOfPiece(tally, line.view());
    EXPECT_EQ(found.index,
              std::string_view(piece) == "11/03/26" ? DayOfPiece(tally, "11-03-26").index : -1)
        << piece;
  }
}

// The window before the run's: as long as the window, right before it; none for a
// window open at its start.
TEST(CalendarTallyTest, ThePeriodBeforeIsAsLongAsTheWindow) {
  struct PreviousCase {
    DateWindow window;
    CivilDay today;
    bool limited;
    CivilDay first;
    CivilDay last;
  };
  const CivilDay nov1 = CivilDayOf(2026, 11, 1), nov30 = CivilDayOf(2026, 11, 30);
  const PreviousCase cases[] = {
      {{true, nov1, nov30}, 0, true, CivilDayOf(2026, 10, 2), CivilDayOf(2026, 10, 31)},
      {{true, nov1, nov1}, 0, true, CivilDayOf(2026, 10, 31), CivilDayOf(2026, 10, 31)},
      {{true, nov1, DateWindow{}.last},
       nov30,
       true,
       CivilDayOf(2026, 10, 2),
       CivilDayOf(2026, 10, 31)},
      {{true, DateWindow{}.first, nov30}, 0, false, 0, 0},
      {{false, DateWindow{}.first, DateWindow{}.last}, nov30, false, 0, 0},
  };
  static CalendarTally tally;
  for (const PreviousCase& c : cases) {
    StartCalendarTally(tally, c.window, c.today, true, 0);
    EXPECT_EQ(tally.previous.limited, c.limited);
    if (!c.limited) continue;
    EXPECT_EQ(tally.previous.first, c.first);
    EXPECT_EQ(tally.previous.last, c.last);
  }
}

}  // namespace
