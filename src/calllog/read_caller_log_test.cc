/*
 * Checks ReadCallerLog by three routes. A table of small logs pairs each log with the tally it
 * must give; the same logs go through the in-memory reader, the plain pass of the tests and a real
 * file with tiny buffers. Because the table has held the plain pass to the same rules, that pass
 * can then judge long random logs for which nobody wrote down an answer. A keeper test compares
 * the records handed over through a small and a large buffer, and the last tests pin single rules:
 * speed tokens, wrapping counters, extreme caller numbers and the 255-character limit.
 * ReadCallerLog adds to the tally it is given, so a tally passed to it directly is put through
 * ResetTally first.
 */
#include "calllog/read_caller_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calllog/call_tally.h"
#include "model/caller_log_pass.h"
#include "model/memory_text.h"
#include "model/pass_checks.h"
#include "platform/files.h"
#include "platform/line_reader.h"
#include "settings/run_settings.h"
#include "util/short_text.h"

namespace {

// The two ends of the 32-bit range. A counter at kMax, 2147483647, that counts one more call must
// read kMin, -2147483648.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// A small caller log and the tally it must give. Fields left out are 0 or empty.
struct LogCase {
  // Shown by SCOPED_TRACE when a case fails, so it should say which rule the case holds.
  const char* name = "";
  std::string_view node = "";                            // "" for all nodes
  // Views of string literals, which live as long as the program; a view of a temporary string
  // would dangle once the table is built.
  std::vector<std::string_view> lines = {};              // each ended by CR LF in the log
  // An owning string, unlike `lines`, because one case builds its log by joining pieces at run
  // time. When it is not empty, `lines` is ignored.
  std::string bytes = "";                                // the log itself, when no lines
  // Pairs of hour and count. The hour is the two characters after "at ", so "at 7:05" yields "7:",
  // which is no number and counts as hour 0, while "at  7:05" with two spaces yields " 7" and hour
  // 7. A call at 24:00 or 99:00 appears in no hour but still counts in the other fields.
  std::vector<std::pair<int, std::int32_t>> hours = {};  // hours not listed stay 0
  std::array<std::int32_t, kSpeedCount> speeds{};  // LOCAL 300 1200 2400 4800 9600 14400 16800
  // Records whose third line holds "Error Correction", in exactly this case and spacing, anywhere
  // in the line.
  std::int32_t ec = 0;
  // Records with "ANSI" in the third line or, when that line holds "Error Correction", in the
  // fourth line instead. So "Error Correction ANSI" followed by "plain" counts no ANSI, and "ANSI
  // colour" followed by "ANSI" counts one, not two.
  std::int32_t ansi = 0;
  // The number in the header of the first counted record, for all nodes only; with a node chosen
  // it stays 0. It is also 0 when other text stands before the mark, as in "*** CALLER # 7", or
  // when a space follows the number, as in "CALLER # 13 ".
  std::int32_t first_caller = 0;
  // Has two meanings. For all nodes it is the number in the header of the last record; for one
  // node it is how many calls were counted, so the node 1 case with callers 50, 51 and 52 expects
  // 1 and not 51.
  std::int32_t last_caller = 0;
  // The date of the first counted record in log order, not the earliest date. The century goes in
  // front of whatever stands in the year's place: "01-01-6x" becomes "01-01-196x", "01-01-2"
  // becomes "01-01-192", and a record without any date is left with "19".
  std::string_view first_date = "";
  std::string_view last_date = "";
  // Day numbers that rise by one a day, also over the century: 12-31-1999 is 2451557 and
  // 01-01-2000 is 2451558. Broken dates give a number as well, 1721604 for "19", so the last day
  // can be smaller than the first.
  double first_day = 0;
  double last_day = 0;
  // True as long as no record has been counted, which holds for an empty log and also for a log
  // that has only records of other nodes.
  bool first_record = false;
  // The calls counted, whatever their caller numbers; -1 for one call for each
  // counted in `hours`, as in a log whose every call has an hour.
  std::int32_t calls = -1;
};

// The table shared by the in-memory test and the file test, so a case added here runs through the
// memory reader, the plain pass and each file buffer size.
const std::vector<LogCase>& LogCases() {
  // Built once, on the first call, and returned by reference after that. In the cases with an
  // end-of-file byte the literal is split after "\x1a", because a hex escape takes in all hex
  // digits that follow and would swallow the "CA" of "CALLER".
  static const std::vector<LogCase> cases = {
      {.name = "empty log", .lines = {}, .first_record = true},
      {.name = "no header at all",
       .lines = {"Welcome to the board", "at 10:00 on 03-15-94 LOCAL"},
       .first_record = true},
      {.name = "only the exact mark opens a record",
       .lines = {"caller # 1", "CALLER#2", "CALLER  # 3", "CALLER ", "#", "CALLER_#", "ANSI"},
       .first_record = true},
      {.name = "a mark that ends the line opens a record",
       .lines = {"## CALLER #", "A at 10:00 on 03-15-94", ""},
       .hours = {{10, 1}},
       .first_date = "03-15-1994",
       .last_date = "03-15-1994",
       .first_day = 2449440,
       .last_day = 2449440},
      {.name = "full record",
       .lines = {"CALLER # 15", "JOHN DOE at 14:23 on 03-15-94 Node 1 14400", "Error Correction",
                 "ANSI graphics", "Logoff"},
       .hours = {{14, 1}},
       .speeds = {0, 0, 0, 0, 0, 0, 1, 0},
       .ec = 1,
       .ansi = 1,
       .first_caller = 15,
       .last_caller = 15,
       .first_date = "03-15-1994",
       .last_date = "03-15-1994",
       .first_day = 2449440,
       .last_day = 2449440},
      {.name = "mark not at the start gives caller 0",
       .lines = {"*** CALLER # 7", "  \b\fA at 09:00 on 03-15-94", ""},
       .hours = {{9, 1}},
       .first_date = "03-15-1994",
       .last_date = "03-15-1994",
       .first_day = 2449440,
       .last_day = 2449440},
      {.name = "spaces before the number count, a space after it gives 0",
       .lines = {"  CALLER #   12", "A at 01:00 on 03-15-94", "", "CALLER # 13 ",
                 "A at 02:00 on 03-16-94", ""},
       .hours = {{1, 1}, {2, 1}},
       .first_caller = 12,
       .last_caller = 0,
       .first_date = "03-15-1994",
       .last_date = "03-16-1994",
       .first_day = 2449440,
       .last_day = 2449441},
      {.name = "7: is no hour, a space and 7 is hour 7",
       .lines = {"CALLER # 1", "A at 7:05 on 03-15-94", "", "CALLER # 2", "A at  7:05 on 03-15-94",
                 ""},
       .hours = {{0, 1}, {7, 1}},
       .first_caller = 1,
       .last_caller = 2,
       .first_date = "03-15-1994",
       .last_date = "03-15-1994",
       .first_day = 2449440,
       .last_day = 2449440},
      {.name = "no at: hour from the 4th and 5th character after the blanks",
       .lines = {"CALLER # 1", " \n\b\fABC12 x on 03-15-94", ""},
       .hours = {{12, 1}},
       .first_caller = 1,
       .last_caller = 1,
       .first_date = "03-15-1994",
       .last_date = "03-15-1994",
       .first_day = 2449440,
       .last_day = 2449440},
      {.name = "no on: date from the 4th character",
       .lines = {"CALLER # 1", "XYZ03-15-94 at 16:00", ""},
       .hours = {{16, 1}},
       .first_caller = 1,
       .last_caller = 1,
       .first_date = "03-15-1994",
       .last_date = "03-15-1994",
       .first_day = 2449440,
       .last_day = 2449440},
      {.name = "speed tokens",
       .lines = {"CALLER # 1", "A at 10:00 on 03-15-94 14400", "", "CALLER # 2",
                 "A at 10:00 on 03-15-94 16800", "", "CALLER # 3",
                 "A at 10:00 on 03-15-94 LOCAL 2400", "", "CALLER # 4",
                 "A at 10:00 on 03-15-94 300 1200 4800 9600", "", "CALLER # 5",
                 "A at 10:00 on 03-15-94 local 28800", ""},
       .hours = {{10, 5}},
       .speeds = {1, 1, 1, 1, 1, 1, 1, 1},
       .first_caller = 1,
       .last_caller = 5,
       .first_date = "03-15-1994",
       .last_date = "03-15-1994",
       .first_day = 2449440,
       .last_day = 2449440},
      {.name = "error correction moves the ANSI test to the fourth line",
       .lines = {"CALLER # 1", "A at 10:00 on 03-15-94", "Error Correction ANSI", "plain",
                 "CALLER # 2", "A at 10:00 on 03-15-94", "Error Correction", "ANSI", "CALLER # 3",
                 "A at 10:00 on 03-15-94", "ANSI colour", "ANSI", "CALLER # 4",
                 "A at 10:00 on 03-15-94", "error correction ansi", "ANSI"},
       .hours = {{10, 4}},
       .ec = 2,
       .ansi = 2,
       .first_caller = 1,
       .last_caller = 4,
       .first_date = "03-15-1994",
       .last_date = "03-15-1994",
       .first_day = 2449440,
       .last_day = 2449440},
      {.name = "error correction and ANSI behind other text, and near misses",
       .lines = {"CALLER # 1", "A at 10:00 on 03-15-94", "MNP5 Error Correction", "NAN ANSI",
                 "CALLER # 2", "A at 10:00 on 03-15-94", "Error Correctio ANS NSI AN SI", "ANSI",
                 "CALLER # 3", "A at 10:00 on 03-15-94", "EError Correction!", "Graphics: ANSI",
                 "CALLER # 4", "A at 10:00 on 03-15-94", "Error  Correction AANSI", "ANSI",
                 // The texts far into long lines, past the first blocks a search looks at.
                 "CALLER # 5", "A at 10:00 on 03-15-94",
                 "connected with V.42 bis and then Error Correction", "ASCII, later ANSI",
                 "CALLER # 6", "A at 10:00 on 03-15-94",
                 "no Error Correctio, the terminal type given as plain text with ANSI"},
       .hours = {{10, 6}},
       .ec = 3,
       .ansi = 5,
       .first_caller = 1,
       .last_caller = 6,
       .first_date = "03-15-1994",
       .last_date = "03-15-1994",
       .first_day = 2449440,
       .last_day = 2449440},
      {.name = "log ends right after a header",
       .lines = {"CALLER # 3"},
       .hours = {{0, 1}},
       .first_caller = 3,
       .last_caller = 3,
       .first_date = "19",
       .last_date = "19",
       .first_day = 1721604,
       .last_day = 1721604},
      {.name = "byte 26 ends the log",
       .lines = {"CALLER # 1", "A at 05:00 on 03-15-94", "ANSI",
                 "tail\x1a"
                 "CALLER # 2",
                 "CALLER # 3", "A at 06:00 on 03-16-94", "ANSI"},
       .hours = {{5, 1}},
       .ansi = 1,
       .first_caller = 1,
       .last_caller = 1,
       .first_date = "03-15-1994",
       .last_date = "03-15-1994",
       .first_day = 2449440,
       .last_day = 2449440},
      {.name = "one node: records of other nodes are not counted",
       .node = "1",
       .lines = {"CALLER # 50", "A at 10:00 on 03-15-94 Node 2 9600", "Error Correction", "ANSI",
                 "CALLER # 51", "A at 11:00 on 03-16-94 Node 1 2400", "Error Correction", "ANSI",
                 "CALLER # 52", "A at 12:00 on 03-17-94 Node 3", "ANSI"},
       .hours = {{11, 1}},
       .speeds = {0, 0, 0, 1, 0, 0, 0, 0},
       .ec = 1,
       .ansi = 1,
       .last_caller = 1,
       .first_date = "03-16-1994",
       .last_date = "03-16-1994",
       .first_day = 2449441,
       .last_day = 2449441},
      {.name = "one node: no record of the node",
       .node = "1",
       .lines = {"CALLER # 50", "A at 10:00 on 03-15-94 Node 2", "ANSI"},
       .first_record = true},
      // The century: 00 to 68 are of this one, everything else of the last.
      {.name = "year 26 is 2026",
       .lines = {"CALLER # 1", "A at 10:00 on 01-01-26", ""},
       .hours = {{10, 1}},
       .first_caller = 1,
       .last_caller = 1,
       .first_date = "01-01-2026",
       .last_date = "01-01-2026",
       .first_day = 2461055,
       .last_day = 2461055},
      {.name = "span across New Year 2000",
       .lines = {"CALLER # 1", "A at 23:59 on 12-31-99", "", "CALLER # 2", "A at 00:01 on 01-01-00",
                 ""},
       .hours = {{23, 1}, {0, 1}},
       .first_caller = 1,
       .last_caller = 2,
       .first_date = "12-31-1999",
       .last_date = "01-01-2000",
       .first_day = 2451557,
       .last_day = 2451558},
      {.name = "year 69 is 1969, 68 is 2068",
       .lines = {"CALLER # 1", "A at 10:00 on 01-01-69", "", "CALLER # 2", "A at 10:00 on 01-01-68",
                 ""},
       .hours = {{10, 2}},
       .first_caller = 1,
       .last_caller = 2,
       .first_date = "01-01-1969",
       .last_date = "01-01-2068",
       .first_day = 2440236,
       .last_day = 2476395},
      {.name = "year 99 is 1999, a year that is not two digits is of the 1900s",
       .lines = {"CALLER # 1", "A at 10:00 on 01-01-99", "", "CALLER # 2", "A at 10:00 on 01-01-6x",
                 ""},
       .hours = {{10, 2}},
       .first_caller = 1,
       .last_caller = 2,
       .first_date = "01-01-1999",
       .last_date = "01-01-196x",
       .first_day = 2451193,
       .last_day = 1721059},
      {.name = "short date pieces",
       .lines = {"CALLER # 1", "A at 10:00 on 01-01-2", "", "CALLER # 2", "A at 10:00 on 01-0", ""},
       .hours = {{10, 2}},
       .first_caller = 1,
       .last_caller = 2,
       .first_date = "01-01-192",
       .last_date = "01-019",
       .first_day = 1791186,
       .last_day = 1721059},
      {.name = "node 1 does not take node 12, but a later Node 1 counts",
       .node = "1",
       .lines = {"CALLER # 1", "A at 10:00 on 03-15-94 Node 12", "ANSI", "CALLER # 2",
                 "A at 11:00 on 03-15-94 Node 12 Node 1, Node 13", "ANSI", "CALLER # 3",
                 "A at 12:00 on 03-15-94 Node 1", "ANSI", "CALLER # 4",
                 "A at 13:00 on 03-15-94 Node 01", "ANSI"},
       .hours = {{11, 1}, {12, 1}},
       .ansi = 2,
       .last_caller = 2,
       .first_date = "03-15-1994",
       .last_date = "03-15-1994",
       .first_day = 2449440,
       .last_day = 2449440},
      {.name = "node 01 takes only Node 01",
       .node = "01",
       .lines = {"CALLER # 1", "A at 10:00 on 03-15-94 Node 1", "", "CALLER # 2",
                 "A at 11:00 on 03-16-94 Node 01", ""},
       .hours = {{11, 1}},
       .last_caller = 1,
       .first_date = "03-16-1994",
       .last_date = "03-16-1994",
       .first_day = 2449441,
       .last_day = 2449441},
      {.name = "a header in place of the detail line opens its own record",
       .lines = {"CALLER # 1", "CALLER # 2", "A at 10:00 on 03-15-94", ""},
       .hours = {{0, 1}, {10, 1}},
       .first_caller = 1,
       .last_caller = 2,
       .first_date = "19",
       .last_date = "03-15-1994",
       .first_day = 1721604,
       .last_day = 2449440},
      {.name = "a header in place of the third line opens its own record",
       .lines = {"CALLER # 1", "A at 09:00 on 03-15-94", "CALLER # 2", "A at 10:00 on 03-16-94",
                 "ANSI"},
       .hours = {{9, 1}, {10, 1}},
       .ansi = 1,
       .first_caller = 1,
       .last_caller = 2,
       .first_date = "03-15-1994",
       .last_date = "03-16-1994",
       .first_day = 2449440,
       .last_day = 2449441},
      {.name = "a header in place of the fourth line opens its own record",
       .lines = {"CALLER # 1", "A at 09:00 on 03-15-94", "Error Correction", "x CALLER # 2",
                 "A at 10:00 on 03-16-94", "Error Correction", "ANSI"},
       .hours = {{9, 1}, {10, 1}},
       .ec = 2,
       .ansi = 1,
       .first_caller = 1,
       .last_caller = 0,
       .first_date = "03-15-1994",
       .last_date = "03-16-1994",
       .first_day = 2449440,
       .last_day = 2449441},
      {.name = "one node: a header in place of the detail line opens its own record",
       .node = "1",
       .lines = {"CALLER # 1", "CALLER # 2", "A at 10:00 on 03-15-94 Node 1", "ANSI"},
       .hours = {{10, 1}},
       .ansi = 1,
       .last_caller = 1,
       .first_date = "03-15-1994",
       .last_date = "03-15-1994",
       .first_day = 2449440,
       .last_day = 2449440},
      // Unix line ends, and line feeds that are text.
      {.name = "Unix line ends",
       .bytes = "CALLER # 7\nA at 09:00 on 03-15-94 2400\nError Correction\nANSI\n",
       .hours = {{9, 1}},
       .speeds = {0, 0, 0, 1, 0, 0, 0, 0},
       .ec = 1,
       .ansi = 1,
       .first_caller = 7,
       .last_caller = 7,
       .first_date = "03-15-1994",
       .last_date = "03-15-1994",
       .first_day = 2449440,
       .last_day = 2449440},
      {.name = "a line feed in a later line of a CR LF log is text",
       .bytes = "CALLER # 1\r\nA at 10:00 on 03-15-94\r\nx\nANSI\r\n",
       .hours = {{10, 1}},
       .ansi = 1,
       .first_caller = 1,
       .last_caller = 1,
       .first_date = "03-15-1994",
       .last_date = "03-15-1994",
       .first_day = 2449440,
       .last_day = 2449440},
      {.name = "a Unix log with CR LF lines drops their carriage returns",
       .bytes = "CALLER # 1\nA at 10:00 on 03-15-94 9600\r\nError Correction\r\nx ANSI\r\n",
       .hours = {{10, 1}},
       .speeds = {0, 0, 0, 0, 0, 1, 0, 0},
       .ec = 1,
       .ansi = 1,
       .first_caller = 1,
       .last_caller = 1,
       .first_date = "03-15-1994",
       .last_date = "03-15-1994",
       .first_day = 2449440,
       .last_day = 2449440},
      {.name = "a carriage return alone is text in a Unix log",
       .bytes = "CALLER # 1\nA at 10:00 on 03-15-94\rANSI\nCALLER # 2\rA at 11:00\n",
       .hours = {{10, 1}, {0, 1}},
       .first_caller = 1,
       .last_caller = 0,
       .first_date = "03-15-1994",
       .last_date = "19",
       .first_day = 2449440,
       .last_day = 1721604},
      {.name = "only the first 255 characters of a Unix line are seen",
       .bytes =
           "x\n" + std::string(250, 'z') + " CALLER # 2\nCALLER # 3\nA at 10:00 on 03-15-94\n\n",
       .hours = {{10, 1}},
       .first_caller = 3,
       .last_caller = 3,
       .first_date = "03-15-1994",
       .last_date = "03-15-1994",
       .first_day = 2449440,
       .last_day = 2449440},
      {.name = "byte 26 ends a Unix log",
       .bytes = "CALLER # 1\nA at 05:00 on 03-15-94\nANSI\nta\x1a"
                "CALLER # 2\nA at 06:00 on 03-16-94\nANSI\n",
       .hours = {{5, 1}},
       .ansi = 1,
       .first_caller = 1,
       .last_caller = 1,
       .first_date = "03-15-1994",
       .last_date = "03-15-1994",
       .first_day = 2449440,
       .last_day = 2449440},
      {.name = "indented record lines",
       .lines = {"  CALLER # 3", "  A at 08:00 on 03-15-94 14400 Node 2", "  Error Correction",
                 "  ANSI Graphics", "  ***********"},
       .hours = {{8, 1}},
       .speeds = {0, 0, 0, 0, 0, 0, 1, 0},
       .ec = 1,
       .ansi = 1,
       .first_caller = 3,
       .last_caller = 3,
       .first_date = "03-15-1994",
       .last_date = "03-15-1994",
       .first_day = 2449440,
       .last_day = 2449440},
      {.name = "hours outside 0 to 23 leave the hours alone, the rest counts",
       .lines = {"CALLER # 1", "A at 24:00 on 03-15-94 2400", "ANSI", "CALLER # 2",
                 "A at 99:00 on 03-16-94", "Error Correction", "", "CALLER # 3",
                 "A at -1:00 on 03-17-94", ""},
       .speeds = {0, 0, 0, 1, 0, 0, 0, 0},
       .ec = 1,
       .ansi = 1,
       .first_caller = 1,
       .last_caller = 3,
       .first_date = "03-15-1994",
       .last_date = "03-17-1994",
       .first_day = 2449440,
       .last_day = 2449442,
       .calls = 3},
  };
  return cases;
}

// Gives the exact bytes of a case's log. The lines each get a CR LF, the last one too, so the
// single line "CALLER # 3" becomes 12 bytes; a case with neither bytes nor lines gives an empty
// log.
std::string LogBytes(const LogCase& c) {
  if (!c.bytes.empty()) return std::string(c.bytes);
  std::string log;
  for (std::string_view line : c.lines) {
    log.append(line);
    log.append("\r\n");
  }
  return log;
}

// Builds the complete expected tally and compares it as a whole, so a counter that moved without
// being listed in the case fails the test as well.
void ExpectTally(const CallTally& tally, const LogCase& c) {
  CallTally want{};
  // Each hour may be listed once only: a second entry would replace the first here, while the sum
  // for CountedCalls below would add both. The hour is used as an index unchecked, so it must be
  // from 0 to 23.
  for (auto [hour, count] : c.hours) want.HourCount[hour] = count;
  // Relies on the entries of `speeds` standing in the order of the tally's own speed indexes, the
  // order given at the field.
  std::copy(c.speeds.begin(), c.speeds.end(), want.SpeedCount);
  want.EcCount = c.ec;
  want.AnsiCount = c.ansi;
  want.FirstCaller = c.first_caller;
  want.LastCaller = c.last_caller;
  StoreText(want.FirstDate, c.first_date);
  StoreText(want.LastDate, c.last_date);
  want.FirstDay = c.first_day;
  want.LastDay = c.last_day;
  want.FirstRecord = c.first_record;
  want.CountedCalls = c.calls;
  // Without a number of its own the case expects one call for each hour counted: {{9, 1}, {10, 1}}
  // gives 2, and no hours give 0. The case with hours outside the day has to state its 3 calls,
  // since none of them shows up in an hour.
  if (c.calls < 0) {
    want.CountedCalls = 0;
    for (auto [hour, count] : c.hours) want.CountedCalls += count;
  }
  ExpectSameTally(tally, want);
}

TEST(ReadCallerLogTest, ResetTallyPutsEveryFieldAtItsStart) {
  CallTally tally;
  // Fills the tally with a pattern that is no field's start value. A 32-bit counter that
  // ResetTally left out would still read 0x5A5A5A5A, which is 1515870810, whereas fresh memory
  // might happen to be zero and hide the omission.
  std::memset(static_cast<void*>(&tally), 0x5A, sizeof tally);
  ResetTally(tally);
  // A case with no lines expects zeros, empty dates and FirstRecord true, which is just the state
  // before the first record.
  ExpectTally(tally, LogCase{.name = "reset", .first_record = true});
}

TEST(ReadCallerLogTest, TalliesEachLogHeldInMemory) {
  for (const LogCase& c : LogCases()) {
    SCOPED_TRACE(c.name);
    const std::string log = LogBytes(c);
    const RunSettings settings = SettingsFor(c.node);
    // The pass under test comes first; the same expectation is then put to the plain pass, so a
    // failure of only one of them shows which side left the rules.
    ExpectTally(TallyOf(log, settings), c);
    // The plain pass of the tests agrees with the table, so that it can stand
    // for the rules where no table does.
    CallTally plain;
    // No ResetTally goes before this call, unlike the tallies that this file hands to
    // ReadCallerLog itself.
    PlainCallerLogPass(log).Tally(settings, plain);
    ExpectTally(plain, c);
  }
}

// Gives a test a directory of its own with one log file in it, written anew for each case and
// removed with the directory at the end.
class CallerLogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name of the running test is part of the directory name, so that two tests of this
    // fixture do not write to the same log.
    directory_ =
        std::filesystem::temp_directory_path() /
        ("calllog_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Succeeds as well when the directory is already there, for example after a run that was
    // stopped before TearDown.
    std::filesystem::create_directories(directory_);
    // Kept as a string because the file calls take a C string. The pointer from c_str() stays good
    // as long as path_ is not changed.
    path_ = (directory_ / "CALLERS.LOG").string();
  }
  // Runs even when an ASSERT has ended the test early. Some platforms refuse to delete an open
  // file, which is one more reason why the log has to be closed by then.
  void TearDown() override { std::filesystem::remove_all(directory_); }

  // Replaces the whole log. Binary mode matters: in text mode some platforms write a line feed as
  // CR LF, and the cases about Unix line ends would then test something else. The stream closes on
  // return, so the bytes are in the file before it is opened for reading.
  void WriteLog(const std::string& bytes) {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  std::filesystem::path directory_;
  std::string path_;
};

// Through a real file and read buffers down to one byte, so that lines, the
// look-ahead and the kept header straddle buffer fills.
TEST_F(CallerLogFileTest, TalliesEachLogReadFromAFile) {
  for (std::size_t capacity :
       {std::size_t{1}, std::size_t{3}, std::size_t{16}, std::size_t{4096}}) {
    // The capacity is the room for text alone, and the margins the reader wants behind and ahead
    // come on top of it. One buffer serves all cases of a capacity, so each case after the first
    // starts with old bytes in it, which must not be taken for text.
    std::vector<char> buffer(capacity + kReadBehind + kReadAhead);
    for (const LogCase& c : LogCases()) {
      SCOPED_TRACE(std::string(c.name) + ", buffer of " + std::to_string(capacity));
      WriteLog(LogBytes(c));
      FileHandle file;
      // A failure here ends the whole test and not just this case, since there would be nothing to
      // read.
      ASSERT_TRUE(OpenForReading(path_.c_str(), file));
      TextReader reader;
      AttachTextFile(reader, file, path_.c_str(), buffer.data(), buffer.size());
      RunSettings settings = SettingsFor(c.node);
      CallTally tally;
      // ReadCallerLog adds to the counters it finds, so without this the result would start from
      // whatever the tally held.
      ResetTally(tally);
      ReadCallerLog(reader, settings, tally);
      ExpectTally(tally, c);
      // Closing is the job of ReadCallerLog, not of the caller. This test opens the same path
      // again for each case and has no close of its own.
      EXPECT_FALSE(HoldsOpenFile(reader)) << "the log is closed";
    }
  }
}

// A log of many records of every shape, common and broken, long enough that
// most of its records are counted where they lie in the read buffer.
std::string AssortedLog(unsigned seed, std::size_t records, bool unix_ends) {
  // The seed makes the log repeatable within one build, so a failure reported with its seed can be
  // run again.
  std::mt19937 random(seed);
  // Returns a reference into `choices`, which must not be empty and must outlive the use of the
  // result. An entry that is listed several times is drawn more often: "CALLER # 1771" stands for
  // 3 of the 12 headers, a quarter of them.
  const auto pick = [&random](const std::vector<std::string>& choices) -> const std::string& {
    return choices[random() % choices.size()];
  };
  // The last two are longer than the 255 characters that are seen of a line. Of the 300 nines 246
  // remain after the 9 characters of "CALLER # ". Behind 250 x and a space the mark starts at
  // character 252 and is cut to "CALL", so that line opens no record and the lines after it belong
  // to no new one.
  const std::vector<std::string> headers = {"CALLER # 1771",
                                            "CALLER # 1771",
                                            "CALLER # 1771",
                                            "CALLER # 99999999",
                                            "CALLER # 123456789",
                                            "  CALLER # 12",
                                            "*** CALLER # 7",
                                            "CALLER #",
                                            "CALLER #  5",
                                            "CALLER # 12x",
                                            "CALLER # " + std::string(300, '9'),
                                            std::string(250, 'x') + " CALLER # 3"};
  // "28800" is counted as no speed, "2400 9600" as two speeds of one call, and the empty text as
  // none.
  const std::vector<std::string> speeds = {"2400", "LOCAL", "9600",  "14400",     "16800", "300",
                                           "1200", "4800",  "28800", "2400 9600", ""};
  // "Node 10" must not be taken for node 1, although it starts with the same text.
  const std::vector<std::string> nodes = {"Node 1", "Node 1", "Node 10", "Node 2", "", "Node 1x"};
  // Details that break the usual form. "CALLER # 55" is a header where a detail is due and opens
  // its own record. The line with 240 y is cut inside its date: " at 10:00" ends at character 249
  // and " on 03" at 255, so neither the rest of the date nor the speed is seen. With 300 z the
  // hour is out of sight as well.
  const std::vector<std::string> odd_details = {
      "",
      "  JOHN at 10:00 on 03-15-94 2400 Node 1",
      "  12:34 on 03-15-94",
      "\nX at 10:00 on 03-15-94",
      "NO MARKS AT ALL",
      "A at 1 on 03-15",
      "A # 5 at 10:00 on 03-15-94 Node 1",
      "CALLER # 55",
      std::string(240, 'y') + " at 10:00 on 03-15-94 9600",
      std::string(300, 'z') + " at 10:00"};
  // Lines for the third and fourth place, with near misses such as "ANS", a header that cuts the
  // record short, and an "ANSI" that begins at character 261, where it is no longer seen.
  const std::vector<std::string> thirds = {"Error Correction",
                                           "Error Correction (V.42bis)",
                                           "ANSI Graphics",
                                           "ASCII Text Only",
                                           "x ANSI",
                                           " Error Correction",
                                           "",
                                           "CALLER # 77",
                                           "Messages # 5",
                                           std::string(260, 'a') + "ANSI",
                                           "ANS",
                                           "AN"};
  // Lines that lie between records and must not open one, though some hold a "#" or half of the
  // mark. The 400 dashes fit neither in 255 characters nor in the small read buffer.
  const std::vector<std::string> extras = {"Time On: 13 min   Files Up: 1   Down: 2",
                                           "Messages Read: 68   Left: 1",
                                           "------------------------------------------------",
                                           "Uploads # 3",
                                           "CALLER",
                                           "",
                                           "#",
                                           std::string(400, '-')};
  // Mostly the log's own line end, 3 of 5 for Unix and 4 of 6 otherwise, mixed with odd ones. In a
  // CR LF log "\r\n\n" leaves a line feed that becomes the first character of the next line.
  const std::vector<std::string> ends =
      unix_ends ? std::vector<std::string>{"\n", "\n", "\n", "\r\n", "\r\r\n"}
                : std::vector<std::string>{"\r\n", "\r\n", "\r\n", "\r\n", "\r", "\r\n\n"};
  std::string log;
  const auto line = [&](const std::string& text) {
    log += text;
    log += pick(ends);
  };
  for (std::size_t r = 0; r < records; ++r) {
    line(pick(headers));
    // About one record in eight gets a broken detail line; the others are filled in from the usual
    // pattern.
    if (random() % 8 == 0) {
      line(pick(odd_details));
    } else {
      char detail[160];
      // The ranges are chosen for their edges: hours run from 0 to 25, so 24 and 25 fall outside
      // the day; days stop at 28, which each month has; years from 00 to 99 fall in both
      // centuries. The longest line is 66 characters, well inside the 160. The casts are needed
      // because the generator's result type may be wider than the unsigned that %u expects.
      std::snprintf(detail, sizeof detail,
                    "NAME %u from CITY, ST at %02u:%02u on %02u-%02u-%02u %s Baud %s",
                    static_cast<unsigned>(random() % 1000), static_cast<unsigned>(random() % 26),
                    static_cast<unsigned>(random() % 60), static_cast<unsigned>(random() % 12 + 1),
                    static_cast<unsigned>(random() % 28 + 1), static_cast<unsigned>(random() % 100),
                    pick(speeds).c_str(), pick(nodes).c_str());
      line(detail);
    }
    // From none to three lines, so a record may lack its third or fourth line and the next header
    // then stands in its place.
    for (std::size_t n = random() % 4; n > 0; --n) line(pick(thirds));
    for (std::size_t n = random() % 5; n > 0; --n) line(pick(extras));
  }
  return log;
}

// Logs of every shape give what the plain pass gives, through a buffer of 61
// bytes, which never holds a whole record, and one of 64 KB. Each log is cut at
// many places, so that many records are the last one, whose caller number the
// tally keeps, and the log ends in every kind of line, or at a byte 26; each is
// read with its own line ends and with Unix ones.
TEST(ReadCallerLogTest, AssortedLogsGiveWhatThePlainPassGives) {
  // A generator apart from the one inside AssortedLog; it only chooses where the logs are cut and
  // where the end-of-file byte goes.
  std::mt19937 random(1994);
  for (unsigned seed = 1; seed <= 4; ++seed) {
    for (bool unix_ends : {false, true}) {
      const std::string whole = AssortedLog(seed, 1000, unix_ends);
      // The first round takes the log whole. The others keep the first 0 to size - 1 bytes, which
      // may leave nothing or end within a line. Rounds 4, 9, 14, 19 and 24 get the end-of-file
      // byte, and caller 99 behind it must not be counted.
      for (int cut = 0; cut < 25; ++cut) {
        std::string log = whole.substr(0, cut == 0 ? whole.size() : random() % whole.size());
        // Every fifth log has an end-of-file mark somewhere, with records behind it.
        if (cut % 5 == 4)
          log.insert(random() % (log.size() + 1),
                     "\x1a"
                     "CALLER # 99\r\n");
        for (std::string_view node : {std::string_view(), std::string_view("1")}) {
          SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(log.size()) +
                       " bytes" + (unix_ends ? ", Unix line ends" : "") +
                       (node.empty() ? ", all nodes" : ", node 1"));
          const RunSettings settings = SettingsFor(node);
          CallTally plain;
          PlainCallerLogPass(log).Tally(settings, plain);
          // The window is given only to reach the capacity behind it. Both sizes are compared with
          // the plain pass and not with each other, so a mistake they share would show too.
          ExpectSameTally(TallyOf(log, settings, kEveryCall, 61), plain);
          ExpectSameTally(TallyOf(log, settings, kEveryCall, 64 * 1024), plain);
        }
      }
    }
  }
}

// What a keeper is handed of each record, the lines joined by line feeds.
struct Kept {
  // Offset in the log of the first byte of the header line, or kUnplaced when the header was
  // copied out of the buffer.
  std::uint64_t start;
  std::int32_t caller;
  // False for a record that was read but is not in the tally, such as one of another node; the
  // keeper gets those as well.
  bool counted;
  std::string lines;
  bool operator==(const Kept&) const = default;
};

// Runs the pass with a keeper and returns what it was handed, in the order of the calls. The tally
// is needed for the call but is not looked at.
std::vector<Kept> KeptRecordsOf(std::string_view log, const RunSettings& settings,
                                std::size_t capacity) {
  std::vector<Kept> kept;
  RecordKeeper keeper;
  keeper.context = &kept;
  // The lambda captures nothing and finds the vector through `context`. It copies the lines into a
  // string of its own, so the comparison later does not depend on what the reader still holds.
  keeper.keep = [](void* context, const KeptRecord& record) {
    std::string lines;
    // The header is the first of the lines, on which the test below relies when it cuts the text
    // at the first line feed.
    for (int i = 0; i < record.line_count; ++i) {
      lines += TextView(record.lines[i]);
      lines += '\n';
    }
    static_cast<std::vector<Kept>*>(context)->push_back(
        {record.start, record.caller, record.counted, lines});
  };
  MemoryText text(log, capacity);
  CallTally tally;
  ResetTally(tally);
  ReadCallerLog(text.reader, settings, tally, kEveryCall, nullptr, &keeper);
  return kept;
}

// A keeper is handed the same records through a buffer of 61 bytes as through
// one of 64 KB, each from the offset of its header (unless the header was copied
// out of the buffer, as a line the buffer cannot hold is), also for a header met
// among the lines of the record before, which is taken up after that record.
TEST(ReadCallerLogTest, KeptRecordsStartAtTheirHeaders) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    for (bool unix_ends : {false, true}) {
      const std::string log = AssortedLog(seed, 1000, unix_ends);
      for (std::string_view node : {std::string_view(), std::string_view("1")}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + (unix_ends ? ", Unix line ends" : "") +
                     (node.empty() ? ", all nodes" : ", node 1"));
        const RunSettings settings = SettingsFor(node);
        const std::vector<Kept> small = KeptRecordsOf(log, settings, 61);
        const std::vector<Kept> large = KeptRecordsOf(log, settings, 64 * 1024);
        // Has to stop the test when it fails, because large[i] is read below for each index of
        // `small`.
        ASSERT_EQ(small.size(), large.size());
        // Keeps the test from passing with few or no records to compare.
        ASSERT_GT(small.size(), 100u);
        for (std::size_t i = 0; i < small.size(); ++i) {
          Kept record = small[i];
          // With 61 bytes a header such as the one of 300 nines has no offset, so the one found
          // with the large buffer is put in. Caller, counted and lines are still compared.
          if (record.start == kUnplaced) record.start = large[i].start;
          EXPECT_EQ(record, large[i]) << "record " << i;
          // Reached when the large buffer gave no offset either; there is then no place in the log
          // to check.
          if (record.start == kUnplaced) continue;
          // Guards the substr below, which throws for an offset beyond the end of the log.
          ASSERT_LT(record.start, log.size());
          const std::string_view lines = record.lines;
          // Cut at the first line feed, so a header line that holds one itself is compared only up
          // to it.
          const std::string_view header = lines.substr(0, lines.find('\n'));
          EXPECT_EQ(std::string_view(log).substr(record.start, header.size()), header);
          // A header starts the log or follows a line end. The lone "\r" among the line ends of
          // the CR LF logs is why that byte is accepted too. Testing for 0 first keeps start - 1
          // from wrapping round.
          EXPECT_TRUE(record.start == 0 || log[record.start - 1] == '\n' ||
                      log[record.start - 1] == '\r')
              << record.start;
        }
      }
    }
  }
}

TEST(ReadCallerLogTest, SpeedTokensAreFoundAnywhereInTheDetailLine) {
  struct SpeedCase {
    std::string_view detail;
    std::array<std::int32_t, kSpeedCount> speeds;  // LOCAL 300 1200 2400 4800 9600 14400 16800
  };
  // A speed is found as a piece of text and not as a word: "12400" holds "2400" and "x3000y" holds
  // "300". Each speed counts once a line at most, so "1300 and 1200 and 1200" gives one 300 and
  // one 1200. "38400" holds none of the tokens, and lower-case "local" is not LOCAL.
  const SpeedCase cases[] = {
      {"300", {0, 1, 0, 0, 0, 0, 0, 0}},
      {"1200", {0, 0, 1, 0, 0, 0, 0, 0}},
      {"x3000y", {0, 1, 0, 0, 0, 0, 0, 0}},
      {"12400", {0, 0, 0, 1, 0, 0, 0, 0}},
      {"14400", {0, 0, 0, 0, 0, 0, 1, 0}},
      {"16800", {0, 0, 0, 0, 0, 0, 0, 1}},
      {"at 9:00 4800", {0, 0, 0, 0, 1, 0, 0, 0}},
      {"ends in 9600", {0, 0, 0, 0, 0, 1, 0, 0}},
      {"28800 33600 57600 38400 19200", {0, 0, 0, 0, 0, 0, 0, 0}},
      {"LOCAL/2400", {1, 0, 0, 1, 0, 0, 0, 0}},
      {"local LOCA 00 0 30 0", {0, 0, 0, 0, 0, 0, 0, 0}},
      {"1300 and 1200 and 1200", {0, 1, 1, 0, 0, 0, 0, 0}},
      {"00", {0, 0, 0, 0, 0, 0, 0, 0}},
      {"", {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(c.detail);
    // The detail is the second line of the record, and the empty third line keeps error correction
    // and ANSI out of it.
    const std::string log = "CALLER # 1\r\n" + std::string(c.detail) + "\r\n\r\n";
    const CallTally tally = TallyOf(log, SettingsFor(""));
    for (int speed = 0; speed < kSpeedCount; ++speed) {
      EXPECT_EQ(tally.SpeedCount[speed], c.speeds[speed]) << "speed entry " << speed;
    }
  }
}

// Signed overflow is undefined in C++, so the counters have to be added in a way that wraps. Each
// one starts at kMax here and the single call of the log takes it to kMin.
TEST(ReadCallerLogTest, CountersWrapPastTheLargestValue) {
  std::string log =
      "CALLER # 9\r\nA at 10:00 on 03-15-94 Node 1 14400\r\nError Correction\r\nANSI\r\n";
  for (std::string_view node : {std::string_view(), std::string_view("1")}) {
    SCOPED_TRACE(node.empty() ? "all nodes" : "one node");
    CallTally tally;
    ResetTally(tally);
    tally.HourCount[10] = kMax;
    tally.SpeedCount[k14400] = kMax;
    tally.EcCount = kMax;
    tally.AnsiCount = kMax;
    tally.LastCaller = kMax;
    // A new reader for each node, since the pass reads the log to its end.
    MemoryText text(log);
    ReadCallerLog(text.reader, SettingsFor(node), tally);
    EXPECT_EQ(tally.HourCount[10], kMin);
    EXPECT_EQ(tally.SpeedCount[k14400], kMin);
    EXPECT_EQ(tally.EcCount, kMin);
    EXPECT_EQ(tally.AnsiCount, kMin);
    // For all nodes the header's 9 replaces the old value. For one node the field counts calls, so
    // it wraps like the other counters.
    EXPECT_EQ(tally.LastCaller, node.empty() ? 9 : kMin);
  }
}

TEST(ReadCallerLogTest, ExtremeCallerNumbersAreKeptWhole) {
  // The second number is hexadecimal, marked by "$": its top bit alone is set, which as a signed
  // 32-bit value is kMin. The first is one above kMin. The two empty lines after each header stand
  // for the detail and the third line.
  const std::string log = "CALLER # -2147483647\r\n\r\n\r\nCALLER # $80000000\r\n\r\n\r\n";
  const CallTally tally = TallyOf(log, SettingsFor(""));
  EXPECT_EQ(tally.FirstCaller, -2147483647);
  EXPECT_EQ(tally.LastCaller, kMin);
}

TEST(ReadCallerLogTest, OnlyTheFirst255CharactersOfALineAreSeen) {
  // A header mark beyond the 255th character is never seen, nor a speed token.
  std::string log = std::string(250, 'x') + " CALLER # 1\r\nCALLER # 2\r\nA at 10:00 on 03-15-94" +
                    std::string(240, ' ') + "9600\r\n\r\n";
  const CallTally tally = TallyOf(log, SettingsFor(""));
  // Had the mark in the first line been seen, a record with caller 0 would have come first, as its
  // mark does not start the line.
  EXPECT_EQ(tally.FirstCaller, 2);
  EXPECT_EQ(tally.HourCount[10], 1);
  // The detail text takes 22 characters and the spaces 240, so "9600" begins at character 263, out
  // of sight, while the hour at the front is still counted.
  EXPECT_EQ(tally.SpeedCount[k9600], 0);
}

}  // namespace
