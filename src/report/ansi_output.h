// The report in the colours of the colour file, for the board to show its ANSI
// callers.
#pragma once

#include <string_view>

#include "report/canvas.h"
#include "report/output_text.h"
#include "report/statistics_block.h"
#include "settings/run_settings.h"

/// What each colour entry colours, entry 1 first.
enum ReportPart { kFramePart, kTitlePart, kBarsPart, kScalePart, kHoursPart, kTotalsPart };

/// True for an ANSI colour escape: ESC, "[", digits and ";" with a digit among them, "m".
bool IsColourEscape(std::string_view text);

/// The report file's bytes (ComposeReport) with the colours of the colour file put
/// in: each part in its entry's colour, an entry that is no colour escape leaving
/// its part uncoloured, every line ended by a colour reset before its CR LF. With
/// the ANSI flag "N", the report file's bytes alone.
void ComposeAnsi(const RunSettings& settings, const Canvas& canvas, const StatisticsBlock& block,
                 OutputText& out);
