// The four lines of totals below the graph.
#pragma once

#include "calllog/report_facts.h"
#include "util/short_text.h"

struct StatisticsBlock {
  ShortText Line[4];
};

/// The four lines, without their line ends.
void FormatStatisticsBlock(const ReportFacts& facts, StatisticsBlock& block);
