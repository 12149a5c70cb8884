// The outputs beside the report file that the command line asks for: JSON, HTML
// and the coloured report.
#pragma once

#include "calllog/calendar_tally.h"
#include "calllog/report_facts.h"
#include "report/canvas.h"
#include "report/statistics_block.h"
#include "run/command_line.h"
#include "settings/run_settings.h"
#include "util/calendar.h"

/// Ends the run with access denied before anything is written when an output's
/// path names a file the run uses (a file it read, the error log, the program),
/// the report file `report_path` ("" standard output, null none) or another
/// output; standard output serves one of them, "-" or any path that leads to the
/// file it is (/dev/stdout, the file it was sent to).
void CheckOutputPaths(const CommandLine& line, const char* report_path);

/// True when the command line asks for an output beside the report file.
bool AsksForOutputs(const CommandLine& line);

/// True when it asks for an output that shows the calendar tally: JSON or HTML.
bool ShowsCalendar(const CommandLine& line);

/// Writes each output asked for, in the order JSON, HTML, ANSI, after the report
/// file; a file is replaced as the report file is, "-" goes to standard output.
/// `window` is the window of dates the calls were counted in, `today` the day of
/// the run; `canvas` and `block` are the report's, drawn and formatted; `calendar`
/// is read only when ShowsCalendar.
void WriteOutputs(const CommandLine& line, const DateWindow& window, CivilDay today,
                  const RunSettings& settings, const ReportFacts& facts,
                  const CalendarTally& calendar, const Canvas& canvas,
                  const StatisticsBlock& block);
