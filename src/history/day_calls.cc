#include "history/day_calls.h"

#include <cstring>

namespace {

/// Writes `value` in decimal at `out`; the bytes written.
std::size_t AppendInteger(char* out, std::int64_t value) {
  char digits[20];
  std::size_t count = 0;
  // The magnitude as unsigned, so that the lowest value has one too.
  std::uint64_t rest =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  do {
    digits[count++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  std::size_t length = 0;
  if (value < 0) out[length++] = '-';
  while (count > 0) out[length++] = digits[--count];
  return length;
}

/// Writes `text` as a JSON string, cut to 255 bytes; six bytes at most for each.
std::size_t AppendString(char* out, std::string_view text) {
  if (text.size() > 255) text = text.substr(0, 255);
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

std::uint32_t SlotOfKey(const StoredKey& key) {
  const auto mixed = static_cast<std::uint64_t>(key.hash) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::uint32_t>(mixed >> 32);
}

bool SameCall(const StoredKey& a, const StoredKey& b) {
  return a.hash == b.hash && a.caller == b.caller && a.node == b.node &&
         a.time_length == b.time_length && std::memcmp(a.time, b.time, a.time_length) == 0;
}

void PlaceKey(DayKeySet& set, int index) {
  std::uint32_t slot = SlotOfKey(set.keys[index]) & set.mask;
  while (set.slots[slot] != 0) slot = (slot + 1) & set.mask;
  set.slots[slot] = static_cast<std::uint32_t>(index + 1);
}

}  // namespace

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
  for (std::uint32_t slot = SlotOfKey(key) & set.mask; set.slots[slot] != 0;
       slot = (slot + 1) & set.mask) {
    if (SameCall(set.keys[set.slots[slot] - 1], key)) return true;
  }
  return false;
}

bool AddDayKey(DayKeySet& set, const StoredKey& key) {
  if (set.count == kMostDayKeys) return false;
  set.keys[set.count] = key;
  // At most half the slots in use are taken; past that the slots double.
  if (2 * static_cast<std::uint32_t>(set.count + 1) > set.mask + 1) {
    set.mask = 2 * set.mask + 1;
    std::memset(set.slots, 0, (set.mask + 1) * sizeof set.slots[0]);
    for (int i = 0; i < set.count; ++i) PlaceKey(set, i);
  }
  PlaceKey(set, set.count++);
  return true;
}
