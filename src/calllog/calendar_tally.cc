#include "calllog/calendar_tally.h"

#include <bit>
#include <cstring>

#include "calllog/call_lines.h"
#include "calllog/call_window.h"

namespace {

/// The day index of a date piece MM-DD-YY (the first eight characters after " on ",
/// two decimal digits each, the separators not looked at, as the window reads
/// them), or -1 for a piece that is no calendar day.
std::int32_t DayIndexOf(const CalendarTally& tally, std::string_view after_on) {
  if (after_on.size() < 8) return -1;
  const unsigned month = TwoDigitsAt(after_on, 0) - 1;  // months 1 to 12 become 0 to 11
  const unsigned day = TwoDigitsAt(after_on, 3);
  const unsigned year = TwoDigitsAt(after_on, 6);
  if (month > 11 || year > 99 || day == 0 || day > tally.month_days[year][month]) return -1;
  return tally.month_start[year][month] + static_cast<std::int32_t>(day) - 1;
}

/// The slot of a connect class in the tally's table, taken when it is new; -1 for
/// unknown, -2 for other (no class, or no slot left).
int ConnectSlotOf(CalendarTally& tally, const ConnectClass& found) {
  if (found.kind == ConnectKind::kUnknown) return -1;
  if (found.kind == ConnectKind::kOther) return -2;
  // The unused characters of both texts are 0, so the texts compare whole.
  const auto same = [&](int slot) {
    return std::memcmp(&tally.ConnectText[slot], &found.text, sizeof found.text) == 0;
  };
  if (tally.connect_used > 0 && same(tally.connect_latest)) return tally.connect_latest;
  for (int slot = 0; slot < tally.connect_used; ++slot) {
    if (same(slot)) return tally.connect_latest = slot;
  }
  if (tally.connect_used == kConnectSlots) return -2;
  tally.ConnectText[tally.connect_used] = found.text;
  return tally.connect_latest = tally.connect_used++;
}

void CountConnect(CalendarTally& tally, ConnectCounts& counts, std::string_view after_on,
                  bool has_date_mark) {
  const ConnectClass found = has_date_mark ? ConnectClassAfterDate(after_on) : ConnectClass{};
  const int slot = ConnectSlotOf(tally, found);
  if (slot >= 0) {
    AddOne(counts.slots[slot]);
  } else if (slot == -1) {
    AddOne(counts.unknown);
  } else {
    AddOne(counts.other);
  }
}

NodeFigures& FiguresOfNode(CalendarTally& tally, std::int32_t node) {
  if (node == kUnknownNode) return tally.UnknownNode;
  if (node < 0 || node >= kNodeSlots) return tally.OtherNodes;
  return tally.Nodes[node];
}

}  // namespace

void StartCalendarTally(CalendarTally& tally, const DateWindow& window, CivilDay today,
                        bool all_nodes, std::int32_t node) {
  std::memset(static_cast<void*>(&tally), 0, sizeof tally);
  tally.all_nodes = all_nodes;
  tally.node = node;
  tally.FirstIndex = -1;
  tally.LastIndex = -1;
  tally.EarliestIndex = -1;
  const CivilDay first_day = CivilDayOf(kFirstTallyYear, 1, 1);
  for (int two_digits = 0; two_digits < 100; ++two_digits) {
    const int year = YearOfTwoDigits(two_digits);
    for (int month = 1; month <= 12; ++month) {
      tally.month_start[two_digits][month - 1] = CivilDayOf(year, month, 1) - first_day;
      tally.month_days[two_digits][month - 1] = static_cast<std::uint8_t>(DaysInMonth(year, month));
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
  const bool has_hour = hour >= 0 && hour < 24;
  CountConnect(tally, tally.Connects, after_on, has_date_mark);

  const std::int32_t index = DayIndexOf(tally, after_on);
  if (index < 0) {
    AddOne(tally.Undated);
  } else {
    AddOne(tally.DayCount[index]);
    if (tally.FirstIndex < 0 || index < tally.FirstIndex) tally.FirstIndex = index;
    if (index > tally.LastIndex) tally.LastIndex = index;
    if (tally.EarliestIndex < 0 || index < tally.EarliestIndex) tally.EarliestIndex = index;
    if (has_hour) AddOne(tally.WeekdayHours[WeekdayOfIndex(index)][hour]);
  }

  NodeFigures& node = FiguresOfNode(tally, tally.all_nodes ? NodeOfCall(detail) : tally.node);
  AddOne(node.calls);
  if (has_hour) AddOne(node.hours[hour]);
}

void CountCallOutsideWindow(CalendarTally& tally, std::string_view after_on, bool has_date_mark,
                            std::string_view after_at, unsigned speeds) {
  const std::int32_t index = DayIndexOf(tally, after_on);
  if (index < 0) return;
  if (tally.EarliestIndex < 0 || index < tally.EarliestIndex) tally.EarliestIndex = index;
  const CivilDay day = CivilDayOfIndex(index);
  if (!tally.previous.limited || !InDateWindow(tally.previous, day)) return;
  WindowTotals& totals = tally.before;
  AddOne(totals.counted);
  const std::int32_t hour = CutCallHour(after_at);
  if (hour >= 0 && hour < 24) AddOne(totals.hours[hour]);
  for (; speeds != 0; speeds &= speeds - 1) AddOne(totals.speeds[std::countr_zero(speeds)]);
  CountConnect(tally, totals.connects, after_on, has_date_mark);
}

void OrderConnects(const CalendarTally& tally, const ConnectCounts& counts, ConnectOrder& order) {
  const auto before = [&](int a, int b) {
    if (counts.slots[a] != counts.slots[b]) return counts.slots[a] > counts.slots[b];
    return TextView(tally.ConnectText[a]) < TextView(tally.ConnectText[b]);
  };
  order.size = 0;
  for (int slot = 0; slot < tally.connect_used; ++slot) {
    if (counts.slots[slot] == 0) continue;
    int at = order.size++;
    for (; at > 0 && before(slot, order.slots[at - 1]); --at) order.slots[at] = order.slots[at - 1];
    order.slots[at] = slot;
  }
}
