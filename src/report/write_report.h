// The report phase: the screen, then the report file.
#pragma once

#include <cstddef>

#include "report/canvas.h"
#include "report/statistics_block.h"
#include "settings/run_settings.h"

/// The report file's bytes: byte 2, then the 18 canvas rows and the 4 lines of
/// totals, every line ended by CR LF.
struct ReportBytes {
  char bytes[4096];
  std::size_t length = 0;
};

/// Composes the report file's bytes from a drawn canvas and the totals.
void ComposeReport(const Canvas& canvas, const StatisticsBlock& block, ReportBytes& report);

/// The longest report path: the report file is named by ReportPath's first 79 characters.
inline constexpr std::size_t kLongestReportPath = 79;

/// The report file's path, NUL-ended; "" when the report goes to standard output.
void CutReportPath(const RunSettings& settings, char (&path)[kLongestReportPath + 1]);

/// Clears the screen, shows the report of the drawn canvas and the totals and
/// writes the report file to `path`: standard output when it is "", no file when
/// it is null.
void WriteReport(const Canvas& canvas, const StatisticsBlock& block, const char* path);
