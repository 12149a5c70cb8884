#include "history/day_calls.h"

#include <cstdint>
#include <cstring>

#include "util/short_text.h"

namespace {

/// Writes `value` in decimal at `out`; the bytes written. Two digits a step, from
/// the last: a call's hash has nineteen.
std::size_t AppendInteger(char* out, std::int64_t value) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char digits[20];
  std::size_t at = sizeof digits;
  // The magnitude as unsigned, so that the lowest value has one too.
  std::uint64_t rest =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  while (rest >= 100) {
    const std::size_t pair = static_cast<std::size_t>(rest % 100) * 2;
    rest /= 100;
    at -= 2;
    digits[at] = kPairs[pair];
    digits[at + 1] = kPairs[pair + 1];
  }
  if (rest >= 10) {
    at -= 2;
    digits[at] = kPairs[rest * 2];
    digits[at + 1] = kPairs[rest * 2 + 1];
  } else {
    digits[--at] = static_cast<char>('0' + rest);
  }
  std::size_t length = 0;
  if (value < 0) out[length++] = '-';
  std::memcpy(out + length, digits + at, sizeof digits - at);
  return length + sizeof digits - at;
}

/// Writes `text` as a JSON string, cut to 255 bytes; six bytes at most for each.
std::size_t AppendString(char* out, std::string_view text) {
  text = FirstChars(text, 255);
  std::size_t length = 0;
  out[length++] = '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      out[length++] = '\\';
      out[length++] = c;
    } else if (byte < 0x20) {
      constexpr char kHex[] = "0123456789abcdef";
      std::memcpy(out + length, "\\u00", 4);
      out[length + 4] = kHex[byte >> 4];
      out[length + 5] = kHex[byte & 15];
      length += 6;
    } else {
      out[length++] = c;  // bytes from 0x80 up stand as they are, as SQLite reads them
    }
  }
  out[length++] = '"';
  return length;
}

// The room the widest call takes: a time of 8 bytes and two texts of 255, each
// byte escaped, eight numbers of 20 characters, the brackets and the commas.
static_assert((2 + 6 * sizeof StoredKey{}.time) + 2 * (2 + 6 * 255) + 8 * 20 + 12 <=
                  kMostCallJsonBytes,
              "room for the widest call");

/// Where a key's search begins: its hash mixed, as the hash of a record's text.
std::uint32_t SlotOfHash(std::int64_t hash) {
  const auto mixed = static_cast<std::uint64_t>(hash) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::uint32_t>(mixed >> 32);
}

bool SameCall(const DayKeySet::Key& a, const StoredKey& b) {
  return a.hash == b.hash && a.caller == b.caller && a.node == b.node &&
         a.time_length == b.time_length && std::memcmp(a.time, b.time, a.time_length) == 0;
}

void PlaceKey(DayKeySet& set, int index) {
  std::uint32_t slot = SlotOfHash(set.keys[index].hash) & set.mask;
  while (set.slots[slot] != 0) slot = (slot + 1) & set.mask;
  set.slots[slot] = static_cast<std::uint32_t>(index + 1);
}

/// A place in a JSON text being read.
struct JsonCursor {
  const char* at;
  const char* end;
};

void SkipBlanks(JsonCursor& cursor) {
  while (cursor.at < cursor.end &&
         (*cursor.at == ' ' || *cursor.at == '\t' || *cursor.at == '\n' || *cursor.at == '\r')) {
    ++cursor.at;
  }
}

/// Steps over `c`, after any blanks; false when another byte stands there.
bool Expect(JsonCursor& cursor, char c) {
  SkipBlanks(cursor);
  if (cursor.at == cursor.end || *cursor.at != c) return false;
  ++cursor.at;
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// Reads a string into `out` (its first `room` bytes; the rest is read and
/// dropped). Escapes of characters from 0x80 up, which no writer of the rows
/// makes, make it unreadable.
bool ReadString(JsonCursor& cursor, char* out, std::size_t room, std::size_t& length) {
  length = 0;
  if (!Expect(cursor, '"')) return false;
  while (cursor.at < cursor.end) {
    char c = *cursor.at++;
    if (c == '"') return true;
    if (c == '\\') {
      if (cursor.at == cursor.end) return false;
      switch (*cursor.at++) {
        case '"':
          c = '"';
          break;
        case '\\':
          c = '\\';
          break;
        case '/':
          c = '/';
          break;
        case 'b':
          c = '\b';
          break;
        case 'f':
          c = '\f';
          break;
        case 'n':
          c = '\n';
          break;
        case 'r':
          c = '\r';
          break;
        case 't':
          c = '\t';
          break;
        case 'u': {
          if (cursor.end - cursor.at < 4) return false;
          int value = 0;
          for (int i = 0; i < 4; ++i) {
            const int digit = HexValue(*cursor.at++);
            if (digit < 0) return false;
            value = value * 16 + digit;
          }
          if (value >= 0x80) return false;
          c = static_cast<char>(value);
          break;
        }
        default:
          return false;
      }
    }
    if (length < room) out[length] = c;
    ++length;
  }
  return false;
}

/// Reads a whole number that fits 64 bits.
bool ReadInteger(JsonCursor& cursor, std::int64_t& value) {
  SkipBlanks(cursor);
  const bool negative = cursor.at < cursor.end && *cursor.at == '-';
  if (negative) ++cursor.at;
  std::uint64_t magnitude = 0;
  const char* digits = cursor.at;
  while (cursor.at < cursor.end && *cursor.at >= '0' && *cursor.at <= '9') {
    const auto digit = static_cast<std::uint64_t>(*cursor.at - '0');
    if (magnitude > (~std::uint64_t{0} - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
    ++cursor.at;
  }
  if (cursor.at == digits || cursor.at - digits > 19) return false;
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  if (magnitude > limit) return false;
  value =
      negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

/// Reads a number that must fit 32 bits as the columns of a call do.
bool ReadNumber32(JsonCursor& cursor, std::int32_t& value) {
  std::int64_t wide = 0;
  if (!ReadInteger(cursor, wide) || wide < -2147483648LL || wide > 2147483647LL) return false;
  value = static_cast<std::int32_t>(wide);
  return true;
}

/// Reads one call's array, its eleven values in their order.
bool ReadCall(JsonCursor& cursor, DayCall& call) {
  StoredKey& key = call.key;
  std::int64_t numbers[3] = {};
  std::size_t time_length = 0;
  if (!Expect(cursor, '[') || !ReadString(cursor, key.time, sizeof key.time, time_length) ||
      !Expect(cursor, ',') || !ReadNumber32(cursor, key.caller) || !Expect(cursor, ',') ||
      !ReadNumber32(cursor, key.node) || !Expect(cursor, ',') || !ReadInteger(cursor, key.hash) ||
      !Expect(cursor, ',') || !ReadInteger(cursor, call.seq) || !Expect(cursor, ',') ||
      !ReadNumber32(cursor, call.hour) || !Expect(cursor, ',') ||
      !ReadString(cursor, call.date, sizeof call.date, call.date_length) || !Expect(cursor, ',') ||
      !ReadString(cursor, call.connect, sizeof call.connect, call.connect_length)) {
    return false;
  }
  for (std::int64_t& number : numbers) {
    if (!Expect(cursor, ',') || !ReadInteger(cursor, number)) return false;
  }
  if (!Expect(cursor, ']')) return false;
  key.time_length = time_length < sizeof key.time ? time_length : sizeof key.time;
  if (call.date_length > sizeof call.date) call.date_length = sizeof call.date;
  if (call.connect_length > sizeof call.connect) call.connect_length = sizeof call.connect;
  call.speeds = static_cast<std::uint32_t>(numbers[0]);
  call.ec = static_cast<int>(numbers[1]);
  call.ansi = static_cast<int>(numbers[2]);
  return true;
}

}  // namespace

void StartDayCalls(DayCallsReader& reader, std::string_view json) {
  reader.at = json.data();
  reader.end = json.data() + json.size();
  reader.state = 0;
}

int ReadDayCall(DayCallsReader& reader, DayCall& call) {
  JsonCursor cursor{reader.at, reader.end};
  if (reader.state == 3) return 0;
  if (reader.state == 0) {
    if (!Expect(cursor, '[')) return -1;
    reader.state = 1;
  }
  if (Expect(cursor, ']')) {
    reader.state = 3;
    SkipBlanks(cursor);
    return cursor.at == cursor.end ? 0 : -1;
  }
  if (reader.state == 2 && !Expect(cursor, ',')) return -1;
  if (!ReadCall(cursor, call)) return -1;
  reader.state = 2;
  reader.at = cursor.at;
  return 1;
}

DayKeysRead ReadDayKeys(std::string_view json, DayKeySet& set) {
  DayCallsReader reader;
  StartDayCalls(reader, json);
  DayCall call;
  int got = 0;
  while ((got = ReadDayCall(reader, call)) == 1) {
    if (!HoldsDayKey(set, call.key) && !AddDayKey(set, call.key)) return DayKeysRead::kFull;
  }
  return got == 0 ? DayKeysRead::kRead : DayKeysRead::kUnreadable;
}

std::size_t AppendCallJson(char* out, const StoredKey& key, const CallColumns& call) {
  std::size_t length = 0;
  out[length++] = '[';
  length += AppendString(out + length, std::string_view(key.time, key.time_length));
  for (const std::int64_t number : {std::int64_t{key.caller}, std::int64_t{key.node}, key.hash,
                                    call.seq, std::int64_t{call.hour}}) {
    out[length++] = ',';
    length += AppendInteger(out + length, number);
  }
  out[length++] = ',';
  length += AppendString(out + length, call.date);
  out[length++] = ',';
  length += AppendString(out + length, call.connect);
  for (const std::int64_t number :
       {std::int64_t{call.speeds}, std::int64_t{call.ec}, std::int64_t{call.ansi}}) {
    out[length++] = ',';
    length += AppendInteger(out + length, number);
  }
  out[length++] = ']';
  return length;
}

void ClearDayKeys(DayKeySet& set) {
  // Only the first slots are cleared, and more as the set grows: a day of a few
  // hundred calls touches a few KiB.
  set.count = 0;
  set.mask = 1023;
  std::memset(set.slots, 0, (set.mask + 1) * sizeof set.slots[0]);
}

bool HoldsDayKey(const DayKeySet& set, const StoredKey& key) {
  for (std::uint32_t slot = SlotOfHash(key.hash) & set.mask; set.slots[slot] != 0;
       slot = (slot + 1) & set.mask) {
    if (SameCall(set.keys[set.slots[slot] - 1], key)) return true;
  }
  return false;
}

bool AddDayKey(DayKeySet& set, const StoredKey& key) {
  if (set.count == kMostDayKeys) return false;
  DayKeySet::Key& kept = set.keys[set.count];
  kept.hash = key.hash;
  kept.caller = key.caller;
  kept.node = key.node;
  std::memcpy(kept.time, key.time, sizeof kept.time);
  kept.time_length = key.time_length;
  // At most half the slots in use are taken; past that the slots double.
  if (2 * static_cast<std::uint32_t>(set.count + 1) > set.mask + 1) {
    set.mask = 2 * set.mask + 1;
    std::memset(set.slots, 0, (set.mask + 1) * sizeof set.slots[0]);
    for (int i = 0; i < set.count; ++i) PlaceKey(set, i);
  }
  PlaceKey(set, set.count++);
  return true;
}
