// The four lines of totals below the graph.
#pragma once

#include <cstdint>

#include "calllog/call_tally.h"
#include "util/short_text.h"

struct StatisticsBlock {
  ShortText Line[4];
};

/// Number of Calls: all nodes the span of caller numbers, both ends counted; one
/// node the calls counted. Wraps around in 32 bits, as the counters do.
std::int32_t CallsShown(const CallTally& tally, bool all_nodes);

/// Days in report: the day numbers' span, both ends counted.
double DaysShown(const CallTally& tally);

/// The four lines, without their line ends.
void FormatStatisticsBlock(const CallTally& tally, bool all_nodes, StatisticsBlock& block);
