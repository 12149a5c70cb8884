#include "history/history.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "calllog/call_window.h"
#include "calllog/read_caller_log.h"
#include "history/call_key.h"
#include "history/sqlite_library.h"
#include "model/memory_text.h"
#include "model/pass_checks.h"
#include "platform/test_directory.h"

namespace {

// The day of a call is the day the window lets it through on, for any piece.
TEST(CallDayTest, IsTheDayTheWindowTakes) {
  std::mt19937 random(7);
  const char kBytes[] = "0123456789-/ x";
  const DateWindow every{true, CivilDayOf(1900, 1, 1), CivilDayOf(2100, 1, 1)};
  static CallWindow window;
  for (int i = 0; i < 20000; ++i) {
    char piece[8];
    for (int k = 0; k < 8; ++k) {
      // Mostly digits where digits belong, so that most pieces are dates.
      const bool digit_place = k != 2 && k != 5;
      piece[k] = digit_place && random() % 8 != 0 ? static_cast<char>('0' + random() % 10)
                                                  : kBytes[random() % (sizeof kBytes - 1)];
    }
    const std::string_view text(piece, 1 + random() % 8);
    CivilDay day = 0;
    if (CallDayOf(text, day)) {
      MakeCallWindow({true, day, day}, window);
      EXPECT_TRUE(CallInWindow(window, text)) << text;
      MakeCallWindow({true, day + 1, every.last}, window);
      EXPECT_FALSE(CallInWindow(window, text)) << text;
    } else {
      MakeCallWindow(every, window);
      EXPECT_FALSE(CallInWindow(window, text)) << text;
    }
  }
}

class HistoryStoreTest : public TestDirectory {};

constexpr char kLog[] =
    "CALLER # 7\r\nA at 23:59 on 12-31-99 2400 Node 1\r\n     Graphics: ANSI\r\n"
    "CALLER # 8\r\nB at 00:01 on 01-01-00 14400 Node 2\r\n     Error Correction\r\n"
    "     ANSI\r\n"
    "CALLER # 9\r\nC at 12:00 on 02-30-00 LOCAL Node 2\r\n     ASCII\r\n"
    "CALLER # 10\r\nD at 07:15 on 12-30-99 300 Node 12\r\n"
    "CALLER # 11\r\nE at 99:15 on 01-02-00 9600 Node 1\r\n     ANSI\r\n"
    "CALLER # 12\r\nno marks at all\r\n";

/// Adds `log` to the history at h.db as a run with `settings` does.
void AddLog(std::string_view log, const RunSettings& settings) {
  ASSERT_EQ(OpenHistory("h.db", settings, 1000).outcome, HistoryOutcome::kDone);
  MemoryText text(log, 4096);
  CallTally tally;
  ResetTally(tally);
  ReadCallerLog(text.reader, settings, tally, kEveryCall, nullptr, &HistoryKeeper());
  ASSERT_EQ(CommitHistory().outcome, HistoryOutcome::kDone);
  CloseHistory();
}

// The history's tally of any window is the pass's tally of that window, read
// again, and whatever else was read before.
TEST_F(HistoryStoreTest, TalliesAsThePassDoesInEveryWindow) {
  const struct {
    const char* name;
    DateWindow window;
  } kWindows[] = {
      {"every call", {}},
      {"one day", {true, CivilDayOf(2000, 1, 1), CivilDayOf(2000, 1, 1)}},
      {"from 2000 on", {true, CivilDayOf(2000, 1, 1), DateWindow{}.last}},
      {"until 1999", {true, DateWindow{}.first, CivilDayOf(1999, 12, 31)}},
      {"no call", {true, CivilDayOf(2010, 1, 1), CivilDayOf(2010, 1, 2)}},
  };
  for (const char* node : {"", "1", "2"}) {
    std::filesystem::remove("h.db");
    const RunSettings settings = SettingsFor(node);
    AddLog(kLog, settings);
    AddLog(kLog, settings);  // the same calls again add nothing
    for (const auto& entry : kWindows) {
      SCOPED_TRACE(std::string(entry.name) + ", node '" + node + "'");
      static CallWindow window;
      MakeCallWindow(entry.window, window);
      ASSERT_EQ(OpenHistory("h.db", settings, 1000).outcome, HistoryOutcome::kDone);
      ASSERT_EQ(CommitHistory().outcome, HistoryOutcome::kDone);
      CallTally tally;
      ASSERT_EQ(TallyHistory(entry.window, settings.AllNodes, tally).outcome,
                HistoryOutcome::kDone);
      CloseHistory();
      ExpectSameTally(tally, TallyOf(kLog, settings, entry.window.limited ? window : kEveryCall));
    }
  }
}

// A run that finds the history held by another waits as long as it may, then
// says so, and the history is as it was.
TEST_F(HistoryStoreTest, WaitsForAnotherRunThenGivesUp) {
  const RunSettings settings = SettingsFor("");
  AddLog(kLog, settings);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite.open_v2("h.db", &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite.exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const HistoryStatus status = OpenHistory("h.db", settings, 200);
  EXPECT_EQ(status.outcome, HistoryOutcome::kBusy);
  EXPECT_EQ(TextView(status.reason), "another run holds it; it was still busy after the wait");
  ASSERT_EQ(sqlite.exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite.close(other);
  EXPECT_EQ(OpenHistory("h.db", settings, 200).outcome, HistoryOutcome::kDone);
  CloseHistory();
}

}  // namespace
