// The history's store. Every SQLite call of the program is made here.
#include "history/history.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "calllog/calendar_tally.h"
#include "calllog/call_lines.h"
#include "calllog/day_number.h"
#include "history/call_key.h"
#include "history/day_calls.h"
#include "history/history_schema.h"
#include "history/sqlite_library.h"
#include "platform/clock.h"
#include "platform/file_place.h"
#include "util/number_formatting.h"
#include "util/number_parsing.h"
#include "util/text_hash.h"

namespace {

// The logs the history remembers; the ones read longest ago give way.
constexpr int kMostLogRows = 64;
// A log is taken to begin with the bytes read before when these many bytes at its
// start and these many right before the place read to are the same, and it is at
// least that long: reading all of them again each night would cost what the
// history saves.
constexpr std::size_t kSampleBytes = 64 * 1024;
// Days whose totals are worked out again from their calls at the commit: those
// that lost a call to a record that grew. More than this: every day is.
constexpr int kMostDirtyDays = 64;
constexpr int kMostNodeDeltas = 64;
// The calls each node and hour gained, found by a hash of the two: a board's nodes
// by 25 hours outnumber what a list searched call by call can hold, and a list
// that fills writes all it holds again and again. Written when half full.
constexpr int kNodeHourSlots = 1024;
// The JSON text of a day's calls a run holds before it writes them as a row.
constexpr std::size_t kPendingBytes = 256 * 1024;

constexpr const char* kDayCountNames[kDayCountColumns] = {
    "calls", "h00",   "h01",   "h02",   "h03",    "h04",    "h05", "h06",   "h07",
    "h08",   "h09",   "h10",   "h11",   "h12",    "h13",    "h14", "h15",   "h16",
    "h17",   "h18",   "h19",   "h20",   "h21",    "h22",    "h23", "local", "b300",
    "b1200", "b2400", "b4800", "b9600", "b14400", "b16800", "ec",  "ansi"};
constexpr int kHourColumn = 1;
constexpr int kSpeedColumn = 25;
constexpr int kEcColumn = 33;
constexpr int kAnsiColumn = 34;
static_assert(kSpeedColumn + kSpeedCount == kEcColumn, "one column for each speed token");

/// The weekday of a day (0 for Sunday), the key of its row of the totals; -2 for
/// no day, which no row has, so that an update of it changes nothing.
int WeekdayOf(const DayText& day) {
  CivilDay civil = 0;
  if (!ParseIsoDate(std::string_view(day.chars, day.length), civil)) return -2;
  return static_cast<int>(((civil + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
}

/// The last record of a log read before, which may have grown since: a record
/// whose text begins with its text and goes on takes its call's place.
struct PendingTail {
  bool used = false;
  std::int64_t device = 0;  // the log whose last record it was
  std::int64_t inode = 0;
  std::int64_t path_hash = 0;
  RecordText text;
  int line_count = 0;            // the lines of `text`: all but the last are whole
  std::int64_t header_hash = 0;  // of its first line
  StoredKey key;
};

/// What a run adds to one day, written to its row when a call of another day
/// comes, and at the commit.
struct DayDelta {
  bool open = false;
  DayText day;
  std::int64_t counts[kDayCountColumns] = {};
  std::int64_t first_seq = 0;
  std::int32_t first_caller = 0;
  ShortText first_date;
  std::int64_t last_seq = 0;
  std::int32_t last_caller = 0;
  ShortText last_date;
};

/// A day the run adds calls to: the keys of its calls, those the history held and
/// those added, and the calls added since its last row was written. A day that
/// outgrows its keys keeps them in the table temp.spilled_keys.
struct OpenDay {
  bool open = false;
  DayText day;
  bool spilled = false;
  DayKeySet keys;
  // '[' and the calls' arrays, a comma between two. Left to be filled when the day
  // opens: the history's record is zero until a run opens one, so that a run
  // without a history neither builds nor touches it.
  char pending[kPendingBytes];
  std::size_t pending_length = 1;
};

/// The log being read.
struct CurrentLog {
  bool kept = false;  // a regular file, whose reading is noted
  FileHandle file;
  const char* path = "";
  FilePlace identity;
  bool has_last = false;
  std::uint64_t last_start = 0;
  bool last_counted = false;
  RecordText last_text;
  StoredKey last_key;
};

struct Statements {
  sqlite3_stmt* add_calls = nullptr;  // a row of day_calls
  sqlite3_stmt* day_rows = nullptr;   // the JSON text of a day's rows
  sqlite3_stmt* day_keys = nullptr;   // and their keys, as the view reads them
  sqlite3_stmt* find_call = nullptr;
  sqlite3_stmt* remove_call = nullptr;
  sqlite3_stmt* drop_empty_calls = nullptr;
  sqlite3_stmt* spill_day = nullptr;  // a day's keys into temp.spilled_keys, made when needed
  sqlite3_stmt* spill_key = nullptr;
  sqlite3_stmt* unspill_day = nullptr;
  sqlite3_stmt* add_day = nullptr;
  sqlite3_stmt* add_total = nullptr;       // a day's counts added to the totals
  sqlite3_stmt* take_day_total = nullptr;  // a day's row taken from the totals
  sqlite3_stmt* give_day_total = nullptr;  // and given to them
  sqlite3_stmt* rebuild_day = nullptr;
  sqlite3_stmt* drop_day = nullptr;
  sqlite3_stmt* add_node = nullptr;
  sqlite3_stmt* add_connect = nullptr;
  sqlite3_stmt* find_log = nullptr;
  sqlite3_stmt* find_log_by_path = nullptr;
  sqlite3_stmt* note_log = nullptr;
  sqlite3_stmt* clear_tail = nullptr;
};

struct History {
  sqlite3* db = nullptr;
  const char* path = "";
  bool in_transaction = false;
  HistoryStatus failure;  // the first failure while the logs were read
  std::int64_t next_seq = 1;
  std::int64_t run = 0;  // this run's number, which orders the logs by their last reading
  Statements statements;
  PendingTail tails[kMostLogRows];
  int tail_count = 0;
  DayDelta day;
  std::int64_t total_deltas[8][kDayCountColumns];  // weekday -1 (every call), then 0 to 6
  DayText dirty[kMostDirtyDays];
  int dirty_count = 0;
  bool all_dirty = false;
  struct NodeHourDelta {
    bool used;
    std::int32_t node;
    std::int32_t hour;
    std::int64_t delta;
  };
  NodeHourDelta node_hours[kNodeHourSlots];
  int node_count = 0;
  BoundedText<kConnectWordCapacity> connects[kMostNodeDeltas];
  std::int64_t connect_deltas[kMostNodeDeltas];
  std::int64_t connect_first[kMostNodeDeltas];
  int connect_count = 0;
  CurrentLog log;
  OpenDay open_days[2];  // the calls with no day, and the day of the dated calls
  RecordKeeper keeper;
  RecordText text;
  char sample[kSampleBytes];
  char statement_text[4096];
};

History history;

// ---- Results and failures ----

/// The outcome an SQLite result code stands for.
HistoryOutcome OutcomeOfCode(int code) {
  switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return HistoryOutcome::kBusy;
    case SQLITE_NOTADB:
      return HistoryOutcome::kNotHistory;
    case SQLITE_CORRUPT:
      return HistoryOutcome::kCorrupt;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return HistoryOutcome::kReadOnly;
    default:
      return HistoryOutcome::kFailed;
  }
}

HistoryStatus StatusOf(HistoryOutcome outcome, std::string_view reason) {
  HistoryStatus status;
  status.outcome = outcome;
  StoreText(status.reason, reason);
  return status;
}

/// The status of a failed SQLite call, with SQLite's words for it.
HistoryStatus StatusOfCode(int code) {
  const char* words = history.db != nullptr ? sqlite.errmsg(history.db) : sqlite.errstr(code);
  return StatusOf(OutcomeOfCode(code), words);
}

/// Notes the first failure met while the logs are read; what follows is not added.
void NoteFailure(int code) {
  if (history.failure.outcome == HistoryOutcome::kDone) history.failure = StatusOfCode(code);
}

bool Failed() { return history.failure.outcome != HistoryOutcome::kDone; }

// ---- Statements ----

/// Prepares `sql` once for the whole run into `statement`.
int Prepare(const char* sql, sqlite3_stmt*& statement) {
  return sqlite.prepare_v3(history.db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
}

/// Prepares `sql` into `statement` the first time a run needs it: the statements
/// of what a run seldom meets (a record that grew, a row made by hand), whose
/// preparing would add to every nightly run's start.
int PrepareWhenNeeded(const char* sql, sqlite3_stmt*& statement) {
  return statement != nullptr ? SQLITE_OK : Prepare(sql, statement);
}

// The statements a run prepares when it first needs them.
constexpr char kDayKeysByView[] = "SELECT time, caller, node, hash FROM calls WHERE day = ?";
constexpr char kFindCall[] =
    "SELECT d.rowid, c.key, json_extract(c.value, '$[4]'), json_extract(c.value, '$[2]'),"
    " json_extract(c.value, '$[5]'), json_extract(c.value, '$[7]')"
    " FROM day_calls AS d, json_each(d.calls) AS c WHERE d.day = ?1"
    " AND json_extract(c.value, '$[3]') = ?5 AND json_extract(c.value, '$[0]') = ?2"
    " AND json_extract(c.value, '$[1]') = ?3 AND json_extract(c.value, '$[2]') = ?4 LIMIT 1";
constexpr char kRemoveCall[] =
    "UPDATE day_calls SET calls = json_remove(calls, '$[' || ?2 || ']') WHERE rowid = ?1";
constexpr char kDropEmptyCalls[] = "DELETE FROM day_calls WHERE rowid = ? AND calls = '[]'";

/// Appends `piece` to the statement text being composed.
void Compose(std::string_view piece) {
  std::size_t length = std::strlen(history.statement_text);
  const std::size_t room = sizeof history.statement_text - 1 - length;
  const std::size_t count = piece.size() < room ? piece.size() : room;
  std::memcpy(history.statement_text + length, piece.data(), count);
  history.statement_text[length + count] = '\0';
}

/// Composes the statements that name every count column of a day.
int PrepareDayStatements() {
  history.statement_text[0] = '\0';
  Compose("INSERT INTO days(day");
  for (const char* name : kDayCountNames) {
    Compose(", ");
    Compose(name);
  }
  Compose(", first_seq, first_caller, first_date, last_seq, last_caller, last_date) VALUES(?");
  for (int i = 0; i < kDayCountColumns + 6; ++i) Compose(", ?");
  Compose(") ON CONFLICT(day) DO UPDATE SET ");
  for (const char* name : kDayCountNames) {
    Compose(name);
    Compose(" = ");
    Compose(name);
    Compose(" + excluded.");
    Compose(name);
    Compose(", ");
  }
  // Every right-hand side reads the row as it was.
  Compose(
      "first_caller = CASE WHEN excluded.first_seq < first_seq THEN excluded.first_caller "
      "ELSE first_caller END, first_date = CASE WHEN excluded.first_seq < first_seq THEN "
      "excluded.first_date ELSE first_date END, first_seq = min(first_seq, excluded.first_seq), "
      "last_caller = CASE WHEN excluded.last_seq > last_seq THEN excluded.last_caller ELSE "
      "last_caller END, last_date = CASE WHEN excluded.last_seq > last_seq THEN "
      "excluded.last_date ELSE last_date END, last_seq = max(last_seq, excluded.last_seq)");
  int code = Prepare(history.statement_text, history.statements.add_day);
  if (code != SQLITE_OK) return code;

  history.statement_text[0] = '\0';
  Compose("UPDATE totals SET ");
  char piece[96];
  for (int i = 0; i < kDayCountColumns; ++i) {
    std::snprintf(piece, sizeof piece, "%s%s = %s + ?%d", i == 0 ? "" : ", ", kDayCountNames[i],
                  kDayCountNames[i], i + 1);
    Compose(piece);
  }
  std::snprintf(piece, sizeof piece, " WHERE weekday = ?%d", kDayCountColumns + 1);
  Compose(piece);
  return Prepare(history.statement_text, history.statements.add_total);
}

/// Composes the statements that work a day's row out again from its calls, when
/// a run first needs them (a record that grew took a call out of its day).
int PrepareRebuildStatements() {
  if (history.statements.rebuild_day != nullptr) return SQLITE_OK;
  int code = Prepare("DELETE FROM days WHERE day = ?", history.statements.drop_day);
  if (code != SQLITE_OK) return code;
  char piece[96];
  for (const bool take : {true, false}) {
    history.statement_text[0] = '\0';
    Compose("UPDATE totals SET ");
    for (int i = 0; i < kDayCountColumns; ++i) {
      std::snprintf(piece, sizeof piece, "%s%s = %s %c coalesce((SELECT ", i == 0 ? "" : ", ",
                    kDayCountNames[i], kDayCountNames[i], take ? '-' : '+');
      Compose(piece);
      Compose(kDayCountNames[i]);
      Compose(" FROM days WHERE day = ?1), 0)");
    }
    Compose(" WHERE weekday = ?2");
    code = Prepare(history.statement_text,
                   take ? history.statements.take_day_total : history.statements.give_day_total);
    if (code != SQLITE_OK) return code;
  }

  history.statement_text[0] = '\0';
  Compose("INSERT INTO days SELECT day, count(*)");
  for (int hour = 0; hour < 24; ++hour) {
    std::snprintf(piece, sizeof piece, ", sum(hour = %d)", hour);
    Compose(piece);
  }
  for (int speed = 0; speed < kSpeedCount; ++speed) {
    std::snprintf(piece, sizeof piece, ", sum((speeds >> %d) & 1)", speed);
    Compose(piece);
  }
  Compose(
      ", sum(ec), sum(ansi), min(seq),"
      " (SELECT caller FROM calls WHERE day = ?1 ORDER BY seq LIMIT 1),"
      " (SELECT date FROM calls WHERE day = ?1 ORDER BY seq LIMIT 1), max(seq),"
      " (SELECT caller FROM calls WHERE day = ?1 ORDER BY seq DESC LIMIT 1),"
      " (SELECT date FROM calls WHERE day = ?1 ORDER BY seq DESC LIMIT 1)"
      " FROM calls WHERE day = ?1 GROUP BY day");
  return Prepare(history.statement_text, history.statements.rebuild_day);
}

int PrepareStatements() {
  Statements& s = history.statements;
  const struct {
    const char* sql;
    sqlite3_stmt** statement;
  } kStatements[] = {
      {"INSERT INTO day_calls(day, calls) VALUES(?, ?)", &s.add_calls},
      {"SELECT calls FROM day_calls WHERE day = ?", &s.day_rows},
      {"INSERT INTO connects(connect, calls, first_seq) VALUES(?, ?, ?) ON CONFLICT(connect) DO"
       " UPDATE SET calls = calls + excluded.calls, first_seq = min(first_seq, excluded.first_seq)",
       &s.add_connect},
      {"INSERT INTO node_hours(node, hour, calls) VALUES(?, ?, ?) ON CONFLICT(node, hour) DO"
       " UPDATE SET calls = calls + excluded.calls",
       &s.add_node},
      {"SELECT read_to, line_end, sample FROM logs WHERE device = ? AND inode = ?", &s.find_log},
      {"SELECT read_to, line_end, sample FROM logs WHERE path = ? ORDER BY last_run DESC LIMIT 1",
       &s.find_log_by_path},
      {"INSERT OR REPLACE INTO logs(path, device, inode, read_to, line_end, sample, last_run,"
       " tail, tail_day, tail_time, tail_caller, tail_node, tail_hash)"
       " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
       &s.note_log},
      {"UPDATE logs SET tail = NULL WHERE device = ? AND inode = ?", &s.clear_tail},
  };
  for (const auto& entry : kStatements) {
    const int code = Prepare(entry.sql, *entry.statement);
    if (code != SQLITE_OK) return code;
  }
  return PrepareDayStatements();
}

void FinalizeStatements() {
  Statements& s = history.statements;
  for (sqlite3_stmt** statement :
       {&s.add_calls,      &s.day_rows,         &s.day_keys,         &s.find_call,
        &s.remove_call,    &s.drop_empty_calls, &s.spill_day,        &s.spill_key,
        &s.unspill_day,    &s.add_day,          &s.add_total,        &s.take_day_total,
        &s.give_day_total, &s.rebuild_day,      &s.drop_day,         &s.add_node,
        &s.add_connect,    &s.find_log,         &s.find_log_by_path, &s.note_log,
        &s.clear_tail}) {
    sqlite.finalize(*statement);
    *statement = nullptr;
  }
}

/// Binds a text that stays where it is until the statement has run.
void BindText(sqlite3_stmt* statement, int column, std::string_view text) {
  sqlite.bind_text(statement, column, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

std::string_view ColumnText(sqlite3_stmt* statement, int column) {
  const char* text = reinterpret_cast<const char*>(sqlite.column_text(statement, column));
  return text == nullptr
             ? std::string_view()
             : std::string_view(text,
                                static_cast<std::size_t>(sqlite.column_bytes(statement, column)));
}

/// Runs a statement that gives no rows, and makes it ready to run again; each
/// run binds all its values again.
int RunOnce(sqlite3_stmt* statement) {
  const int code = sqlite.step(statement);
  sqlite.reset(statement);
  return code == SQLITE_DONE || code == SQLITE_ROW ? SQLITE_OK : code;
}

/// Runs `sql`, which may hold several statements and gives no rows.
int RunScript(const char* sql) { return sqlite.exec(history.db, sql, nullptr, nullptr, nullptr); }

/// The integer the one-row query `sql` gives in `value`.
int QueryInteger(const char* sql, std::int64_t& value) {
  sqlite3_stmt* statement = nullptr;
  int code = sqlite.prepare_v2(history.db, sql, -1, &statement, nullptr);
  if (code != SQLITE_OK) return code;
  code = sqlite.step(statement);
  value = code == SQLITE_ROW ? sqlite.column_int64(statement, 0) : 0;
  sqlite.finalize(statement);
  return code == SQLITE_ROW || code == SQLITE_DONE ? SQLITE_OK : code;
}

void BindKey(sqlite3_stmt* statement, const StoredKey& key) {
  BindText(statement, 1, std::string_view(key.day.chars, key.day.length));
  BindText(statement, 2, std::string_view(key.time, key.time_length));
  sqlite.bind_int(statement, 3, key.caller);
  sqlite.bind_int(statement, 4, key.node);
  sqlite.bind_int64(statement, 5, key.hash);
}

void StoreDay(DayText& day, std::string_view text) {
  day.length = text.size() < sizeof day.chars - 1 ? text.size() : sizeof day.chars - 1;
  std::memcpy(day.chars, text.data(), day.length);
}

StoredKey StoreKey(const CallKey& key) {
  StoredKey stored;
  StoreDay(stored.day, std::string_view(key.day, key.day_length));
  stored.time_length = key.time.size() < sizeof stored.time ? key.time.size() : sizeof stored.time;
  std::memcpy(stored.time, key.time.data(), stored.time_length);
  stored.caller = key.caller;
  stored.node = key.node;
  stored.hash = key.hash;
  return stored;
}

// ---- Settings kept in the history ----

/// The counting settings as the history keeps them: "all", or the node text.
ShortText NodeSetting(const RunSettings& settings) {
  return settings.AllNodes ? MakeText("all") : settings.NodeText;
}

int ReadSetting(const char* name, ShortText& value, bool& found) {
  sqlite3_stmt* statement = nullptr;
  int code = sqlite.prepare_v2(history.db, "SELECT value FROM settings WHERE name = ?", -1,
                               &statement, nullptr);
  if (code != SQLITE_OK) return code;
  sqlite.bind_text(statement, 1, name, -1, SQLITE_STATIC);
  code = sqlite.step(statement);
  found = code == SQLITE_ROW;
  if (found) StoreText(value, ColumnText(statement, 0));
  sqlite.finalize(statement);
  return code == SQLITE_ROW || code == SQLITE_DONE ? SQLITE_OK : code;
}

int WriteSetting(const char* name, std::string_view value) {
  sqlite3_stmt* statement = nullptr;
  int code =
      sqlite.prepare_v2(history.db, "INSERT OR REPLACE INTO settings(name, value) VALUES(?, ?)", -1,
                        &statement, nullptr);
  if (code != SQLITE_OK) return code;
  sqlite.bind_text(statement, 1, name, -1, SQLITE_STATIC);
  BindText(statement, 2, value);
  code = sqlite.step(statement);
  sqlite.finalize(statement);
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

int WriteNumberSetting(const char* name, std::int64_t value) {
  char digits[24];
  const int length = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
  return WriteSetting(name, std::string_view(digits, static_cast<std::size_t>(length)));
}

int ReadNumberSetting(const char* name, std::int64_t& value) {
  ShortText text;
  bool found = false;
  const int code = ReadSetting(name, text, found);
  value = 0;
  if (code == SQLITE_OK && found) {
    for (char c : TextView(text)) {
      if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
    }
  }
  return code;
}

/// Describes the counting of a node setting for a message.
void JoinNodeSetting(ShortText& text, std::string_view setting) {
  if (setting == "all") {
    JoinText(text, "all nodes");
  } else {
    JoinText(text, "node ");
    JoinText(text, setting);
  }
}

std::int64_t PathHash(std::string_view path) {
  TextHash hash;
  FeedText(hash, path);
  return HashValue(hash);
}

/// Loads the last records of the logs read before that may still grow.
int LoadPendingTails() {
  sqlite3_stmt* statement = nullptr;
  int code = sqlite.prepare_v2(history.db,
                               "SELECT device, inode, tail, tail_day, tail_time, tail_caller,"
                               " tail_node, tail_hash, path FROM logs WHERE tail IS NOT NULL",
                               -1, &statement, nullptr);
  if (code != SQLITE_OK) return code;
  history.tail_count = 0;
  while ((code = sqlite.step(statement)) == SQLITE_ROW && history.tail_count < kMostLogRows) {
    PendingTail& tail = history.tails[history.tail_count++];
    tail.used = false;
    tail.device = sqlite.column_int64(statement, 0);
    tail.inode = sqlite.column_int64(statement, 1);
    const void* blob = sqlite.column_blob(statement, 2);
    std::size_t length = static_cast<std::size_t>(sqlite.column_bytes(statement, 2));
    if (length > sizeof tail.text.bytes) length = sizeof tail.text.bytes;
    if (length > 0) std::memcpy(tail.text.bytes, blob, length);
    // The lines the pass read past the end of the log are empty, and so is a
    // carriage return a Unix text drops once its line feed comes: a record that
    // grew from this one begins with what stands before them.
    while (length > 0 &&
           (tail.text.bytes[length - 1] == '\n' || tail.text.bytes[length - 1] == '\r')) {
      --length;
    }
    tail.text.length = length;
    const std::string_view text(tail.text.bytes, length);
    tail.line_count = 1;
    for (char c : text) tail.line_count += c == '\n';
    TextHash header;
    FeedText(header, FirstChars(text, text.find('\n')));
    tail.header_hash = HashValue(header);
    StoreDay(tail.key.day, ColumnText(statement, 3));
    const std::string_view time = ColumnText(statement, 4);
    tail.key.time_length = time.size() < sizeof tail.key.time ? time.size() : sizeof tail.key.time;
    std::memcpy(tail.key.time, time.data(), tail.key.time_length);
    tail.key.caller = sqlite.column_int(statement, 5);
    tail.key.node = sqlite.column_int(statement, 6);
    tail.key.hash = sqlite.column_int64(statement, 7);
    tail.path_hash = PathHash(ColumnText(statement, 8));
  }
  sqlite.finalize(statement);
  return code == SQLITE_ROW || code == SQLITE_DONE ? SQLITE_OK : code;
}

// ---- Adding calls ----

/// Writes the open day's counts to its row.
void FlushDay() {
  DayDelta& day = history.day;
  if (!day.open || Failed()) {
    day.open = false;
    return;
  }
  sqlite3_stmt* statement = history.statements.add_day;
  BindText(statement, 1, std::string_view(day.day.chars, day.day.length));
  for (int i = 0; i < kDayCountColumns; ++i) sqlite.bind_int64(statement, 2 + i, day.counts[i]);
  int column = 2 + kDayCountColumns;
  sqlite.bind_int64(statement, column++, day.first_seq);
  sqlite.bind_int(statement, column++, day.first_caller);
  BindText(statement, column++, TextView(day.first_date));
  sqlite.bind_int64(statement, column++, day.last_seq);
  sqlite.bind_int(statement, column++, day.last_caller);
  BindText(statement, column++, TextView(day.last_date));
  const int code = RunOnce(statement);
  if (code != SQLITE_OK) NoteFailure(code);
  // The totals of every call, and of the day's weekday when it is a day.
  const int weekday = WeekdayOf(day.day);
  for (int i = 0; i < kDayCountColumns; ++i) {
    history.total_deltas[0][i] += day.counts[i];
    if (weekday >= 0) history.total_deltas[1 + weekday][i] += day.counts[i];
  }
  day.open = false;
}

/// Writes what the run added to the totals of every call (weekday -1) and of
/// each weekday: once a run, not once a day.
void FlushTotals() {
  for (int row = 0; row < 8 && !Failed(); ++row) {
    std::int64_t* deltas = history.total_deltas[row];
    bool any = false;
    for (int i = 0; i < kDayCountColumns; ++i) any = any || deltas[i] != 0;
    if (!any) continue;
    for (int i = 0; i < kDayCountColumns; ++i) {
      sqlite.bind_int64(history.statements.add_total, 1 + i, deltas[i]);
      deltas[i] = 0;
    }
    sqlite.bind_int(history.statements.add_total, kDayCountColumns + 1, row - 1);
    const int code = RunOnce(history.statements.add_total);
    if (code != SQLITE_OK) NoteFailure(code);
  }
}

/// Writes the calls each node gained or lost.
void FlushNodes() {
  for (History::NodeHourDelta& entry : history.node_hours) {
    if (!entry.used) continue;
    entry.used = false;
    if (Failed()) continue;
    sqlite.bind_int(history.statements.add_node, 1, entry.node);
    sqlite.bind_int(history.statements.add_node, 2, entry.hour);
    sqlite.bind_int64(history.statements.add_node, 3, entry.delta);
    const int code = RunOnce(history.statements.add_node);
    if (code != SQLITE_OK) NoteFailure(code);
  }
  history.node_count = 0;
}

/// The hour a call counts in (0 to 23), or -1 for none.
std::int32_t CountedHour(std::int32_t hour) { return hour >= 0 && hour < 24 ? hour : -1; }

void AddToNode(std::int32_t node, std::int32_t hour, std::int64_t delta) {
  hour = CountedHour(hour);
  if (history.node_count == kNodeHourSlots / 2) FlushNodes();
  const std::uint32_t mixed =
      (static_cast<std::uint32_t>(node) * 25u + static_cast<std::uint32_t>(hour + 1)) * 2654435761u;
  for (std::uint32_t slot = mixed >> 22;; slot = (slot + 1) % kNodeHourSlots) {
    History::NodeHourDelta& entry = history.node_hours[slot];
    if (!entry.used) {
      entry = History::NodeHourDelta{true, node, hour, delta};
      ++history.node_count;
      return;
    }
    if (entry.node == node && entry.hour == hour) {
      entry.delta += delta;
      return;
    }
  }
}

/// Writes the calls each connect class gained or lost.
void FlushConnects() {
  for (int i = 0; i < history.connect_count && !Failed(); ++i) {
    sqlite3_stmt* statement = history.statements.add_connect;
    BindText(statement, 1, TextView(history.connects[i]));
    sqlite.bind_int64(statement, 2, history.connect_deltas[i]);
    sqlite.bind_int64(statement, 3, history.connect_first[i]);
    const int code = RunOnce(statement);
    if (code != SQLITE_OK) NoteFailure(code);
  }
  history.connect_count = 0;
}

void AddToConnect(std::string_view connect, std::int64_t delta, std::int64_t seq) {
  for (int i = 0; i < history.connect_count; ++i) {
    if (TextView(history.connects[i]) == connect) {
      history.connect_deltas[i] += delta;
      if (seq < history.connect_first[i]) history.connect_first[i] = seq;
      return;
    }
  }
  if (history.connect_count == kMostNodeDeltas) FlushConnects();
  StoreText(history.connects[history.connect_count], connect);
  history.connect_deltas[history.connect_count] = delta;
  history.connect_first[history.connect_count++] = seq;
}

/// The connect class as the tables write it: its text, empty for none, "?" for a
/// word of no class.
std::string_view ConnectColumn(const ConnectClass& connect) {
  return connect.kind == ConnectKind::kOther ? std::string_view("?") : TextView(connect.text);
}

/// Adds a call just inserted to its day's counts.
void AddToDay(const StoredKey& key, const KeptRecord& record, std::int64_t seq) {
  DayDelta& day = history.day;
  const std::string_view text(key.day.chars, key.day.length);
  if (!day.open || std::string_view(day.day.chars, day.day.length) != text) {
    FlushDay();
    day = DayDelta{};
    day.open = true;
    day.day = key.day;
    day.first_seq = seq;
    day.first_caller = record.caller;
    day.first_date = record.date_piece;
    day.last_seq = seq;
    day.last_caller = record.caller;
    day.last_date = record.date_piece;
  }
  day.counts[0] += 1;
  if (record.hour >= 0 && record.hour < 24) day.counts[kHourColumn + record.hour] += 1;
  for (int speed = 0; speed < kSpeedCount; ++speed) {
    day.counts[kSpeedColumn + speed] += (record.speeds >> speed) & 1;
  }
  day.counts[kEcColumn] += record.error_correction;
  day.counts[kAnsiColumn] += record.ansi;
  // A call that takes the place of a grown record keeps that record's place.
  if (seq < day.first_seq) {
    day.first_seq = seq;
    day.first_caller = record.caller;
    day.first_date = record.date_piece;
  }
  if (seq > day.last_seq) {
    day.last_seq = seq;
    day.last_caller = record.caller;
    day.last_date = record.date_piece;
  }
}

void MarkDayDirty(const DayText& day) {
  for (int i = 0; i < history.dirty_count; ++i) {
    if (std::string_view(history.dirty[i].chars, history.dirty[i].length) ==
        std::string_view(day.chars, day.length)) {
      return;
    }
  }
  if (history.dirty_count == kMostDirtyDays) {
    history.all_dirty = true;
    return;
  }
  history.dirty[history.dirty_count++] = day;
}

// ---- The calls of a day ----

std::string_view DayView(const DayText& day) { return std::string_view(day.chars, day.length); }

/// Writes the calls of `open` not written yet as a row of day_calls.
void WriteDayCalls(OpenDay& open) {
  if (open.pending_length > 1 && !Failed()) {
    open.pending[open.pending_length++] = ']';
    sqlite3_stmt* statement = history.statements.add_calls;
    BindText(statement, 1, DayView(open.day));
    BindText(statement, 2, std::string_view(open.pending, open.pending_length));
    const int code = RunOnce(statement);
    if (code != SQLITE_OK) NoteFailure(code);
  }
  open.pending_length = 1;
}

/// Prepares, once for the run, `sql` of the table of the keys of days that
/// outgrew their keys in memory, which is made with the first of them.
int PrepareSpill(const char* sql, sqlite3_stmt*& statement) {
  if (statement != nullptr) return SQLITE_OK;
  const int code = RunScript(
      "CREATE TEMP TABLE IF NOT EXISTS spilled_keys(day TEXT NOT NULL, time TEXT NOT NULL,"
      " caller INTEGER NOT NULL, node INTEGER NOT NULL, hash INTEGER NOT NULL,"
      " PRIMARY KEY(day, time, caller, node, hash)) WITHOUT ROWID");
  return code != SQLITE_OK ? code : Prepare(sql, statement);
}

/// Moves the keys of a day that outgrew its keys in memory to temp.spilled_keys.
void SpillDay(OpenDay& open) {
  WriteDayCalls(open);
  int code = PrepareSpill(
      "INSERT OR IGNORE INTO temp.spilled_keys SELECT day, time, caller, node, hash"
      " FROM calls WHERE day = ?",
      history.statements.spill_day);
  if (code == SQLITE_OK) {
    BindText(history.statements.spill_day, 1, DayView(open.day));
    code = RunOnce(history.statements.spill_day);
  }
  if (code != SQLITE_OK) NoteFailure(code);
  open.spilled = true;
}

/// Writes what `open` holds and forgets its keys.
void CloseDay(OpenDay& open) {
  if (!open.open) return;
  WriteDayCalls(open);
  if (open.spilled && !Failed()) {
    int code =
        PrepareSpill("DELETE FROM temp.spilled_keys WHERE day = ?", history.statements.unspill_day);
    if (code == SQLITE_OK) {
      BindText(history.statements.unspill_day, 1, DayView(open.day));
      code = RunOnce(history.statements.unspill_day);
    }
    if (code != SQLITE_OK) NoteFailure(code);
  }
  open.open = false;
  open.spilled = false;
}

/// Reads the keys of the calls the history holds on the day of `open` as the view
/// shows them.
void LoadDayKeysByView(OpenDay& open) {
  int code = PrepareWhenNeeded(kDayKeysByView, history.statements.day_keys);
  if (code != SQLITE_OK) {
    NoteFailure(code);
    return;
  }
  sqlite3_stmt* statement = history.statements.day_keys;
  BindText(statement, 1, DayView(open.day));
  StoredKey key;
  key.day = open.day;
  while ((code = sqlite.step(statement)) == SQLITE_ROW) {
    const std::string_view time = ColumnText(statement, 0);
    key.time_length = time.size() < sizeof key.time ? time.size() : sizeof key.time;
    std::memcpy(key.time, time.data(), key.time_length);
    key.caller = sqlite.column_int(statement, 1);
    key.node = sqlite.column_int(statement, 2);
    key.hash = sqlite.column_int64(statement, 3);
    if (!HoldsDayKey(open.keys, key) && !AddDayKey(open.keys, key)) break;
  }
  sqlite.reset(statement);
  if (code == SQLITE_ROW) {
    SpillDay(open);  // more calls than the keys in memory hold
  } else if (code != SQLITE_DONE) {
    NoteFailure(code);
  }
}

/// Reads the keys of the calls the history holds on the day of `open`, from the
/// JSON text of its rows; a row that is not as this program writes them (made
/// by hand with SQLite's JSON functions) is read by the view.
void LoadDayKeys(OpenDay& open) {
  sqlite3_stmt* statement = history.statements.day_rows;
  BindText(statement, 1, DayView(open.day));
  int code = SQLITE_OK;
  DayKeysRead read = DayKeysRead::kRead;
  while (read == DayKeysRead::kRead && (code = sqlite.step(statement)) == SQLITE_ROW) {
    read = ReadDayKeys(ColumnText(statement, 0), open.keys);
  }
  sqlite.reset(statement);
  if (read == DayKeysRead::kFull) {
    SpillDay(open);
  } else if (read == DayKeysRead::kUnreadable) {
    ClearDayKeys(open.keys);
    LoadDayKeysByView(open);
  } else if (code != SQLITE_DONE) {
    NoteFailure(code);
  }
}

/// The open day of the call of `key`, opened (its keys read) when it is not.
OpenDay& DayOfCall(const StoredKey& key) {
  OpenDay& open = history.open_days[key.day.length == 0 ? 0 : 1];
  if (open.open && DayView(open.day) == DayView(key.day)) return open;
  CloseDay(open);
  open.open = true;
  open.day = key.day;
  open.spilled = false;
  open.pending[0] = '[';
  open.pending_length = 1;
  ClearDayKeys(open.keys);
  LoadDayKeys(open);
  return open;
}

/// Whether the call of `key` is new to its day, which then holds it.
bool TakeNewCall(OpenDay& open, const StoredKey& key) {
  if (HoldsDayKey(open.keys, key)) return false;
  if (!open.spilled) {
    if (AddDayKey(open.keys, key)) return true;
    SpillDay(open);
  }
  if (Failed()) return false;
  int code = PrepareSpill(
      "INSERT INTO temp.spilled_keys(day, time, caller, node, hash) VALUES(?, ?, ?, ?, ?)"
      " ON CONFLICT DO NOTHING",
      history.statements.spill_key);
  if (code == SQLITE_OK) {
    BindKey(history.statements.spill_key, key);
    code = RunOnce(history.statements.spill_key);
  }
  if (code != SQLITE_OK) {
    NoteFailure(code);
    return false;
  }
  return sqlite.changes(history.db) > 0;
}

/// Takes the call of a record that has since grown out of the history; its place
/// in the order of the calls, or 0 when the history no longer holds it.
std::int64_t RemoveCall(const StoredKey& key) {
  // The day's rows are read as the history holds them, and its keys again after.
  for (OpenDay& open : history.open_days) {
    if (open.open && DayView(open.day) == DayView(key.day)) CloseDay(open);
  }
  if (Failed()) return 0;
  Statements& s = history.statements;
  int code = PrepareWhenNeeded(kFindCall, s.find_call);
  if (code == SQLITE_OK) code = PrepareWhenNeeded(kRemoveCall, s.remove_call);
  if (code == SQLITE_OK) code = PrepareWhenNeeded(kDropEmptyCalls, s.drop_empty_calls);
  if (code != SQLITE_OK) {
    NoteFailure(code);
    return 0;
  }
  sqlite3_stmt* find = s.find_call;
  BindKey(find, key);
  code = sqlite.step(find);
  std::int64_t row = 0;
  std::int64_t index = 0;
  std::int64_t seq = 0;
  std::int32_t node = 0;
  std::int32_t hour = 0;
  BoundedText<kConnectWordCapacity> connect;
  if (code == SQLITE_ROW) {
    row = sqlite.column_int64(find, 0);
    index = sqlite.column_int64(find, 1);
    seq = sqlite.column_int64(find, 2);
    node = sqlite.column_int(find, 3);
    hour = sqlite.column_int(find, 4);
    StoreText(connect, ColumnText(find, 5));
  }
  sqlite.reset(find);
  sqlite.clear_bindings(find);
  if (code != SQLITE_ROW && code != SQLITE_DONE) {
    NoteFailure(code);
    return 0;
  }
  if (seq == 0) return 0;
  sqlite.bind_int64(history.statements.remove_call, 1, row);
  sqlite.bind_int64(history.statements.remove_call, 2, index);
  code = RunOnce(history.statements.remove_call);
  if (code == SQLITE_OK) {
    sqlite.bind_int64(history.statements.drop_empty_calls, 1, row);
    code = RunOnce(history.statements.drop_empty_calls);
  }
  if (code != SQLITE_OK) {
    NoteFailure(code);
    return 0;
  }
  MarkDayDirty(key.day);
  AddToNode(node, hour, -1);
  AddToConnect(TextView(connect), -1, seq);
  return seq;
}

/// Adds a counted call unless the history holds it; `seq` 0 takes the next place.
void InsertCall(const KeptRecord& record, const CallKey& key, const StoredKey& stored,
                std::int64_t seq) {
  OpenDay& open = DayOfCall(stored);
  if (Failed() || !TakeNewCall(open, stored)) return;  // read before
  const bool new_place = seq == 0;
  if (new_place) seq = history.next_seq++;
  CallColumns columns;
  columns.seq = seq;
  columns.hour = record.hour;
  columns.date = TextView(record.date_piece);
  columns.connect = ConnectColumn(key.connect);
  columns.speeds = record.speeds;
  columns.ec = record.error_correction;
  columns.ansi = record.ansi;
  if (open.pending_length + 1 + kMostCallJsonBytes + 1 > kPendingBytes) WriteDayCalls(open);
  if (open.pending_length > 1) open.pending[open.pending_length++] = ',';
  open.pending_length += AppendCallJson(open.pending + open.pending_length, stored, columns);
  AddToDay(stored, record, seq);
  AddToNode(stored.node, record.hour, 1);
  AddToConnect(columns.connect, 1, seq);
}

/// The place of the call of a pending tail that `text` grew out of, which it
/// takes, or 0 when it grew out of none.
std::int64_t ReplaceGrownTail(const RecordText& text, std::int64_t header_hash) {
  std::int64_t seq = 0;
  for (int i = 0; i < history.tail_count; ++i) {
    PendingTail& tail = history.tails[i];
    if (tail.used || tail.text.length >= text.length) continue;
    // A record equal to the tail but for the lines past the log's end has not grown.
    if (std::string_view(text.bytes + tail.text.length, text.length - tail.text.length)
            .find_first_not_of("\r\n") == std::string_view::npos) {
      continue;
    }
    if (tail.line_count > 1 && tail.header_hash != header_hash) continue;
    // A header cut short is the start of many a header: only its own log, by
    // its identity or its path, holds the record it grew into.
    if (tail.line_count == 1 &&
        !(tail.device == static_cast<std::int64_t>(history.log.identity.device) &&
          tail.inode == static_cast<std::int64_t>(history.log.identity.inode)) &&
        tail.path_hash != PathHash(history.log.path)) {
      continue;
    }
    if (std::memcmp(tail.text.bytes, text.bytes, tail.text.length) != 0) continue;
    tail.used = true;
    // The log's row no longer holds it as a tail; a later reading of the log may
    // give the row another.
    sqlite.bind_int64(history.statements.clear_tail, 1, tail.device);
    sqlite.bind_int64(history.statements.clear_tail, 2, tail.inode);
    const int code = RunOnce(history.statements.clear_tail);
    if (code != SQLITE_OK) NoteFailure(code);
    const std::int64_t place = RemoveCall(tail.key);
    if (seq == 0) seq = place;
  }
  return seq;
}

/// The keeper's hook: every record of the pass comes here.
void KeepRecord(void*, const KeptRecord& record) {
  if (Failed()) return;
  RecordText& text = history.text;
  JoinRecordText(record, text);
  TextHash header;
  FeedText(header, TextView(record.lines[0]));
  const std::int64_t seq = ReplaceGrownTail(text, HashValue(header));

  CurrentLog& log = history.log;
  log.has_last = true;
  log.last_start = record.start;
  log.last_counted = record.counted;
  if (!record.counted) return;
  const CallKey key = KeyOfCall(record, text);
  const StoredKey stored = StoreKey(key);
  InsertCall(record, key, stored, seq);
  // Only the bytes of the text: the record's buffer is far larger than its lines.
  std::memcpy(log.last_text.bytes, text.bytes, text.length);
  log.last_text.length = text.length;
  log.last_key = stored;
}

// ---- The sample of a log's bytes ----

/// The hash of the bytes of `file` before `end`: its first and its last
/// kSampleBytes there, and `end`.
std::int64_t SampleOfLog(FileHandle file, const char* path, std::uint64_t end) {
  TextHash hash;
  const std::size_t size = end < kSampleBytes ? static_cast<std::size_t>(end) : kSampleBytes;
  std::size_t got = ReadFileBytesAt(file, history.sample, size, 0, path);
  FeedText(hash, std::string_view(history.sample, got));
  got = ReadFileBytesAt(file, history.sample, size, end - size, path);
  FeedText(hash, std::string_view(history.sample, got));
  MixWord(hash, end);
  return HashValue(hash);
}

/// Finds how far the log was read before, by its identity or else by its path;
/// false when the history knows neither.
bool FindLogState(const CurrentLog& log, std::uint64_t& read_to, char& line_end,
                  std::int64_t& sample) {
  sqlite3_stmt* by_identity = history.statements.find_log;
  sqlite.bind_int64(by_identity, 1, static_cast<std::int64_t>(log.identity.device));
  sqlite.bind_int64(by_identity, 2, static_cast<std::int64_t>(log.identity.inode));
  sqlite3_stmt* by_path = history.statements.find_log_by_path;
  BindText(by_path, 1, log.path);
  bool found = false;
  for (sqlite3_stmt* statement : {by_identity, by_path}) {
    const int code = sqlite.step(statement);
    if (!found && code == SQLITE_ROW) {
      found = true;
      read_to = static_cast<std::uint64_t>(sqlite.column_int64(statement, 0));
      line_end = static_cast<char>(sqlite.column_int(statement, 1));
      sample = sqlite.column_int64(statement, 2);
    } else if (code != SQLITE_ROW && code != SQLITE_DONE) {
      NoteFailure(code);
    }
    sqlite.reset(statement);
    sqlite.clear_bindings(statement);
  }
  return found && !Failed();
}

// ---- Closing the run ----

/// Takes a day's row from the totals, or gives it to them.
int MoveDayTotals(sqlite3_stmt* statement, std::string_view day) {
  DayText text;
  StoreDay(text, day);
  int code = SQLITE_OK;
  for (const int weekday : {-1, WeekdayOf(text)}) {
    BindText(statement, 1, day);
    sqlite.bind_int(statement, 2, weekday);
    code = RunOnce(statement);
    if (code != SQLITE_OK) break;
  }
  return code;
}

/// Works a day's row out again from its calls, and the totals with it.
int RebuildDay(std::string_view day) {
  int code = MoveDayTotals(history.statements.take_day_total, day);
  if (code != SQLITE_OK) return code;
  BindText(history.statements.drop_day, 1, day);
  code = RunOnce(history.statements.drop_day);
  if (code != SQLITE_OK) return code;
  BindText(history.statements.rebuild_day, 1, day);
  code = RunOnce(history.statements.rebuild_day);
  if (code != SQLITE_OK) return code;
  return MoveDayTotals(history.statements.give_day_total, day);
}

int RebuildDirtyDays() {
  if (!history.all_dirty && history.dirty_count == 0) return SQLITE_OK;
  const int prepared = PrepareRebuildStatements();
  if (prepared != SQLITE_OK) return prepared;
  if (history.all_dirty) {
    sqlite3_stmt* statement = nullptr;
    int code = sqlite.prepare_v2(history.db, "SELECT DISTINCT day FROM day_calls", -1, &statement,
                                 nullptr);
    if (code != SQLITE_OK) return code;
    code = RunScript("DELETE FROM days");
    if (code == SQLITE_OK) {
      history.statement_text[0] = '\0';
      Compose("UPDATE totals SET ");
      for (int i = 0; i < kDayCountColumns; ++i) {
        if (i > 0) Compose(", ");
        Compose(kDayCountNames[i]);
        Compose(" = 0");
      }
      code = RunScript(history.statement_text);
    }
    while (code == SQLITE_OK && (code = sqlite.step(statement)) == SQLITE_ROW) {
      DayText day;
      StoreDay(day, ColumnText(statement, 0));
      code = RebuildDay(std::string_view(day.chars, day.length));
    }
    sqlite.finalize(statement);
    return code == SQLITE_DONE || code == SQLITE_OK ? SQLITE_OK : code;
  }
  for (int i = 0; i < history.dirty_count; ++i) {
    const int code = RebuildDay(std::string_view(history.dirty[i].chars, history.dirty[i].length));
    if (code != SQLITE_OK) return code;
  }
  return SQLITE_OK;
}

/// Ends an open problem: the transaction rolled back, the database closed.
HistoryStatus Abandon(HistoryStatus status) {
  CloseHistory();
  return status;
}

/// Makes the tables of a new history in the run's transaction.
int CreateSchema(const RunSettings& settings) {
  char pragmas[128];
  std::snprintf(pragmas, sizeof pragmas, "PRAGMA application_id = %d; PRAGMA user_version = %d;",
                kHistoryApplicationId, kHistorySchemaVersion);
  int code = RunScript(kCreateSchema);
  if (code == SQLITE_OK) code = RunScript(pragmas);
  if (code == SQLITE_OK) code = WriteSetting("node", TextView(NodeSetting(settings)));
  if (code == SQLITE_OK) code = WriteNumberSetting("next_seq", 1);
  if (code == SQLITE_OK) code = WriteNumberSetting("runs", 0);
  return code;
}

/// An end of a window as the tables write days, YYYY-MM-DD: a day the two-digit
/// years cannot name is moved to the nearest one they can, 1900-01-01 or 2099-12-31.
void FormatWindowEnd(CivilDay day, char (&text)[11]) {
  const CivilDay lowest = CivilDayOf(1900, 1, 1);
  const CivilDay highest = CivilDayOf(2099, 12, 31);
  FormatIsoDate(day < lowest ? lowest : day > highest ? highest : day, text);
}

}  // namespace

HistoryStatus OpenHistory(const char* path, const RunSettings& settings, int wait_ms) {
  // SQLite is loaded by the first run step that needs it, so a run without a
  // history starts without it.
  ShortText library_reason;
  if (!LoadSqlite(library_reason)) return HistoryStatus{HistoryOutcome::kNoLibrary, library_reason};
  // The program runs one thread and never asks how much memory SQLite holds: its
  // locks and its counts of memory are left out, once, before its first use.
  static bool configured = false;
  if (!configured) {
    sqlite.config(SQLITE_CONFIG_SINGLETHREAD);
    sqlite.config(SQLITE_CONFIG_MEMSTATUS, 0);
    configured = true;
  }
  history.path = path;
  history.failure = HistoryStatus{};
  history.day = DayDelta{};
  std::memset(history.total_deltas, 0, sizeof history.total_deltas);
  history.dirty_count = 0;
  history.all_dirty = false;
  for (History::NodeHourDelta& entry : history.node_hours) entry.used = false;
  history.node_count = 0;
  history.connect_count = 0;
  history.tail_count = 0;
  // The file is opened as it is: a missing one is made, nothing else is changed
  // until the tables are known to be a history's.
  int code = sqlite.open_v2(
      path, &history.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (code != SQLITE_OK) return Abandon(StatusOfCode(code));
  sqlite.extended_result_codes(history.db, 1);
  sqlite.busy_timeout(history.db, wait_ms);
  if (sqlite.db_readonly(history.db, "main") == 1) {
    return Abandon(StatusOf(HistoryOutcome::kReadOnly, "the file cannot be written"));
  }
  // The page cache is bounded, so that a first run over a large log stays small.
  // A new history gets pages of 16 KiB, which take four times the calls of the
  // default ones: a first run over a large log splits and writes fewer of them
  // (7% less time over 4.2 million calls; a nightly run is no slower). An old
  // history keeps the pages it was made with.
  code = RunScript("PRAGMA page_size = 16384; PRAGMA cache_size = -4096");
  if (code == SQLITE_OK) code = RunScript("BEGIN IMMEDIATE");
  if (code != SQLITE_OK) {
    if ((code & 0xFF) == SQLITE_BUSY) {
      return Abandon(StatusOf(HistoryOutcome::kBusy,
                              "another run holds it; it was still busy after the wait"));
    }
    return Abandon(StatusOfCode(code));
  }
  history.in_transaction = true;

  std::int64_t tables = 0;
  std::int64_t application = 0;
  std::int64_t version = 0;
  code = QueryInteger("SELECT count(*) FROM sqlite_schema", tables);
  if (code == SQLITE_OK) code = QueryInteger("PRAGMA application_id", application);
  if (code == SQLITE_OK) code = QueryInteger("PRAGMA user_version", version);
  if (code != SQLITE_OK) return Abandon(StatusOfCode(code));
  if (tables == 0 && application == 0 && version == 0) {
    code = CreateSchema(settings);
    if (code != SQLITE_OK) return Abandon(StatusOfCode(code));
  } else if (application != kHistoryApplicationId) {
    return Abandon(StatusOf(HistoryOutcome::kNotHistory,
                            "an SQLite database, but not a history of this program"));
  } else if (version > kHistorySchemaVersion) {
    ShortText reason = MakeText("made by a newer version of this program (schema version ");
    JoinText(reason, TextView(FormatInteger(static_cast<std::int32_t>(version), 0)));
    JoinText(reason, ", this one knows ");
    JoinText(reason, TextView(FormatInteger(kHistorySchemaVersion, 0)));
    JoinText(reason, ")");
    return Abandon(HistoryStatus{HistoryOutcome::kNewerSchema, reason});
  } else if (version == 1) {
    // A history of the first version is moved to this one in the run's
    // transaction: a run that ends before its commit leaves it as it was.
    code = RunScript(kMigrateFromVersion1);
    if (code != SQLITE_OK) return Abandon(StatusOfCode(code));
  }

  ShortText node;
  bool found = false;
  code = ReadSetting("node", node, found);
  if (code != SQLITE_OK) return Abandon(StatusOfCode(code));
  const ShortText wanted = NodeSetting(settings);
  if (!found || TextView(node) != TextView(wanted)) {
    ShortText reason = MakeText("it counts ");
    JoinNodeSetting(reason, found ? TextView(node) : "no node");
    JoinText(reason, ", this run counts ");
    JoinNodeSetting(reason, TextView(wanted));
    return Abandon(HistoryStatus{HistoryOutcome::kOtherNode, reason});
  }
  code = ReadNumberSetting("next_seq", history.next_seq);
  if (code == SQLITE_OK) code = ReadNumberSetting("runs", history.run);
  if (code == SQLITE_OK) code = PrepareStatements();
  if (code == SQLITE_OK) code = LoadPendingTails();
  if (code != SQLITE_OK) return Abandon(StatusOfCode(code));
  if (history.next_seq < 1) history.next_seq = 1;
  ++history.run;
  history.keeper.keep = KeepRecord;
  history.keeper.context = nullptr;
  return HistoryStatus{};
}

LogStart StartHistoryLog(FileHandle file, const char* path) {
  CurrentLog& log = history.log;
  log = CurrentLog{};
  log.path = path;
  log.identity = PlaceOfFile(file, path);
  LogStart start;
  if (!log.identity.regular || Failed()) return start;
  log.kept = true;
  log.file = DuplicateFile(file, path);
  std::uint64_t read_to = 0;
  char line_end = 0;
  std::int64_t sample = 0;
  if (!FindLogState(log, read_to, line_end, sample)) return start;
  if (read_to == 0 || read_to > log.identity.size) return start;
  if (SampleOfLog(log.file, path, read_to) != sample) return start;
  SeekFile(file, read_to, path);
  start.offset = read_to;
  start.line_end = line_end;
  return start;
}

RecordKeeper& HistoryKeeper() { return history.keeper; }

void EndHistoryLog(char line_end) {
  CurrentLog& log = history.log;
  if (!log.kept) return;
  if (!Failed()) {
    // The next reading begins at the last record, which may still grow.
    const std::uint64_t read_to = log.has_last && log.last_start != kUnplaced ? log.last_start : 0;
    sqlite3_stmt* statement = history.statements.note_log;
    BindText(statement, 1, log.path);
    sqlite.bind_int64(statement, 2, static_cast<std::int64_t>(log.identity.device));
    sqlite.bind_int64(statement, 3, static_cast<std::int64_t>(log.identity.inode));
    sqlite.bind_int64(statement, 4, static_cast<std::int64_t>(read_to));
    sqlite.bind_int(statement, 5, line_end);
    sqlite.bind_int64(statement, 6, SampleOfLog(log.file, log.path, read_to));
    sqlite.bind_int64(statement, 7, history.run);
    if (log.has_last && log.last_counted) {
      sqlite.bind_blob(statement, 8, log.last_text.bytes, static_cast<int>(log.last_text.length),
                       SQLITE_TRANSIENT);
      BindText(statement, 9, std::string_view(log.last_key.day.chars, log.last_key.day.length));
      BindText(statement, 10, std::string_view(log.last_key.time, log.last_key.time_length));
      sqlite.bind_int(statement, 11, log.last_key.caller);
      sqlite.bind_int(statement, 12, log.last_key.node);
      sqlite.bind_int64(statement, 13, log.last_key.hash);
    }
    const int code = RunOnce(statement);
    sqlite.clear_bindings(statement);  // the tail's values are not always bound
    if (code != SQLITE_OK) NoteFailure(code);
  }
  CloseFile(log.file, log.path);
  log.kept = false;
}

HistoryStatus CommitHistory() {
  for (OpenDay& open : history.open_days) CloseDay(open);
  FlushDay();
  FlushTotals();
  FlushNodes();
  FlushConnects();
  if (Failed()) return Abandon(history.failure);
  int code = RebuildDirtyDays();
  if (code == SQLITE_OK) code = WriteNumberSetting("next_seq", history.next_seq);
  if (code == SQLITE_OK) code = WriteNumberSetting("runs", history.run);
  if (code == SQLITE_OK) {
    char prune[160];
    std::snprintf(prune, sizeof prune,
                  "DELETE FROM logs WHERE rowid NOT IN"
                  " (SELECT rowid FROM logs ORDER BY last_run DESC LIMIT %d)",
                  kMostLogRows);
    code = RunScript(prune);
  }
  if (code == SQLITE_OK) code = RunScript("COMMIT");
  if (code != SQLITE_OK) return Abandon(StatusOfCode(code));
  history.in_transaction = false;
  return HistoryStatus{};
}

HistoryStatus TallyHistory(const DateWindow& window, bool all_nodes, CallTally& tally) {
  ResetTally(tally);
  // The window's ends as the tables write days.
  char first[11] = "1900-01-01";
  char last[11] = "2099-12-31";
  if (window.limited) {
    FormatWindowEnd(window.first, first);
    FormatWindowEnd(window.last, last);
  }
  const char* where = window.limited ? " WHERE day BETWEEN ?1 AND ?2" : "";
  history.statement_text[0] = '\0';
  Compose("SELECT ");
  for (int i = 0; i < kDayCountColumns; ++i) {
    Compose(i == 0 ? "total(" : ", total(");
    Compose(kDayCountNames[i]);
    Compose(")");
  }
  // Without a window the totals hold the sums: the nightly run reads one row.
  Compose(window.limited ? " FROM days" : " FROM totals WHERE weekday = -1");
  Compose(where);
  sqlite3_stmt* sums = nullptr;
  int code = sqlite.prepare_v2(history.db, history.statement_text, -1, &sums, nullptr);
  if (code != SQLITE_OK) return StatusOfCode(code);
  if (window.limited) {
    sqlite.bind_text(sums, 1, first, -1, SQLITE_STATIC);
    sqlite.bind_text(sums, 2, last, -1, SQLITE_STATIC);
  }
  code = sqlite.step(sums);
  std::int64_t counts[kDayCountColumns] = {};
  if (code == SQLITE_ROW) {
    for (int i = 0; i < kDayCountColumns; ++i) {
      counts[i] = static_cast<std::int64_t>(sqlite.column_double(sums, i));
    }
  }
  sqlite.finalize(sums);
  if (code != SQLITE_ROW) return StatusOfCode(code);
  // The counters wrap as the pass's do.
  const auto wrapped = [](std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  };
  tally.CountedCalls = wrapped(counts[0]);
  for (int hour = 0; hour < 24; ++hour) tally.HourCount[hour] = wrapped(counts[kHourColumn + hour]);
  for (int speed = 0; speed < kSpeedCount; ++speed) {
    tally.SpeedCount[speed] = wrapped(counts[kSpeedColumn + speed]);
  }
  tally.EcCount = wrapped(counts[kEcColumn]);
  tally.AnsiCount = wrapped(counts[kAnsiColumn]);
  if (counts[0] == 0) return HistoryStatus{};

  // The first and the last call in the order the calls were read.
  for (const bool is_first : {true, false}) {
    history.statement_text[0] = '\0';
    Compose(is_first ? "SELECT first_caller, first_date FROM days"
                     : "SELECT last_caller, last_date FROM days");
    Compose(where);
    // Every call: the index of the order finds the row at once. A window: its days
    // are found by their key, and the few of them put in order.
    if (window.limited) {
      Compose(is_first ? " ORDER BY +first_seq LIMIT 1" : " ORDER BY +last_seq DESC LIMIT 1");
    } else {
      Compose(is_first ? " ORDER BY first_seq LIMIT 1" : " ORDER BY last_seq DESC LIMIT 1");
    }
    sqlite3_stmt* end = nullptr;
    code = sqlite.prepare_v2(history.db, history.statement_text, -1, &end, nullptr);
    if (code != SQLITE_OK) return StatusOfCode(code);
    if (window.limited) {
      sqlite.bind_text(end, 1, first, -1, SQLITE_STATIC);
      sqlite.bind_text(end, 2, last, -1, SQLITE_STATIC);
    }
    code = sqlite.step(end);
    if (code == SQLITE_ROW) {
      const std::int32_t caller = sqlite.column_int(end, 0);
      const ShortText date = CutCallDate(ColumnText(end, 1));
      if (is_first) {
        tally.FirstCaller = caller;
        tally.FirstDate = date;
      } else {
        tally.LastCaller = caller;
        tally.LastDate = date;
      }
    }
    sqlite.finalize(end);
    if (code != SQLITE_ROW) return StatusOfCode(code);
  }
  tally.FirstRecord = false;
  if (!all_nodes) {
    // One node's report counts its calls, not a span of caller numbers.
    tally.FirstCaller = 0;
    tally.LastCaller = tally.CountedCalls;
  }
  tally.FirstDay = DayNumber(TextView(tally.FirstDate));
  tally.LastDay = DayNumber(TextView(tally.LastDate));
  return HistoryStatus{};
}

namespace {

/// A detail line that the calendar's rules read as the call of a row of calls:
/// its node first (so that no "Node " of its date comes before it), its hour,
/// its date piece and its connect class's word. The bytes behind it are zeros.
struct SynthesizedDetail {
  char bytes[256 + 64] = {};
  std::size_t length = 0;
  std::size_t after_at = 0;
  std::size_t after_on = 0;
};

void AddDetail(SynthesizedDetail& line, std::string_view piece) {
  const std::size_t room = 256 - line.length;
  const std::size_t count = piece.size() < room ? piece.size() : room;
  std::memcpy(line.bytes + line.length, piece.data(), count);
  line.length += count;
}

void SynthesizeDetail(SynthesizedDetail& line, std::int32_t node, std::int32_t hour,
                      std::string_view piece, std::string_view connect) {
  std::memset(line.bytes, 0, sizeof line.bytes);
  line.length = 0;
  char number[24];
  AddDetail(line, "X");
  if (node != kUnknownNode) {
    AddDetail(line, " Node ");
    AddDetail(line, std::string_view(number, static_cast<std::size_t>(std::snprintf(
                                                 number, sizeof number, "%d", node))));
  }
  AddDetail(line, " at ");
  line.after_at = line.length;
  // The hour as CutCallHour reads it back: two digits, or a sign and one.
  AddDetail(line,
            std::string_view(number, static_cast<std::size_t>(std::snprintf(
                                         number, sizeof number, hour >= 0 ? "%02d" : "%d", hour))));
  AddDetail(line, " on ");
  line.after_on = line.length;
  AddDetail(line, piece);
  if (!connect.empty()) {
    AddDetail(line, " ");
    AddDetail(line, connect);
  }
}

std::string_view DetailView(const SynthesizedDetail& line, std::size_t from) {
  return std::string_view(line.bytes + from, line.length - from);
}

}  // namespace

/// Adds `calls` to a count of the calendar, wrapping as its counts do.
void AddCalls(std::int32_t& count, std::int64_t calls) {
  count = static_cast<std::int32_t>(static_cast<std::uint32_t>(count) +
                                    static_cast<std::uint32_t>(static_cast<std::uint64_t>(calls)));
}

/// The calendar of every call, from the totals the history keeps: the days, the
/// calls of each connect class and of each node and hour.
HistoryStatus CountCalendarOfTotals(CalendarTally& calendar) {
  static SynthesizedDetail line;
  sqlite3_stmt* statement = nullptr;
  int code = sqlite.prepare_v2(history.db,
                               "SELECT connect, calls FROM connects WHERE calls <> 0"
                               " ORDER BY first_seq",
                               -1, &statement, nullptr);
  if (code != SQLITE_OK) return StatusOfCode(code);
  while ((code = sqlite.step(statement)) == SQLITE_ROW) {
    const std::string_view connect = ColumnText(statement, 0);
    int slot = kUnknownConnect;
    if (!connect.empty()) {
      SynthesizeDetail(line, kUnknownNode, 0, "01-01-70", connect);
      slot = CountOfConnectByRule(calendar, DetailView(line, line.after_on));
    }
    AddCalls(calendar.Connects.calls[slot], sqlite.column_int64(statement, 1));
  }
  sqlite.finalize(statement);
  if (code != SQLITE_DONE) return StatusOfCode(code);

  code = sqlite.prepare_v2(history.db, "SELECT node, hour, calls FROM node_hours WHERE calls <> 0",
                           -1, &statement, nullptr);
  if (code != SQLITE_OK) return StatusOfCode(code);
  while ((code = sqlite.step(statement)) == SQLITE_ROW) {
    // One node's calendar holds its calls under its node, whatever their lines say.
    const std::int32_t hour = sqlite.column_int(statement, 1);
    const std::int64_t calls = sqlite.column_int64(statement, 2);
    NodeFigures& figures =
        calendar.Nodes[calendar.all_nodes ? SlotOfNode(sqlite.column_int(statement, 0))
                                          : calendar.node_slot];
    AddCalls(figures.calls, calls);
    if (hour >= 0 && hour < 24) AddCalls(figures.hours[hour], calls);
  }
  sqlite.finalize(statement);
  if (code != SQLITE_DONE) return StatusOfCode(code);

  // The calls of each day, and the hours of each weekday's dated calls.
  code = sqlite.prepare_v2(history.db, "SELECT day, calls FROM days WHERE calls <> 0", -1,
                           &statement, nullptr);
  if (code != SQLITE_OK) return StatusOfCode(code);
  while ((code = sqlite.step(statement)) == SQLITE_ROW) {
    CivilDay day = 0;
    const std::int64_t calls = sqlite.column_int64(statement, 1);
    if (!ParseIsoDate(ColumnText(statement, 0), day)) {
      AddCalls(calendar.Undated, calls);
    } else if (day + 365 >= 0 && day + 365 < kTallyDays) {
      AddCalls(calendar.DayCount[day + 365], calls);  // days since 1969-01-01
    }
  }
  sqlite.finalize(statement);
  if (code != SQLITE_DONE) return StatusOfCode(code);
  history.statement_text[0] = '\0';
  Compose("SELECT weekday");
  for (int hour = 0; hour < 24; ++hour) {
    Compose(", ");
    Compose(kDayCountNames[kHourColumn + hour]);
  }
  Compose(" FROM totals WHERE weekday >= 0");
  code = sqlite.prepare_v2(history.db, history.statement_text, -1, &statement, nullptr);
  if (code != SQLITE_OK) return StatusOfCode(code);
  while ((code = sqlite.step(statement)) == SQLITE_ROW) {
    const int weekday = sqlite.column_int(statement, 0);
    for (int hour = 0; hour < 24 && weekday < 7; ++hour) {
      AddCalls(calendar.WeekdayHours[weekday][hour], sqlite.column_int64(statement, 1 + hour));
    }
  }
  sqlite.finalize(statement);
  if (code != SQLITE_DONE) return StatusOfCode(code);
  return HistoryStatus{};
}

namespace {

/// A connect class of a window's calls and the call that has it first.
struct WindowClass {
  BoundedText<kConnectWordCapacity> text;
  std::int64_t seq;
  DayCall call;
};
// The classes a window's calls are read for without SQLite's JSON functions; a
// window of more is read by the view, in the order of its calls.
constexpr int kMostWindowClasses = 64;

/// The detail line of a call of a row.
void SynthesizeCall(SynthesizedDetail& line, const DayCall& call) {
  SynthesizeDetail(line, call.key.node, call.hour, std::string_view(call.date, call.date_length),
                   std::string_view(call.connect, call.connect_length));
}

/// Counts the calls of the rows of the days from `first` to `last` (the window
/// and the one before it) as the view's calls in the order they were first read
/// would be counted: only the connect classes' places depend on that order, so
/// the classes are given their places first, in the order of their first calls,
/// and the calls are counted as the rows hold them. False, with nothing counted,
/// when a row is not as this program writes them or the classes are too many.
bool CountWindowOfRows(const char* first, const char* last, const DateWindow& window,
                       CalendarTally& calendar, HistoryStatus& status) {
  static SynthesizedDetail line;
  static WindowClass classes[kMostWindowClasses];
  static DayCall call;
  int class_count = 0;
  sqlite3_stmt* statement = nullptr;
  int code =
      sqlite.prepare_v2(history.db, "SELECT day, calls FROM day_calls WHERE day BETWEEN ?1 AND ?2",
                        -1, &statement, nullptr);
  if (code != SQLITE_OK) {
    status = StatusOfCode(code);
    return true;
  }
  bool readable = true;
  for (int pass = 0; pass < 2 && readable; ++pass) {
    if (pass == 1) {
      // The classes in the order of their first calls take their places.
      std::sort(classes, classes + class_count,
                [](const WindowClass& a, const WindowClass& b) { return a.seq < b.seq; });
      for (int i = 0; i < class_count; ++i) {
        SynthesizeCall(line, classes[i].call);
        CountOfConnectByRule(calendar, DetailView(line, line.after_on));
      }
    }
    sqlite.bind_text(statement, 1, first, -1, SQLITE_STATIC);
    sqlite.bind_text(statement, 2, last, -1, SQLITE_STATIC);
    while (readable && (code = sqlite.step(statement)) == SQLITE_ROW) {
      CivilDay day = 0;
      const bool inside = ParseIsoDate(ColumnText(statement, 0), day) && InDateWindow(window, day);
      DayCallsReader reader;
      StartDayCalls(reader, ColumnText(statement, 1));
      int got = 0;
      while ((got = ReadDayCall(reader, call)) == 1) {
        SynthesizeCall(line, call);
        const std::string_view after_on = DetailView(line, line.after_on);
        if (pass == 0) {
          const ConnectClass found = ConnectClassAfterDate(after_on);
          if (found.kind == ConnectKind::kUnknown || found.kind == ConnectKind::kOther) continue;
          int at = 0;
          while (at < class_count && TextView(classes[at].text) != TextView(found.text)) ++at;
          if (at == class_count) {
            if (class_count == kMostWindowClasses) {
              got = -1;  // too many to keep: the view reads the calls in their order
              break;
            }
            classes[class_count++] = WindowClass{found.text, call.seq, call};
          } else if (call.seq < classes[at].seq) {
            classes[at].seq = call.seq;
            classes[at].call = call;
          }
        } else if (inside) {
          CountCalendarCall(calendar, DetailView(line, 0), after_on, true, call.hour);
        } else {
          CountCallOutsideWindow(calendar, after_on, true, DetailView(line, line.after_at),
                                 call.speeds);
        }
      }
      readable = got == 0;
    }
    sqlite.reset(statement);
    if (code != SQLITE_ROW && code != SQLITE_DONE) {
      status = StatusOfCode(code);
      break;
    }
  }
  sqlite.finalize(statement);
  return readable;
}

}  // namespace

HistoryStatus CountCalendarOfHistory(const DateWindow& window, CalendarTally& calendar) {
  if (!window.limited) return CountCalendarOfTotals(calendar);
  static SynthesizedDetail line;
  sqlite3_stmt* statement = nullptr;
  int code = SQLITE_OK;
  // The calls of the window and of the window before it, in the order they were
  // first read, so that the connect classes take their places as in the pass.
  char first[11];
  char last[11];
  {
    FormatWindowEnd(calendar.previous.limited ? calendar.previous.first : window.first, first);
    FormatWindowEnd(window.last, last);
    // How far back the calls reach, beyond the days read here.
    code = sqlite.prepare_v2(history.db, "SELECT min(day) FROM days WHERE day <> '' AND calls > 0",
                             -1, &statement, nullptr);
    if (code != SQLITE_OK) return StatusOfCode(code);
    code = sqlite.step(statement);
    CivilDay earliest = 0;
    if (code == SQLITE_ROW && ParseIsoDate(ColumnText(statement, 0), earliest) &&
        !InDateWindow(window, earliest)) {
      const std::int32_t index = earliest + 365;
      if (calendar.EarliestOutside < 0 || index < calendar.EarliestOutside) {
        calendar.EarliestOutside = index;
      }
    }
    sqlite.finalize(statement);
    if (code != SQLITE_ROW) return StatusOfCode(code);
  }
  // Both readings of the rows see the history as one run left it.
  code = RunScript("BEGIN");
  if (code != SQLITE_OK) return StatusOfCode(code);
  HistoryStatus status;
  const bool counted = CountWindowOfRows(first, last, window, calendar, status);
  RunScript("COMMIT");
  if (status.outcome != HistoryOutcome::kDone || counted) return status;
  code = sqlite.prepare_v2(history.db,
                           "SELECT day, date, connect, node, hour, speeds FROM calls"
                           " WHERE day BETWEEN ?1 AND ?2 ORDER BY seq",
                           -1, &statement, nullptr);
  if (code != SQLITE_OK) return StatusOfCode(code);
  sqlite.bind_text(statement, 1, first, -1, SQLITE_STATIC);
  sqlite.bind_text(statement, 2, last, -1, SQLITE_STATIC);
  while ((code = sqlite.step(statement)) == SQLITE_ROW) {
    SynthesizeDetail(line, sqlite.column_int(statement, 3), sqlite.column_int(statement, 4),
                     ColumnText(statement, 1), ColumnText(statement, 2));
    CivilDay day = 0;
    const bool inside = ParseIsoDate(ColumnText(statement, 0), day) && InDateWindow(window, day);
    const std::string_view after_on = DetailView(line, line.after_on);
    if (inside) {
      CountCalendarCall(calendar, DetailView(line, 0), after_on, true,
                        sqlite.column_int(statement, 4));
    } else {
      CountCallOutsideWindow(calendar, after_on, true, DetailView(line, line.after_at),
                             static_cast<unsigned>(sqlite.column_int(statement, 5)));
    }
  }
  sqlite.finalize(statement);
  if (code != SQLITE_DONE) return StatusOfCode(code);
  return HistoryStatus{};
}

HistoryStatus CountHistory(HistoryCounters& counters) {
  counters = HistoryCounters{};
  sqlite3_stmt* statement = nullptr;
  int code = sqlite.prepare_v2(history.db,
                               "SELECT node, hour, calls FROM node_hours WHERE calls > 0"
                               " ORDER BY node, hour",
                               -1, &statement, nullptr);
  if (code != SQLITE_OK) return StatusOfCode(code);
  while ((code = sqlite.step(statement)) == SQLITE_ROW &&
         counters.count < HistoryCounters::kMostRows) {
    HistoryCounters::Row& row = counters.rows[counters.count++];
    row.node = sqlite.column_int(statement, 0);
    row.hour = sqlite.column_int(statement, 1);
    row.calls = sqlite.column_int64(statement, 2);
  }
  sqlite.finalize(statement);
  if (code != SQLITE_ROW && code != SQLITE_DONE) return StatusOfCode(code);

  // The latest day and time a call names, on the local clock.
  code = sqlite.prepare_v2(history.db,
                           "SELECT day, max(time) FROM calls WHERE day = (SELECT max(day) FROM"
                           " days WHERE day <> '' AND calls > 0)",
                           -1, &statement, nullptr);
  if (code != SQLITE_OK) return StatusOfCode(code);
  code = sqlite.step(statement);
  if (code == SQLITE_ROW && sqlite.column_type(statement, 0) != SQLITE_NULL) {
    CivilDay day = 0;
    const std::string_view time = ColumnText(statement, 1);
    if (ParseIsoDate(ColumnText(statement, 0), day)) {
      const YearMonthDay date = DateOfCivilDay(day);
      int hour = 0;
      int minute = 0;
      if (time.size() >= 5 && IsDecimalDigit(time[0]) && IsDecimalDigit(time[1]) &&
          IsDecimalDigit(time[3]) && IsDecimalDigit(time[4])) {
        hour = (time[0] - '0') * 10 + (time[1] - '0');
        minute = (time[3] - '0') * 10 + (time[4] - '0');
      }
      counters.has_last_call = true;
      counters.last_call_seconds = LocalClockSeconds(date.year, date.month, date.day, hour, minute);
    }
  }
  sqlite.finalize(statement);
  if (code != SQLITE_ROW && code != SQLITE_DONE) return StatusOfCode(code);
  return HistoryStatus{};
}

void CloseHistory() {
  if (history.db == nullptr) return;
  FinalizeStatements();
  if (history.in_transaction) RunScript("ROLLBACK");
  history.in_transaction = false;
  for (OpenDay& open : history.open_days) {
    open.open = false;
    open.spilled = false;
    open.pending_length = 1;
  }
  sqlite.close(history.db);
  history.db = nullptr;
}
