/*
 * Checks that calls written by AppendCallJson come back unchanged, through SQLite's JSON functions
 * and through ReadDayCall, and that a DayKeySet filled from such rows or key by key finds what it
 * took. The sets are static because each takes over a megabyte, too much to put on a stack
 * lightly. Their contents therefore outlast a case, and ClearDayKeys comes before each new
 * filling.
 */
#include "history/day_calls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "history/sqlite_library.h"

namespace {

// `time` may have eight bytes at most, the size of key.time, and gets no terminator. The day stays
// empty: neither the JSON array nor the set holds it.
StoredKey KeyOf(std::string_view time, std::int32_t caller, std::int32_t node, std::int64_t hash) {
  StoredKey key;
  key.time_length = time.size();
  time.copy(key.time, time.size());
  key.caller = caller;
  key.node = node;
  key.hash = hash;
  return key;
}

// Each text, as SQLite's JSON functions read it back, is the bytes the log wrote:
// quotes, backslashes, control characters and bytes from 0x80 up (CP437) alike.
TEST(CallJsonTest, ReadsBackAsTheBytesWritten) {
  ShortText reason;
  ASSERT_TRUE(LoadSqlite(reason)) << TextView(reason);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite.open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  const std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  // The second case has bytes that need escapes, the lowest hash, whose magnitude fits only an
  // unsigned number, and an empty connect. The third has a date of 300 control characters, each
  // written as six bytes, to pass the cut at 255.
  const struct {
    StoredKey key;
    std::string date;
    std::string connect;
  } kCases[] = {
      {KeyOf("10:05", 101, 1, 42), "11-02-26", "28800"},
      {KeyOf("1\"\\:\x01\x1F", -7, -1, lowest), "\xC9\xCD\xBB-\x7F", ""},
      {KeyOf("\xB0\xB1\xB2", 2147483647, 255, std::numeric_limits<std::int64_t>::max()),
       std::string(300, '\x02'), "?"},
  };
  for (const auto& c : kCases) {
    CallColumns columns;
    columns.seq = 9007199254740993;  // past what a double holds
    // An hour outside 0 to 23 is stored in the row as it is.
    columns.hour = -3;
    columns.date = c.date;
    columns.connect = c.connect;
    columns.speeds = 255;
    columns.ec = 1;
    char json[kMostCallJsonBytes];
    const std::size_t length = AppendCallJson(json, c.key, columns);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite.prepare_v2(db,
                                "SELECT json_extract(?1, '$[0]'), json_extract(?1, '$[1]'),"
                                " json_extract(?1, '$[2]'), json_extract(?1, '$[3]'),"
                                " json_extract(?1, '$[4]'), json_extract(?1, '$[5]'),"
                                " json_extract(?1, '$[6]'), json_extract(?1, '$[7]'),"
                                " json_extract(?1, '$[8]'), json_extract(?1, '$[9]'),"
                                " json_extract(?1, '$[10]'), json_array_length(?1)",
                                -1, &statement, nullptr),
              SQLITE_OK);
    // SQLITE_STATIC makes no copy, so `json` must stay unchanged until the statement is finalized
    // below.
    sqlite.bind_text(statement, 1, json, static_cast<int>(length), SQLITE_STATIC);
    ASSERT_EQ(sqlite.step(statement), SQLITE_ROW) << sqlite.errmsg(db);
    const auto text = [&](int column) {
      return std::string(reinterpret_cast<const char*>(sqlite.column_text(statement, column)),
                         static_cast<std::size_t>(sqlite.column_bytes(statement, column)));
    };
    EXPECT_EQ(text(0), std::string(c.key.time, c.key.time_length));
    EXPECT_EQ(sqlite.column_int64(statement, 1), c.key.caller);
    EXPECT_EQ(sqlite.column_int64(statement, 2), c.key.node);
    EXPECT_EQ(sqlite.column_int64(statement, 3), c.key.hash);
    EXPECT_EQ(sqlite.column_int64(statement, 4), columns.seq);
    EXPECT_EQ(sqlite.column_int64(statement, 5), columns.hour);
    EXPECT_EQ(text(6), c.date.substr(0, 255));
    EXPECT_EQ(text(7), c.connect);
    // An empty connect must come back as an empty text and not as NULL.
    EXPECT_EQ(sqlite.column_type(statement, 7), SQLITE_TEXT);
    EXPECT_EQ(sqlite.column_int64(statement, 8), 255);
    EXPECT_EQ(sqlite.column_int64(statement, 9), 1);
    EXPECT_EQ(sqlite.column_int64(statement, 10), 0);
    EXPECT_EQ(sqlite.column_int64(statement, 11), 11);
    sqlite.finalize(statement);
    // And as the program reads it back.
    DayCallsReader reader;
    // Built by appending: g++ 12 warns of an overlap that cannot happen in
    // "[" + std::string in an optimised build.
    std::string row = "[";
    // AppendCallJson writes one call's array; the brackets around it make the row that ReadDayCall
    // expects.
    row.append(json, length);
    row += ']';
    StartDayCalls(reader, row);
    DayCall call;
    ASSERT_EQ(ReadDayCall(reader, call), 1);
    EXPECT_EQ(std::string(call.key.time, call.key.time_length),
              std::string(c.key.time, c.key.time_length));
    EXPECT_EQ(call.key.hash, c.key.hash);
    EXPECT_EQ(call.seq, columns.seq);
    EXPECT_EQ(call.hour, columns.hour);
    EXPECT_EQ(std::string(call.date, call.date_length), c.date.substr(0, 255));
    EXPECT_EQ(std::string(call.connect, call.connect_length), c.connect);
    EXPECT_EQ(call.speeds, 255u);
    EXPECT_EQ(call.ec, 1);
    // The second read meets the closing bracket with nothing behind it, which is the end and not
    // an error.
    EXPECT_EQ(ReadDayCall(reader, call), 0);
  }
  sqlite.close(db);
}

// The keys of a row are read back as they were written, by this program or by
// SQLite's JSON functions (which escape a line feed as \n); a text of another
// shape is unreadable, and a full set says so.
TEST(DayKeysTest, AreReadBackFromTheRowsText) {
  static DayKeySet set;
  const StoredKey first = KeyOf("10:05", 101, 1, std::numeric_limits<std::int64_t>::min());
  // The bracket, quote and backslash here, and the date below, would mislead a reader that looked
  // for the ends of arrays without following the strings.
  const StoredKey second = KeyOf("a\"\\\n\x01]", -2, -1, 7);
  std::string row = "[";
  for (const StoredKey& key : {first, second}) {
    CallColumns columns;
    columns.date = "],[\"";
    char json[kMostCallJsonBytes];
    if (row.size() > 1) row += ',';
    // The arguments are worked out before append runs, so `json` is filled by the time it is read.
    row.append(json, AppendCallJson(json, key, columns));
  }
  row += ']';
  // `keys` counts what was added before the reading stopped: the row without its last bracket
  // still gives its one whole call, while a call that fails midway adds nothing. 4294967297 is
  // 2^32 + 1, which would pass for caller 1 if it were cut to 32 bits.
  const struct {
    std::string json;
    DayKeysRead read;
    int keys;
  } kCases[] = {
      {row, DayKeysRead::kRead, 2},
      {"[]", DayKeysRead::kRead, 0},
      {"[ [\"a\\n\\t\\u0001\\/\", 5, 1, -3, 1, 2, \"x\", \"\", 0, 0, 0] ]", DayKeysRead::kRead, 1},
      {"[[\"10:05\",1,1,99999999999999999999,1]]", DayKeysRead::kUnreadable, 0},
      {"[[\"\\u00e9\",1,1,1,1]]", DayKeysRead::kUnreadable, 0},
      {"[[\"10:05\",1,1,1,1.5]]", DayKeysRead::kUnreadable, 0},
      {"[[\"10:05\",1,1,1,1,1,\"\",\"\",0,0,0]", DayKeysRead::kUnreadable, 1},
      {"[[\"10:05\",1,1,1,1,1,\"\",\"\",0,0]]", DayKeysRead::kUnreadable, 0},
      {"[[\"10:05\",1,1,1,1,1,\"\",null,0,0,0]]", DayKeysRead::kUnreadable, 0},
      {"[[\"10:05\",4294967297,1,1,1,1,\"\",\"\",0,0,0]]", DayKeysRead::kUnreadable, 0},
      {"{}", DayKeysRead::kUnreadable, 0},
  };
  for (const auto& c : kCases) {
    ClearDayKeys(set);
    EXPECT_EQ(ReadDayKeys(c.json, set), c.read) << c.json;
    EXPECT_EQ(set.count, c.keys) << c.json;
  }
  ClearDayKeys(set);
  ASSERT_EQ(ReadDayKeys(row, set), DayKeysRead::kRead);
  EXPECT_TRUE(HoldsDayKey(set, first));
  EXPECT_TRUE(HoldsDayKey(set, second));
  // This key belongs to the third case, whose keys were cleared since.
  EXPECT_TRUE(HoldsDayKey(set, KeyOf("a\n\t\x01/", 5, 1, -3)) == false);
  ClearDayKeys(set);
  ASSERT_EQ(ReadDayKeys(kCases[2].json, set), DayKeysRead::kRead);
  EXPECT_TRUE(HoldsDayKey(set, KeyOf("a\n\t\x01/", 5, 1, -3)));
  // A set that fills.
  ClearDayKeys(set);
  // Adds 32767 keys, which leaves one place: the first call of `row` takes it and the second finds
  // the set full.
  for (int i = 1; i < kMostDayKeys; ++i) ASSERT_TRUE(AddDayKey(set, KeyOf("", i, 0, i)));
  EXPECT_EQ(ReadDayKeys(row, set), DayKeysRead::kFull);
}

// A key is held when its time, caller, node and hash are; the set grows to its
// capacity and then refuses, holding every key it took.
TEST(DayKeySetTest, HoldsWhatItTookUpToItsCapacity) {
  static DayKeySet set;
  ClearDayKeys(set);
  const StoredKey key = KeyOf("10:05", 101, 1, 42);
  EXPECT_FALSE(HoldsDayKey(set, key));
  ASSERT_TRUE(AddDayKey(set, key));
  EXPECT_TRUE(HoldsDayKey(set, key));
  // Each differs from `key` in one field. "10:0" is the start of "10:05", so the lengths must be
  // compared as well as the bytes.
  for (const StoredKey& other :
       {KeyOf("10:06", 101, 1, 42), KeyOf("10:0", 101, 1, 42), KeyOf("10:05", 102, 1, 42),
        KeyOf("10:05", 101, 2, 42), KeyOf("10:05", 101, 1, 43)}) {
    EXPECT_FALSE(HoldsDayKey(set, other));
  }
  // Keys whose hashes share their slot, and many more.
  for (int i = 1; i < kMostDayKeys; ++i) {
    // Seven hashes serve 32767 keys, so searches run on through long rows of taken slots. The
    // slots double from 1024 at the 513th key, and end at 65536. A hash of 0 is a key like the
    // others, since a slot holds an index plus one.
    ASSERT_TRUE(AddDayKey(set, KeyOf("", i, 0, (i % 7) << 20))) << i;
  }
  // `key` and the loop's keys make 32768, so this one is refused.
  EXPECT_FALSE(AddDayKey(set, KeyOf("", 0, 0, 0)));
  for (int i = 1; i < kMostDayKeys; ++i) {
    ASSERT_TRUE(HoldsDayKey(set, KeyOf("", i, 0, (i % 7) << 20))) << i;
  }
  // The first key taken is still found after its slot was worked out again at each doubling.
  EXPECT_TRUE(HoldsDayKey(set, key));
  ClearDayKeys(set);
  // Clearing wipes only the first 1024 slots and sets the mask back to them, so the search cannot
  // reach the old entries beyond.
  EXPECT_FALSE(HoldsDayKey(set, key));
}

}  // namespace
