// The caller-log pass.
#pragma once

#include "calllog/calendar_tally.h"
#include "calllog/call_tally.h"
#include "calllog/call_window.h"
#include "calllog/kept_record.h"
#include "platform/line_reader.h"
#include "settings/run_settings.h"

/// Reads the caller log to its end into `tally`, for all nodes or for the node
/// of NodeText, and only the calls inside `window` (CallInWindow), keeping the
/// progress line on the screen; then closes the log (when it is a file). The
/// progress line is left open, for the next log of the run: a line end ends it.
/// With a `calendar`, made ready by StartCalendarTally, it is counted too; with
/// a `keeper`, every record read, counted or not, is handed to it as well.
void ReadCallerLog(TextReader& log, const RunSettings& settings, CallTally& tally,
                   const CallWindow& window = kEveryCall, CalendarTally* calendar = nullptr,
                   RecordKeeper* keeper = nullptr);
