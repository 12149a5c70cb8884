// The caller-log pass.
#pragma once

#include "calllog/call_tally.h"
#include "settings/run_settings.h"
#include "util/line_reader.h"

/// Reads the caller log to its end into `tally`, for all nodes or for the node
/// of NodeText, keeping the progress line on the screen; then closes the log
/// (when it is a file) and ends the progress line.
void ReadCallerLog(TextReader& log, const RunSettings& settings, CallTally& tally);
