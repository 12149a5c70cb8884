// Fuzzes the whole analysis-and-report path on a caller log held in memory: the
// tally, the facts the outputs show, the canvas with the board's name, the hour
// bars, the statistics block and the report file's bytes.
//
// Input: byte 1 is the length of the board name, byte 2 holds the length of the
// node line (bits 0 to 2), a flag (bit 3) that replaces the counters after the
// pass by 152 raw bytes, so that counts no small log can reach are drawn too,
// and (bits 4 to 7) the read buffer of a second pass over the log as a file.
// Then come the node line, the name, the raw counters if flagged, and the rest
// is the caller log. Both passes, in memory and through the file, must agree.
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "calllog/calendar_tally.h"
#include "calllog/call_tally.h"
#include "calllog/day_number.h"
#include "calllog/read_caller_log.h"
#include "calllog/record_rules.h"
#include "calllog/report_facts.h"
#include "fuzz_check.h"
#include "memory_file.h"
#include "model/caller_log_pass.h"
#include "model/line_rule.h"
#include "platform/line_reader.h"
#include "report/canvas.h"
#include "report/hour_bars.h"
#include "report/statistics_block.h"
#include "report/write_report.h"
#include "settings/load_settings.h"
#include "settings/run_settings.h"
#include "settings/setting_lines.h"
#include "util/short_text.h"

namespace {

constexpr char kBarCell = static_cast<char>(0xDB);   // █
constexpr char kMarker = static_cast<char>(0xDC);    // ▄
constexpr char kTopRight = static_cast<char>(0xBB);  // ╗
constexpr int kCounterCount = 24 + kSpeedCount + 4;

/// Read buffers for the pass over the log as a file: the run's own and small ones
/// that make records straddle fills.
constexpr std::size_t kBufferSizes[16] = {4096, 1,   2,   3,   5,   8,   13,   31,
                                          64,   100, 255, 256, 257, 511, 1000, 2048};

/// Takes up to `count` bytes off the front of the input.
std::string_view TakeBytes(std::string_view& input, std::size_t count) {
  std::string_view piece = input.substr(0, count);
  input.remove_prefix(piece.size());
  return piece;
}

/// A settings value as the line reader would give it: no carriage return, no byte 26.
ShortText SettingValue(std::string_view bytes) {
  ShortText text = MakeText(bytes);
  for (int i = 0; i < text.length; ++i) {
    if (text.chars[i] == '\r' || text.chars[i] == '\x1A') text.chars[i] = ' ';
  }
  return text;
}

std::int32_t RawCounter(std::string_view bytes, int index) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + 4 * index, 4);
  return static_cast<std::int32_t>(value);
}

/// Overwrites the counters with raw values; hour counts are never negative.
void ReplaceCounters(std::string_view bytes, CallTally& tally) {
  int index = 0;
  for (std::int32_t& count : tally.HourCount) count = RawCounter(bytes, index++) & 0x7FFFFFFF;
  for (std::int32_t& count : tally.SpeedCount) count = RawCounter(bytes, index++);
  tally.EcCount = RawCounter(bytes, index++);
  tally.AnsiCount = RawCounter(bytes, index++);
  tally.FirstCaller = RawCounter(bytes, index++);
  tally.LastCaller = RawCounter(bytes, index++);
}

std::size_t CountOccurrences(std::string_view text, std::string_view pattern) {
  std::size_t count = 0;
  for (std::size_t at = text.find(pattern); at != std::string_view::npos;
       at = text.find(pattern, at + 1)) {
    ++count;
  }
  return count;
}

/// No counter exceeds the number of headers the log can hold.
void CheckTally(const CallTally& tally, const RunSettings& settings, std::size_t headers) {
  const auto within = [headers](std::int32_t count) {
    return count >= 0 && static_cast<std::size_t>(count) <= headers;
  };
  std::size_t hours = 0;
  for (std::int32_t count : tally.HourCount) {
    FUZZ_CHECK(within(count));
    hours += static_cast<std::size_t>(count);
  }
  FUZZ_CHECK(hours <= headers);
  for (std::int32_t count : tally.SpeedCount) FUZZ_CHECK(within(count));
  FUZZ_CHECK(within(tally.EcCount));
  FUZZ_CHECK(within(tally.AnsiCount));
  FUZZ_CHECK(tally.AnsiCount + tally.EcCount <= static_cast<std::int64_t>(2 * headers));
  if (!settings.AllNodes) {
    FUZZ_CHECK(tally.FirstCaller == 0);
    FUZZ_CHECK(within(tally.LastCaller));
    FUZZ_CHECK(tally.FirstRecord == (tally.LastCaller == 0));
  }
  FUZZ_CHECK(tally.FirstDate.length <= 10);
  FUZZ_CHECK(tally.LastDate.length <= 10);
  if (tally.FirstRecord) {
    FUZZ_CHECK(hours == 0 && tally.FirstDate.length == 0 && tally.LastDate.length == 0);
    FUZZ_CHECK(tally.FirstDay == 0 && tally.LastDay == 0);
  }
}

/// Two passes over one log give the same tally.
void CheckSameTally(const CallTally& a, const CallTally& b) {
  for (int hour = 0; hour < 24; ++hour) FUZZ_CHECK(a.HourCount[hour] == b.HourCount[hour]);
  for (int speed = 0; speed < kSpeedCount; ++speed) {
    FUZZ_CHECK(a.SpeedCount[speed] == b.SpeedCount[speed]);
  }
  FUZZ_CHECK(a.EcCount == b.EcCount && a.AnsiCount == b.AnsiCount);
  FUZZ_CHECK(a.FirstCaller == b.FirstCaller && a.LastCaller == b.LastCaller);
  FUZZ_CHECK(TextView(a.FirstDate) == TextView(b.FirstDate));
  FUZZ_CHECK(TextView(a.LastDate) == TextView(b.LastDate));
  FUZZ_CHECK(a.FirstDay == b.FirstDay && a.LastDay == b.LastDay);
  FUZZ_CHECK(a.FirstRecord == b.FirstRecord && a.CountedCalls == b.CountedCalls);
}

/// The canvas as built: 79-character rows, a 78-character hour axis, the right
/// corner kept, and the title centred when the name fits.
void CheckBuiltCanvas(const Canvas& canvas, const ShortText& name) {
  for (int row = 1; row < kCanvasRows; ++row) FUZZ_CHECK(canvas.Row[row].length == kCanvasWidth);
  FUZZ_CHECK(canvas.Row[18].length == 78);
  FUZZ_CHECK(CharAt(canvas.Row[1], kCanvasWidth) == kTopRight);
  if (name.length > 46) return;
  const std::string_view row = TextView(canvas.Row[1]);
  const int length = name.length + 28;
  const std::size_t start = static_cast<std::size_t>((74 - length) / 2 + 5);
  FUZZ_CHECK(row.substr(start - 1, 26) == "\xB5 CallBar: Statistics For ");  // ╡
  FUZZ_CHECK(row.substr(start - 1 + 26, name.length) == TextView(name));
  FUZZ_CHECK(row.substr(start - 1 + 26 + name.length, 2) == " \xC6");  // ╞
}

/// The hour values after scaling, by the passes themselves while they are few.
void ScaleHours(const CallTally& tally, std::int64_t (&value)[24]) {
  std::int64_t peak = 0;
  for (int hour = 0; hour < 24; ++hour) {
    value[hour] = tally.HourCount[hour];
    if (value[hour] > peak) peak = value[hour];
  }
  if (peak <= 15) return;
  if (peak <= 5000) {
    do {
      peak = 0;
      for (std::int64_t& v : value) {
        if (v > 0) v -= 5;
        if (v > peak) peak = v;
      }
    } while (peak > 15);
    return;
  }
  const std::int64_t passes = (peak - 15 + 4) / 5;
  for (std::int64_t& v : value) {
    if (v > 5 * passes) {
      v -= 5 * passes;
    } else if (v > 0) {
      v = v % 5 == 0 ? 0 : v % 5 - 5;
    }
  }
}

/// A scale label in columns 1 to 5 of `row`, or the margin unchanged.
void ExpectLabel(CanvasRow& row, std::int64_t value) {
  char digits[24];
  int n = std::snprintf(digits, sizeof digits, "%" PRId64, value);
  if (n > 5) n = 5;
  int column = n == 5 ? 1 : 2;
  for (int i = 0; i < n; ++i) SetCharAt(row, column++, digits[i]);
}

/// Every cell of the drawn canvas: what the bars, markers and labels put there,
/// and elsewhere what the built canvas held.
void CheckDrawnCanvas(const Canvas& built, const Canvas& drawn, const CallTally& tally) {
  Canvas expected = built;
  std::int64_t value[24];
  ScaleHours(tally, value);
  std::int64_t peak = 0;
  for (std::int32_t count : tally.HourCount) peak = count > peak ? count : peak;
  const std::int64_t top = peak <= 15 ? 15 : peak;
  ExpectLabel(expected.Row[2], top);
  ExpectLabel(expected.Row[7], top - 5);
  ExpectLabel(expected.Row[12], top - 10);
  for (int hour = 0; hour < 24; ++hour) {
    for (int level = 1; level <= 15; ++level) {
      char cell = 0;
      if (value[hour] >= level) cell = kBarCell;
      // An hour with calls that the scaling leaves at zero or below shows the marker.
      if (value[hour] <= 0 && tally.HourCount[hour] > 0 && level == 1) cell = kMarker;
      if (cell == 0) continue;
      SetCharAt(expected.Row[17 - level], 8 + 3 * hour, cell);
      SetCharAt(expected.Row[17 - level], 9 + 3 * hour, cell);
    }
  }
  for (int row = 1; row <= kCanvasRows; ++row) {
    FUZZ_CHECK(TextView(drawn.Row[row]) == TextView(expected.Row[row]));
  }
}

/// The four lines of totals, formatted here on their own.
void CheckStatistics(const StatisticsBlock& block, const CallTally& tally, bool all_nodes) {
  const bool counted = !tally.FirstRecord;
  const std::int32_t calls =
      counted ? static_cast<std::int32_t>(static_cast<std::uint32_t>(tally.LastCaller) -
                                          static_cast<std::uint32_t>(tally.FirstCaller) +
                                          (all_nodes ? 1u : 0u))
              : 0;
  const std::int32_t* speed = tally.SpeedCount;
  char line[512];
  std::snprintf(line, sizeof line,
                "\xB3 Local: %4" PRId32 " \xB3  300: %4" PRId32 " \xB3  1200: %4" PRId32
                " \xB3  2400: %4" PRId32 " \xB3Number of Calls: %4" PRId32 " \xB3",
                speed[kLocal], speed[k300], speed[k1200], speed[k2400], calls);
  FUZZ_CHECK(TextView(block.Line[0]) == line);
  std::snprintf(line, sizeof line,
                "\xB3  4800: %4" PRId32 " \xB3 9600: %4" PRId32 " \xB3 14400: %4" PRId32
                " \xB3 16800: %4" PRId32 " \xB3 Days in report: %4.0f \xB3",
                speed[k4800], speed[k9600], speed[k14400], speed[k16800],
                counted ? tally.LastDay - tally.FirstDay + 1 : 0.0);
  FUZZ_CHECK(TextView(block.Line[1]) == std::string_view(line).substr(0, 255));
  // The dates may hold any byte, a zero too, so they are joined, not formatted.
  std::string expected;
  std::snprintf(line, sizeof line, "\xB3 Error Correction Connects: %7" PRId32, tally.EcCount);
  expected.assign(line).append("     \xB3 Reports Generated From: ");
  expected.append(TextView(tally.FirstDate)).append(" \xB3");
  FUZZ_CHECK(TextView(block.Line[2]) == expected);
  std::snprintf(line, sizeof line, "\xB3 ANSI Graphics Selected By: %7" PRId32, tally.AnsiCount);
  expected.assign(line).append("     \xB3                     To: ");
  expected.append(TextView(tally.LastDate)).append(" \xB3");
  FUZZ_CHECK(TextView(block.Line[3]) == expected);
}

/// The report file: byte 2, the 18 rows and the 4 lines, each whole and ended by CR LF.
void CheckReport(const ReportBytes& report, const Canvas& canvas, const StatisticsBlock& block) {
  std::string_view bytes(report.bytes, report.length);
  FUZZ_CHECK(bytes.substr(0, 3) == "\x02\r\n");
  bytes.remove_prefix(3);
  const auto take_line = [&bytes](std::string_view line) {
    FUZZ_CHECK(bytes.substr(0, line.size()) == line);
    FUZZ_CHECK(bytes.substr(line.size(), 2) == "\r\n");
    bytes.remove_prefix(line.size() + 2);
  };
  for (int row = 1; row <= kCanvasRows; ++row) take_line(TextView(canvas.Row[row]));
  for (const ShortText& line : block.Line) take_line(TextView(line));
  FUZZ_CHECK(bytes.empty());
  // A date of a Unix log may hold a carriage return of its own, never a line end.
  FUZZ_CHECK(CountOccurrences(std::string_view(report.bytes, report.length), "\r\n") == 23);
}

/// The calendar tally's sums hold against the tally of the same pass: the days and
/// the calls without one make the calls counted, as do the connect classes and, for
/// all nodes, the nodes; the weekday-by-hour table holds the hours of the dated calls.
void CheckCalendar(const CalendarTally& calendar, const CallTally& tally, bool all_nodes) {
  std::int64_t days = calendar.Undated;
  for (std::int32_t count : calendar.DayCount) days += count;
  FUZZ_CHECK(days == tally.CountedCalls);
  std::int64_t connects = 0;
  for (std::int32_t count : calendar.Connects.calls) connects += count;
  FUZZ_CHECK(connects == tally.CountedCalls);
  std::int64_t nodes = 0;
  for (const NodeFigures& node : calendar.Nodes) {
    std::int64_t hours = 0;
    for (std::int32_t count : node.hours) hours += count;
    FUZZ_CHECK(hours <= node.calls);
    nodes += node.calls;
  }
  FUZZ_CHECK(nodes == tally.CountedCalls);
  // One node: every call is of the settings' node.
  if (!all_nodes) FUZZ_CHECK(calendar.Nodes[calendar.node_slot].calls == tally.CountedCalls);
  for (int hour = 0; hour < 24; ++hour) {
    std::int64_t week = 0;
    for (const auto& row : calendar.WeekdayHours) week += row[hour];
    FUZZ_CHECK(week <= tally.HourCount[hour]);
  }
  FUZZ_CHECK((calendar.FirstIndex < 0) == (days == calendar.Undated));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t name_length = static_cast<unsigned char>(input[0]);
  const unsigned flags = static_cast<unsigned char>(input[1]);
  input.remove_prefix(2);
  SettingLine lines;
  lines.Slot[2] = SettingValue(TakeBytes(input, flags & 7));
  lines.Slot[1] = SettingValue(TakeBytes(input, name_length));
  std::string_view counters;
  if (flags & 8) {
    counters = TakeBytes(input, 4 * kCounterCount);
    if (counters.size() < 4 * kCounterCount) return 0;
  }
  const std::string_view log = input;

  static RunSettings settings;
  FillSettings(lines, settings);

  // Exactly the buffers' sizes on the heap, so that a fill past their end is caught.
  static TextReader reader;
  std::vector<char> memory_buffer(kMostBufferedText + kReadBehind + kReadAhead);
  static CallTally tally;
  ResetTally(tally);
  AttachMemoryText(reader, log.data(), log.size(), memory_buffer.data(), memory_buffer.size());
  ReadCallerLog(reader, settings, tally);
  FUZZ_CHECK(AtEndOfText(reader));
  const std::string_view readable = ReadableBytes(log);
  CheckTally(tally, settings, CountOccurrences(readable, kCallerMark));

  const std::size_t capacity = kBufferSizes[flags >> 4];
  std::vector<char> file_buffer(capacity + kReadBehind + kReadAhead);
  static CallTally file_tally;
  ResetTally(file_tally);
  static TextReader file_reader;
  AttachTextFile(file_reader, FileHandle{MemoryFile(log)}, "fuzz log", file_buffer.data(),
                 file_buffer.size());
  // With the calendar gathered beside it: the tally is the same.
  static CalendarTally calendar;
  StartCalendarTally(calendar, DateWindow{}, 0, settings.AllNodes, settings.NodeNumber);
  ReadCallerLog(file_reader, settings, file_tally, kEveryCall, &calendar);
  FinishCalendarTally(calendar);
  CheckSameTally(tally, file_tally);
  CheckCalendar(calendar, file_tally, settings.AllNodes);

  static CallTally expected_tally;
  PlainCallerLogPass(readable).Tally(settings, expected_tally);
  CheckSameTally(tally, expected_tally);
  if (!counters.empty()) ReplaceCounters(counters, tally);

  static Canvas built;
  BuildCanvas(settings.SystemName, built);
  CheckBuiltCanvas(built, settings.SystemName);
  static Canvas canvas;
  canvas = built;
  static ReportFacts facts;
  MakeReportFacts(tally, settings.AllNodes, facts);
  DrawHourBars(facts, canvas);
  CheckDrawnCanvas(built, canvas, tally);

  static StatisticsBlock block;
  FormatStatisticsBlock(facts, block);
  CheckStatistics(block, tally, settings.AllNodes);

  static ReportBytes report;
  ComposeReport(canvas, block, report);
  CheckReport(report, canvas, block);
  return 0;
}
