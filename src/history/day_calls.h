// A day's calls as the history stores them: the rows of day_calls hold, for each
// day and each run that added to it, a JSON array with one array per call, which
// the view calls reads back as one row per call. A run keeps the keys of the days
// it adds to, so that the calls of a log in the order of its days cost no query.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

/// A day's text as the tables hold it: YYYY-MM-DD, or empty for no day.
struct DayText {
  char chars[11] = {};
  std::size_t length = 0;
};

/// A call's key as the tables hold it.
struct StoredKey {
  DayText day;
  char time[8] = {};
  std::size_t time_length = 0;
  std::int32_t caller = 0;
  std::int32_t node = 0;
  std::int64_t hash = 0;
};

/// The columns of a call besides its key, in the order of its JSON array after
/// the time, caller, node and hash.
struct CallColumns {
  std::int64_t seq = 0;
  std::int32_t hour = 0;
  std::string_view date;
  std::string_view connect;
  std::uint32_t speeds = 0;
  int ec = 0;
  int ansi = 0;
};

/// The most bytes AppendCallJson writes: every character of the texts escaped.
inline constexpr std::size_t kMostCallJsonBytes = 4096;

/// Writes the JSON array of a call, [time, caller, node, hash, seq, hour, date,
/// connect, speeds, ec, ansi], at `out`, which has kMostCallJsonBytes of room; the
/// bytes written. Texts hold the bytes as the log wrote them: only the quote, the
/// backslash and the control characters are escaped. `date` and `connect` are cut
/// to 255 bytes.
std::size_t AppendCallJson(char* out, const StoredKey& key, const CallColumns& call);

/// The keys of one day's calls, all but the day itself, found by their hash. Its
/// arrays have no initializers: a set that is never used is never touched.
inline constexpr int kMostDayKeys = 1 << 15;
struct DayKeySet {
  struct Key {
    std::int64_t hash;
    std::int32_t caller;
    std::int32_t node;
    char time[sizeof StoredKey{}.time];
    std::size_t time_length;
  };
  int count = 0;
  std::uint32_t mask = 0;  // of the slots in use, a power of two less one
  Key keys[kMostDayKeys];
  std::uint32_t slots[2 * kMostDayKeys];  // an index into keys plus one; 0 for none
};

/// Empties `set`.
void ClearDayKeys(DayKeySet& set);

/// Whether `set` holds the time, caller, node and hash of `key`.
bool HoldsDayKey(const DayKeySet& set, const StoredKey& key);

/// Adds `key` to `set`, which does not hold it; false when the set is full.
bool AddDayKey(DayKeySet& set, const StoredKey& key);

/// A call of a row as ReadDayCall reads it: its key but the day, and its columns.
struct DayCall {
  StoredKey key;
  std::int64_t seq = 0;
  std::int32_t hour = 0;
  char date[255];
  std::size_t date_length = 0;
  char connect[255];
  std::size_t connect_length = 0;
  std::uint32_t speeds = 0;
  int ec = 0;
  int ansi = 0;
};

/// Reads the calls of a row's JSON text, as AppendCallJson and SQLite's JSON
/// functions write them, one by one.
struct DayCallsReader {
  const char* at = nullptr;
  const char* end = nullptr;
  int state = 0;  // 0 before the '[', 1 after it, 2 after a call, 3 after the ']'
};
void StartDayCalls(DayCallsReader& reader, std::string_view json);

/// 1 with the next call in `call`, 0 when there are no more, -1 when the text is
/// not an array of calls' arrays of eleven strings and whole numbers in their
/// order (an escape of a character from 0x80 up, which no writer of the rows
/// makes, too).
int ReadDayCall(DayCallsReader& reader, DayCall& call);

/// What ReadDayKeys made of a row's calls.
enum class DayKeysRead {
  kRead,        // every key is in the set
  kFull,        // the set filled first
  kUnreadable,  // not a JSON array of calls' arrays
};

/// Adds to `set` the keys of the calls `json` holds, a row's JSON array of calls'
/// arrays as AppendCallJson and SQLite's JSON functions write them: a key read
/// without the view's JSON functions, which cost far more.
DayKeysRead ReadDayKeys(std::string_view json, DayKeySet& set);
