#include "calllog/calendar_tally.h"

#include <bit>
#include <cstring>

#include "calllog/call_lines.h"
#include "calllog/call_window.h"

namespace {

/// The place in ConnectCounts of a class, which takes a slot when it is new.
int CountOfClass(CalendarTally& tally, const ConnectClass& found) {
  if (found.kind == ConnectKind::kUnknown) return kUnknownConnect;
  if (found.kind == ConnectKind::kOther) return kOtherConnect;
  // The unused characters of both texts are 0, so the texts compare whole.
  for (int slot = 0; slot < tally.connect_used; ++slot) {
    if (std::memcmp(&tally.ConnectText[slot], &found.text, sizeof found.text) == 0) return slot;
  }
  if (tally.connect_used == kConnectSlots) return kOtherConnect;
  tally.ConnectText[tally.connect_used] = found.text;
  return tally.connect_used++;
}

/// True when the eight bytes after the date piece, which lie in the line, hold the
/// whole connect word and the blank that ends it: then the word, and so the class,
/// is the same in every line with those bytes there.
bool KeyDecidesConnect(std::string_view after_on) {
  if (after_on.size() < kConnectKeyEnd) return false;
  std::size_t at = kDatePieceSize;
  while (at < kConnectKeyEnd && IsConnectBlank(after_on[at])) ++at;
  if (at == kConnectKeyEnd) return false;
  while (at < kConnectKeyEnd && !IsConnectBlank(after_on[at])) ++at;
  return at < kConnectKeyEnd;
}

}  // namespace

int CountOfConnectByRule(CalendarTally& tally, std::string_view after_on) {
  const int count = CountOfClass(tally, ConnectClassAfterDate(after_on));
  if (KeyDecidesConnect(after_on)) {
    const std::uint64_t key = LoadEightBytes(after_on.data() + kDatePieceSize);
    const unsigned entry = ConnectCacheEntry(key);
    // The key met before it in the first entry moves to the second.
    tally.word_keys[entry + 1] = tally.word_keys[entry];
    tally.word_counts[entry + 1] = tally.word_counts[entry];
    tally.word_keys[entry] = key;
    tally.word_counts[entry] = static_cast<std::uint8_t>(count);
  }
  return count;
}

void StartCalendarTally(CalendarTally& tally, const DateWindow& window, CivilDay today,
                        bool all_nodes, std::int32_t node) {
  std::memset(static_cast<void*>(&tally), 0, sizeof tally);
  tally.all_nodes = all_nodes;
  // A node the settings name is a node, whatever its number.
  tally.node_slot = node >= 0 && node < kNodeSlots ? node : kOtherNodeSlot;
  // Eight bytes 0 begin a word of no class.
  std::memset(tally.word_counts, kOtherConnect, sizeof tally.word_counts);
  tally.deferred_day = -1;
  tally.EarliestOutside = -1;
  tally.latest_day = {-1, 0};  // the day of the piece of eight bytes 0
  tally.FirstIndex = -1;
  tally.LastIndex = -1;
  tally.EarliestIndex = -1;
  const CivilDay first_day = CivilDayOf(kFirstTallyYear, 1, 1);
  for (int two_digits = 0; two_digits < 100; ++two_digits) {
    const int year = YearOfTwoDigits(two_digits);
    for (int month = 1; month <= 12; ++month) {
      const std::int32_t start = CivilDayOf(year, month, 1) - first_day;
      tally.months[two_digits][month - 1] = {start,
                                             static_cast<std::int16_t>(DaysInMonth(year, month)),
                                             static_cast<std::int16_t>(WeekdayOfIndex(start))};
    }
  }
  // The far ends of DateWindow stand for a window open there.
  const DateWindow open{};
  if (window.limited && window.first != open.first) {
    const CivilDay last = window.last != open.last ? window.last : today;
    if (last >= window.first) {
      const std::int64_t days = std::int64_t{last} - window.first + 1;
      tally.previous.limited = std::int64_t{window.first} - days >= open.first;
      tally.previous.first = static_cast<CivilDay>(window.first - days);
      tally.previous.last = window.first - 1;
    }
  }
}

void CountCalendarCall(CalendarTally& tally, std::string_view detail, std::string_view after_on,
                       bool has_date_mark, std::int32_t hour) {
  CountCalendarCallOfNode(
      tally, after_on, has_date_mark, hour,
      tally.all_nodes ? SlotOfNode(NodeOfCountedCall(detail)) : tally.node_slot);
}

void CountCallOutsideWindow(CalendarTally& tally, std::string_view after_on, bool has_date_mark,
                            std::string_view after_at, unsigned speeds) {
  const std::int32_t index = DayOfPiece(tally, after_on).index;
  if (index < 0) return;
  if (tally.EarliestOutside < 0 || index < tally.EarliestOutside) tally.EarliestOutside = index;
  if (!tally.previous.limited || !InDateWindow(tally.previous, CivilDayOfIndex(index))) return;
  WindowTotals& totals = tally.before;
  AddOne(totals.counted);
  const std::int32_t hour = CutCallHour(after_at);
  if (hour >= 0 && hour < 24) AddOne(totals.hours[hour]);
  for (; speeds != 0; speeds &= speeds - 1) AddOne(totals.speeds[std::countr_zero(speeds)]);
  AddOne(totals.connects.calls[CountOfConnect(tally, after_on, has_date_mark)]);
}

void FinishCalendarTally(CalendarTally& tally) {
  CountDeferredDay(tally, -1);
  tally.FirstIndex = -1;
  tally.LastIndex = -1;
  for (std::int32_t index = 0; index < kTallyDays; ++index) {
    tally.DayCount[index] = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(tally.DayCount[index]) + tally.day_calls[index]);
    tally.day_calls[index] = 0;
    if (tally.DayCount[index] == 0) continue;
    if (tally.FirstIndex < 0) tally.FirstIndex = index;
    tally.LastIndex = index;
  }
  tally.EarliestIndex = tally.FirstIndex;
  if (tally.EarliestOutside >= 0 &&
      (tally.EarliestIndex < 0 || tally.EarliestOutside < tally.EarliestIndex)) {
    tally.EarliestIndex = tally.EarliestOutside;
  }
}

void OrderConnects(const CalendarTally& tally, const ConnectCounts& counts, ConnectOrder& order) {
  const auto before = [&](int a, int b) {
    if (counts.calls[a] != counts.calls[b]) return counts.calls[a] > counts.calls[b];
    return TextView(tally.ConnectText[a]) < TextView(tally.ConnectText[b]);
  };
  order.size = 0;
  for (int slot = 0; slot < tally.connect_used; ++slot) {
    if (counts.calls[slot] == 0) continue;
    int at = order.size++;
    for (; at > 0 && before(slot, order.slots[at - 1]); --at) order.slots[at] = order.slots[at - 1];
    order.slots[at] = slot;
  }
}
