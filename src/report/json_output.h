// The counts as one JSON object, for scripts and status pages.
#pragma once

#include "calllog/calendar_tally.h"
#include "calllog/report_facts.h"
#include "report/output_text.h"
#include "report/run_facts.h"
#include "settings/run_settings.h"

/// The version of the JSON object's layout, its "format" field.
inline constexpr int kJsonFormat = 1;

/// The object in UTF-8 with a line end (LF) after it. Texts of the settings and
/// the log are turned from code page 437, the log paths taken as the host's
/// UTF-8 names (a byte that is none becomes U+FFFD).
void ComposeJson(const RunSettings& settings, const ReportFacts& facts,
                 const CalendarTally& calendar, const RunFacts& run, OutputText& out);
