// The report phase: the graph and the totals on the screen, then in the report file.
#include "report/write_report.h"

#include <cstring>
#include <string_view>

#include "platform/console.h"
#include "platform/replace_file.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

/// Adds bytes to the report; the buffer holds any report, whatever its counts.
void JoinBytes(ReportBytes& report, std::string_view bytes) {
  std::size_t room = sizeof(report.bytes) - report.length;
  std::size_t n = bytes.size() < room ? bytes.size() : room;
  std::memcpy(report.bytes + report.length, bytes.data(), n);
  report.length += n;
}

void JoinLine(ReportBytes& report, std::string_view line) {
  JoinBytes(report, line);
  JoinBytes(report, kLineEnd);
}

}  // namespace

void CutReportPath(const RunSettings& settings, char (&path)[kLongestReportPath + 1]) {
  const std::string_view name = FirstChars(TextView(settings.ReportPath), kLongestReportPath);
  std::memcpy(path, name.data(), name.size());
  path[name.size()] = '\0';
}

void ComposeReport(const Canvas& canvas, const StatisticsBlock& block, ReportBytes& report) {
  report.length = 0;
  JoinLine(report, "\x02");
  for (int row = 1; row <= kCanvasRows; ++row) JoinLine(report, TextView(canvas.Row[row]));
  for (const ShortText& line : block.Line) JoinLine(report, TextView(line));
}

void WriteReport(const Canvas& canvas, const StatisticsBlock& block, const char* path) {
  ConsoleClearScreen();
  ConsoleWrite("Processing Graph Now. . .\r\n");

  ReportBytes report;
  ComposeReport(canvas, block, report);

  // The screen gets the same 22 lines as the file, without the file's first line.
  const std::string_view file_bytes(report.bytes, report.length);
  ConsoleWrite(CharsFrom(file_bytes, 3));

  if (path == nullptr) return;
  if (*path == '\0') {
    WriteTextToStandardOutput(file_bytes);
    return;
  }
  ReplaceFileContents(path, file_bytes);
}
