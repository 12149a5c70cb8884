/*
 * Builds benchmark texts that depend on the arguments alone, with nothing random, so every run
 * measures the same bytes.
 */
#include "sample_logs.h"

#include <cstdio>

std::string MakeTypicalLog(std::size_t bytes) {
  static constexpr const char* kSpeeds[] = {"2400", "9600", "14400", "16800", "1200", "LOCAL"};
  std::string log;
  // The last record may overshoot `bytes`, but by less than 512, so no append reallocates.
  log.reserve(bytes + 512);
  for (int caller = 1000; log.size() < bytes; ++caller) {
    char record[512];
    // 7 and 24 share no factor, so all hours occur: caller 1000 gives 16, 1001 gives 23.
    int hour = (caller * 7) % 24;
    int length = std::snprintf(
        record, sizeof record,
        "CALLER # %d\r\n"
        "JOHN SMITH from SPRINGFIELD, IL at %02d:%02d on 03-%02d-94 %s Baud Node %d\r\n"
        "%s"
        "%s\r\n"
        "Time On: 23 min   Files Up: 0   Down: 4\r\n"
        "Messages Read: 17   Left: 1\r\n"
        "------------------------------------------------\r\n",
        caller, hour, caller % 60, 1 + caller % 28, kSpeeds[caller % 6], 1 + caller % 4,
        caller % 3 == 0 ? "" : "Error Correction\r\n",
        caller % 10 < 7 ? "ANSI Graphics" : "ASCII Text Only");
    log.append(record, static_cast<std::size_t>(length));
  }
  return log;
}

// An empty `unit` needs `width` 0, or the loop never ends.
std::string MakeRepeatedLines(std::string_view unit, std::size_t width, std::size_t count) {
  std::string line;
  while (line.size() < width) line.append(unit);
  // Cuts the surplus of the last copy: ten-character units reach 16390 for a width of 16384.
  line.resize(width);
  line.append("\r\n");
  std::string text;
  text.reserve(line.size() * count);
  for (std::size_t i = 0; i < count; ++i) text.append(line);
  return text;
}
