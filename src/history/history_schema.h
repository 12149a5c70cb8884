// The history's tables, as a sysop finds them with the sqlite3 shell (the manual
// describes each column). The schema's version is PRAGMA user_version; a file
// whose PRAGMA application_id is another is no history of this program.
#pragma once

#include <cstdint>

inline constexpr std::int32_t kHistoryApplicationId = 0x43424152;  // "CBAR"
inline constexpr int kHistorySchemaVersion = 2;

/// The columns of a day's totals, in the order the statements below use them:
/// the calls, the 24 hours, the eight speed tokens, error correction and ANSI.
#define CALLBAR_DAY_COUNTS                                                                  \
  "calls, h00, h01, h02, h03, h04, h05, h06, h07, h08, h09, h10, h11, h12, h13, h14, h15, " \
  "h16, h17, h18, h19, h20, h21, h22, h23, local, b300, b1200, b2400, b4800, b9600, "       \
  "b14400, b16800, ec, ansi"
inline constexpr int kDayCountColumns = 1 + 24 + 8 + 2;

/// The calls: for each day and each run that added to it a row of day_calls, whose
/// calls are a JSON array of arrays [time, caller, node, hash, seq, hour, date,
/// connect, speeds, ec, ansi] (history/day_calls.h writes them); the view calls
/// shows them one row a call. A row a day rather than a row a call: a first run
/// over millions of calls writes thousands of rows, not millions.
#define CALLBAR_CALLS_SCHEMA                                                                      \
  "CREATE TABLE day_calls(day TEXT NOT NULL, calls TEXT NOT NULL);"                               \
  "CREATE INDEX day_calls_by_day ON day_calls(day);"                                              \
  "CREATE VIEW calls(day, time, caller, node, hash, seq, hour, date, connect, speeds, ec, ansi)"  \
  " AS SELECT d.day, json_extract(c.value, '$[0]'), json_extract(c.value, '$[1]'),"               \
  " json_extract(c.value, '$[2]'), json_extract(c.value, '$[3]'), json_extract(c.value, '$[4]')," \
  " json_extract(c.value, '$[5]'), json_extract(c.value, '$[6]'), json_extract(c.value, '$[7]')," \
  " json_extract(c.value, '$[8]'), json_extract(c.value, '$[9]'), json_extract(c.value, '$[10]')" \
  " FROM day_calls AS d, json_each(d.calls) AS c;"

/// A history of version 1 held a row a call in the table calls, with the columns
/// of the view; its calls move to day_calls as they were, keys and places too.
inline constexpr char kMigrateFromVersion1[] =
    "ALTER TABLE calls RENAME TO calls_of_version_1;" CALLBAR_CALLS_SCHEMA
    "INSERT INTO day_calls(day, calls) SELECT day, json_group_array(json_array(time, caller,"
    " node, hash, seq, hour, date, connect, speeds, ec, ansi)) FROM (SELECT * FROM"
    " calls_of_version_1 ORDER BY day, seq) GROUP BY day;"
    "DROP TABLE calls_of_version_1;"
    "PRAGMA user_version = 2;";

inline constexpr char kCreateSchema[] =
    "CREATE TABLE settings(name TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT "
    "ROWID;" CALLBAR_CALLS_SCHEMA "CREATE TABLE days(day TEXT PRIMARY KEY, " CALLBAR_DAY_COUNTS
    " , first_seq INTEGER, first_caller INTEGER, first_date TEXT,"
    " last_seq INTEGER, last_caller INTEGER, last_date TEXT) WITHOUT ROWID;"
    "CREATE INDEX days_by_first ON days(first_seq);"
    "CREATE INDEX days_by_last ON days(last_seq);"
    // The counts of every call (weekday -1) and of the dated calls of each
    // weekday (0 for Sunday), the columns of a day's.
    "CREATE TABLE totals(weekday INTEGER PRIMARY KEY, " CALLBAR_DAY_COUNTS
    ");"
    "INSERT INTO totals(weekday, " CALLBAR_DAY_COUNTS
    ") SELECT value, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,"
    " 0, 0, 0, 0, 0, 0, 0, 0, 0 FROM json_each('[-1, 0, 1, 2, 3, 4, 5, 6]');"
    "CREATE TABLE connects(connect TEXT PRIMARY KEY, calls INTEGER NOT NULL,"
    " first_seq INTEGER NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE node_hours(node INTEGER NOT NULL, hour INTEGER NOT NULL,"
    " calls INTEGER NOT NULL, PRIMARY KEY(node, hour)) WITHOUT ROWID;"
    "CREATE TABLE logs(path TEXT NOT NULL, device INTEGER NOT NULL, inode INTEGER NOT NULL,"
    " read_to INTEGER NOT NULL, line_end INTEGER NOT NULL, sample INTEGER NOT NULL,"
    " last_run INTEGER NOT NULL, tail BLOB, tail_day TEXT, tail_time TEXT, tail_caller INTEGER,"
    " tail_node INTEGER, tail_hash INTEGER, PRIMARY KEY(device, inode));";
