// CalendarTally: what the pass counts beside CallTally for the JSON object and the
// web page: calls per calendar day, weekday by hour, connect classes, nodes, and
// the totals of the window of the same length right before the run's. Fixed
// tables, so that a call costs no allocation; gathered only when an output
// that shows it is asked for.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "calllog/call_lines.h"
#include "calllog/call_origin.h"
#include "calllog/call_window.h"
#include "calllog/record_rules.h"
#include "calllog/scan/calendar_words.h"
#include "calllog/scan/eight_bytes.h"
#include "calllog/scan/first_place.h"
#include "util/calendar.h"
#include "util/number_parsing.h"
#include "util/short_text.h"

/// The days a call's date can name: its two-digit year is one of 1969 to 2068.
inline constexpr int kFirstTallyYear = 1969;
inline constexpr int kTallyDays = 36525;  // 1969-01-01 to 2068-12-31

/// Distinct connect classes counted each on their own; the rest count as other.
inline constexpr int kConnectSlots = 24;
/// The counts of ConnectCounts behind the slots of the classes.
inline constexpr int kUnknownConnect = kConnectSlots;    // no connect word
inline constexpr int kOtherConnect = kConnectSlots + 1;  // a word of no class; past the slots

/// Calls per connect class: by slot of CalendarTally::ConnectText, then unknown and other.
struct ConnectCounts {
  std::int32_t calls[kConnectSlots + 2];
};

/// Nodes 0 to kNodeSlots - 1 are counted each on their own, higher ones as other.
inline constexpr int kNodeSlots = 256;
inline constexpr int kUnknownNodeSlot = kNodeSlots;
inline constexpr int kOtherNodeSlot = kNodeSlots + 1;

/// The calls of one node, and of each hour of the day among them.
struct NodeFigures {
  std::int32_t calls;
  std::int32_t hours[24];
};

/// The calls of the window before the run's, per hour, speed token and connect class.
struct WindowTotals {
  std::int32_t counted;
  std::int32_t hours[24];
  std::int32_t speeds[kSpeedCount];
  ConnectCounts connects;
};

/// A day of the calendar as the pass reads it from a date piece.
struct PieceDay {
  std::int32_t index;  // -1: the piece is no calendar day
  int weekday;         // 0 for Sunday
};

/// The entries of the connect cache: the eight bytes after a date piece as the
/// pass met them, and the place of their connect class's count.
inline constexpr int kConnectWordCache = 256;

struct CalendarTally {
  // Set by StartCalendarTally before the pass.
  bool all_nodes;
  int node_slot;        // one node: the place in Nodes of every counted call
  DateWindow previous;  // limited false: the run has no window before its own
  struct Month {
    std::int32_t start;  // day index of its 1st
    std::int16_t days;
    std::int16_t weekday;  // of its 1st, 0 for Sunday
  } months[100][12];       // by two-digit year and month less 1

  // The calls counted, as CallTally counts them.
  std::int32_t DayCount[kTallyDays];  // by day index: days since 1969-01-01
  // The pass counts the calls of a day in a byte, which adds 256 to DayCount as
  // it wraps round; FinishCalendarTally adds the bytes in. A log in no date order
  // then touches a quarter of the memory from call to call. The day of the latest
  // call is counted at the next one (-1: none), its byte fetched meanwhile.
  std::uint8_t day_calls[kTallyDays];
  std::int32_t deferred_day;
  std::int32_t Undated;              // calls whose date piece is no calendar date
  std::int32_t WeekdayHours[7][24];  // Sunday first; calls with an hour and a date
  BoundedText<kConnectWordCapacity> ConnectText[kConnectSlots];  // "LOCAL" for local
  int connect_used;
  ConnectCounts Connects;
  NodeFigures Nodes[kNodeSlots + 2];  // by node, then unknown and other
  // The eight bytes after the date pieces met and their counts' places, so that
  // bytes seen before cost a look-up instead of the rule. Each key stands in one
  // of the two entries of its hash (ConnectCacheEntry), the latest first. An
  // empty entry holds eight bytes 0 and the place of other, the class of a word
  // of them.
  std::uint64_t word_keys[kConnectWordCache];
  std::uint8_t word_counts[kConnectWordCache];
  // The date piece of the latest counted call, as eight bytes read as one word
  // and its day.
  std::uint64_t latest_piece;
  PieceDay latest_day;

  // The calls outside the window.
  WindowTotals before;           // of those inside `previous`
  std::int32_t EarliestOutside;  // earliest day index of a call outside the window; -1: none

  // Set by FinishCalendarTally after the pass.
  std::int32_t FirstIndex;  // earliest and latest day index with a counted call; -1: none
  std::int32_t LastIndex;
  std::int32_t EarliestIndex;  // of any call of the logs; -1: none
};

/// The CivilDay of a day index.
inline CivilDay CivilDayOfIndex(std::int32_t index) { return index - 365; }

/// The weekday of a day index, 0 for Sunday.
inline int WeekdayOfIndex(std::int32_t index) { return static_cast<int>((index + 3) % 7); }

/// Makes the tally ready for a pass: every count 0, the day tables made, the
/// window before `window` worked out (its days end the day before; it is as long as
/// `window`, which ends at `today` when it is open at its end; none when `window`
/// is open at its start or not limited).
void StartCalendarTally(CalendarTally& tally, const DateWindow& window, CivilDay today,
                        bool all_nodes, std::int32_t node);

/// Looks at a call outside the run's window: its day, for how far the logs reach,
/// and when it lies in the window before, its hour, its speed tokens (bit k for
/// row k of kSpeedTokens) and its connect class.
void CountCallOutsideWindow(CalendarTally& tally, std::string_view after_on, bool has_date_mark,
                            std::string_view after_at, unsigned speeds);

/// The bytes after a date piece that key the connect cache: the eight from the
/// piece's end on, which lie in the line when `after_on` has this many.
inline constexpr std::size_t kConnectKeyEnd = kDatePieceSize + 8;

/// The place in ConnectCounts of a connect class the connect cache does not hold:
/// the class by its rule, given a slot when it is new; then the cache holds it
/// when the key's bytes decide the class.
int CountOfConnectByRule(CalendarTally& tally, std::string_view after_on);

/// The first of the two entries of the connect cache that a key may stand in: the
/// top seven bits of its hash pick the pair.
inline unsigned ConnectCacheEntry(std::uint64_t key) {
  static_assert(kConnectWordCache == 256, "the pair is the top seven bits of the hash");
  return static_cast<unsigned>((key * 0x9E3779B97F4A7C15u) >> 57) * 2;
}

/// The place in ConnectCounts of a call's connect class: the bytes after its
/// date piece met before cost a look-up in the connect cache.
[[gnu::always_inline]] inline int CountOfConnect(CalendarTally& tally, std::string_view after_on,
                                                 bool has_date_mark) {
  if (!has_date_mark) return kUnknownConnect;
  if (after_on.size() >= kConnectKeyEnd) [[likely]] {
    const std::uint64_t key = LoadEightBytes(after_on.data() + kDatePieceSize);
    const unsigned entry = ConnectCacheEntry(key);
    if (tally.word_keys[entry] == key) [[likely]]
      return tally.word_counts[entry];
    if (tally.word_keys[entry + 1] == key) return tally.word_counts[entry + 1];
  }
  return CountOfConnectByRule(tally, after_on);
}

/// The place in CalendarTally::Nodes of a node (kUnknownNode: none named).
inline int SlotOfNode(std::int32_t node) {
  if (node == kUnknownNode) return kUnknownNodeSlot;
  return node >= 0 && node < kNodeSlots ? node : kOtherNodeSlot;
}

/// The node of a counted call whose stripped detail line, one the line reader
/// hands out, has its first "Node " at `at` (npos: none): NodeAtWord, with a node
/// of one or two digits read directly.
[[gnu::always_inline]] inline std::int32_t NodeOfCountedCallAt(std::string_view detail,
                                                               std::size_t at) {
  if (at != std::string_view::npos) {
    // The bytes behind the line can be read; those past its end count as no digit.
    const char* digits = detail.data() + at + kNodeWord.size();
    const std::size_t room = detail.size() - at - kNodeWord.size();
    const unsigned first = static_cast<unsigned char>(digits[0]) - unsigned{'0'};
    if (room >= 1 && first <= 9) {
      const unsigned second =
          room >= 2 ? static_cast<unsigned char>(digits[1]) - unsigned{'0'} : 10;
      if (second > 9) return static_cast<std::int32_t>(first);
      if (first != 0 && !(room >= 3 && IsDecimalDigit(digits[2])))
        return static_cast<std::int32_t>(first * 10 + second);
    }
  }
  return NodeAtWord(detail, at);
}

/// The node of a counted call, NodeOfCall with the first "Node " found a block
/// of places at a time.
[[gnu::always_inline]] inline std::int32_t NodeOfCountedCall(std::string_view detail) {
  return NodeOfCountedCallAt(detail, FirstNodeWordPlace(detail));
}

/// The weekday of the day `days` (0 to 36) after a Sunday.
inline constexpr std::uint8_t kWeekdayAfter[37] = {0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5,
                                                   6, 0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4,
                                                   5, 6, 0, 1, 2, 3, 4, 5, 6, 0, 1};

/// The day of a date piece MM-DD-YY, its eight bytes as one word read from memory:
/// two decimal digits each, the separators not looked at, as the window reads
/// them. All six digits are checked and read at once.
inline PieceDay DayOfPieceWord(const CalendarTally& tally, std::uint64_t word) {
  const PieceNumbers piece = NumbersOfDatePiece(word);
  const unsigned month = piece.month - 1;  // 1 to 12 become 0 to 11
  if (!piece.digits || month > 11) return {-1, 0};
  const CalendarTally::Month& days = tally.months[piece.year][month];
  if (piece.day - 1 >= static_cast<unsigned>(days.days)) return {-1, 0};  // day 0 wraps round
  return {days.start + static_cast<std::int32_t>(piece.day) - 1,
          kWeekdayAfter[days.weekday + piece.day - 1]};
}

[[gnu::always_inline]] inline PieceDay DayOfPiece(const CalendarTally& tally,
                                                  std::string_view after_on) {
  if (after_on.size() < 8) return {-1, 0};
  return DayOfPieceWord(tally, LoadEightBytes(after_on.data()));
}

/// DayOfPiece for the calls of the pass, whose dates mostly follow one another:
/// a piece that is the latest one again costs a comparison.
[[gnu::always_inline]] inline PieceDay DayOfCountedPiece(CalendarTally& tally,
                                                         std::string_view after_on) {
  if (after_on.size() < 8) return {-1, 0};
  const std::uint64_t word = LoadEightBytes(after_on.data());
  if (word != tally.latest_piece) {
    tally.latest_piece = word;
    tally.latest_day = DayOfPieceWord(tally, word);
  }
  return tally.latest_day;
}

/// Counts a call on the day kept back by the call before, and keeps back the day
/// `index` (-1: none), whose byte is fetched while the next call is read.
[[gnu::always_inline]] inline void CountDeferredDay(CalendarTally& tally, std::int32_t index) {
  const std::int32_t deferred = tally.deferred_day;
  if (deferred >= 0 && ++tally.day_calls[deferred] == 0) [[unlikely]]
    tally.DayCount[deferred] =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(tally.DayCount[deferred]) + 256u);
  tally.deferred_day = index;
  if (index >= 0) __builtin_prefetch(&tally.day_calls[index], 1);
}

/// Counts a call the pass counts in the tables, from what follows its date mark
/// (or takes the mark's place when the line has none, as the pass cuts it), its
/// hour (outside 0 to 23 for none) and the place in Nodes of its node.
[[gnu::always_inline]] inline void CountCalendarCallOfNode(CalendarTally& tally,
                                                           std::string_view after_on,
                                                           bool has_date_mark, std::int32_t hour,
                                                           int node_slot) {
  const bool has_hour = hour >= 0 && hour < 24;
  AddOne(tally.Connects.calls[CountOfConnect(tally, after_on, has_date_mark)]);
  const PieceDay day = DayOfCountedPiece(tally, after_on);
  CountDeferredDay(tally, day.index);
  if (day.index < 0) {
    AddOne(tally.Undated);
  } else if (has_hour) {
    AddOne(tally.WeekdayHours[day.weekday][hour]);
  }
  NodeFigures& figures = tally.Nodes[node_slot];
  AddOne(figures.calls);
  if (has_hour) AddOne(figures.hours[hour]);
}

/// CountCalendarCallOfNode for a call whose node is read from its stripped detail
/// line, one the line reader hands out: 95 bytes behind it can be read.
void CountCalendarCall(CalendarTally& tally, std::string_view detail, std::string_view after_on,
                       bool has_date_mark, std::int32_t hour);

/// Completes DayCount after the pass, and works out the first and last day with a call.
void FinishCalendarTally(CalendarTally& tally);

/// True when the logs reach back to the start of the window before the run's.
inline bool HasPreviousWindow(const CalendarTally& tally) {
  return tally.previous.limited && tally.EarliestIndex >= 0 &&
         CivilDayOfIndex(tally.EarliestIndex) <= tally.previous.first;
}

/// The connect slots that have calls in `counts`, most calls first, ties in the
/// order of their texts.
struct ConnectOrder {
  int slots[kConnectSlots];
  int size;
};
void OrderConnects(const CalendarTally& tally, const ConnectCounts& counts, ConnectOrder& order);
