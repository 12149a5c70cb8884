// The counts as one self-contained HTML page for the board's web site: inline CSS
// and an inline SVG graph, nothing fetched, no script.
#pragma once

#include "calllog/calendar_tally.h"
#include "calllog/report_facts.h"
#include "report/output_text.h"
#include "report/run_facts.h"
#include "settings/run_settings.h"

/// The page in UTF-8, every text of the settings and the log escaped, lines ended by LF.
void ComposeHtml(const RunSettings& settings, const ReportFacts& facts,
                 const CalendarTally& calendar, const RunFacts& run, OutputText& out);
