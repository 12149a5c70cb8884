// CalendarTally: what the pass counts beside CallTally for the JSON object and the
// web page: calls per calendar day, weekday by hour, connect classes, nodes, and
// the totals of the window of the same length right before the run's. Fixed
// tables, so that a call costs no allocation; gathered only when an output
// that shows it is asked for.
#pragma once

#include <cstdint>
#include <string_view>

#include "calllog/call_origin.h"
#include "calllog/record_rules.h"
#include "util/calendar.h"
#include "util/short_text.h"

/// The days a call's date can name: its two-digit year is one of 1969 to 2068.
inline constexpr int kFirstTallyYear = 1969;
inline constexpr int kTallyDays = 36525;  // 1969-01-01 to 2068-12-31
/// Distinct connect classes counted each on their own; the rest count as other.
inline constexpr int kConnectSlots = 24;
/// Nodes 0 to kNodeSlots - 1 are counted each on their own; higher ones as other.
inline constexpr int kNodeSlots = 256;

/// The calls of one node, and of each hour of the day among them.
struct NodeFigures {
  std::int32_t calls;
  std::int32_t hours[24];
};

/// Calls per connect class.
struct ConnectCounts {
  std::int32_t slots[kConnectSlots];  // by slot of CalendarTally::ConnectText
  std::int32_t unknown;
  std::int32_t other;  // a word of no class, and classes past the slots
};

/// The calls of the window before the run's, per hour, speed token and connect class.
struct WindowTotals {
  std::int32_t counted;
  std::int32_t hours[24];
  std::int32_t speeds[kSpeedCount];
  ConnectCounts connects;
};

struct CalendarTally {
  // Set by StartCalendarTally before the pass.
  bool all_nodes;
  std::int32_t node;                  // one node: the node of every counted call
  DateWindow previous;                // limited false: the run has no window before its own
  std::int32_t month_start[100][12];  // day index of the 1st, by two-digit year and month
  std::uint8_t month_days[100][12];

  // The calls counted, as CallTally counts them.
  std::int32_t DayCount[kTallyDays];  // by day index: days since 1969-01-01
  std::int32_t Undated;               // calls whose date piece is no calendar date
  std::int32_t FirstIndex;            // earliest and latest day index with a call; -1: none
  std::int32_t LastIndex;
  std::int32_t WeekdayHours[7][24];  // Sunday first; calls with an hour and a date
  BoundedText<kConnectWordCapacity> ConnectText[kConnectSlots];  // "LOCAL" for local
  ConnectCounts Connects;
  int connect_used;
  int connect_latest;  // the slot of the latest class, tried first
  NodeFigures Nodes[kNodeSlots];
  NodeFigures UnknownNode;
  NodeFigures OtherNodes;

  // The calls outside the window.
  WindowTotals before;         // of those inside `previous`
  std::int32_t EarliestIndex;  // earliest day index of any call of the logs; -1: none
};

/// Makes the tally ready for a pass: every count 0, the day tables made, the
/// window before `window` worked out (its days end the day before; it is as long as
/// `window`, which ends at `today` when it is open at its end; none when `window`
/// is open at its start or not limited).
void StartCalendarTally(CalendarTally& tally, const DateWindow& window, CivilDay today,
                        bool all_nodes, std::int32_t node);

/// Counts a call the pass counts, from its stripped detail line, what follows its
/// date mark (or takes the mark's place when the line has none, as the pass cuts
/// it), and its hour (outside 0 to 23 for none).
void CountCalendarCall(CalendarTally& tally, std::string_view detail, std::string_view after_on,
                       bool has_date_mark, std::int32_t hour);

/// Looks at a call outside the run's window: its day, for how far the logs reach,
/// and when it lies in the window before, its hour, its speed tokens (bit k for
/// row k of kSpeedTokens) and its connect class.
void CountCallOutsideWindow(CalendarTally& tally, std::string_view after_on, bool has_date_mark,
                            std::string_view after_at, unsigned speeds);

/// The CivilDay of a day index.
inline CivilDay CivilDayOfIndex(std::int32_t index) { return index - 365; }

/// The day index of a CivilDay, which may lie outside 0 to kTallyDays - 1.
inline std::int32_t IndexOfCivilDay(CivilDay day) { return day + 365; }

/// The weekday of a day index, 0 for Sunday.
inline int WeekdayOfIndex(std::int32_t index) { return static_cast<int>((index + 3) % 7); }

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
