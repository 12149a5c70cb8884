// The whole caller-log pass over a log held in memory: line reading, the header
// search and the counting together, without the file system.
#include <benchmark/benchmark.h>

#include <string>

#include "calllog/call_tally.h"
#include "calllog/read_caller_log.h"
#include "platform/line_reader.h"
#include "sample_logs.h"
#include "settings/run_settings.h"

namespace {

void TallyText(benchmark::State& state, const std::string& text, std::string_view node) {
  static RunSettings settings;
  StoreText(settings.NodeText, node);
  settings.AllNodes = node == "0";
  static CallTally tally;
  for (auto _ : state) {
    ResetTally(tally);
    TextInMemory memory(text);
    ReadCallerLog(memory.reader, settings, tally);
    benchmark::DoNotOptimize(tally.HourCount[0]);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_TallyTypicalLogAllNodes(benchmark::State& state) {
  static const std::string text = MakeTypicalLog(8 << 20);
  TallyText(state, text, "0");
}
BENCHMARK(BM_TallyTypicalLogAllNodes);

void BM_TallyTypicalLogOneNode(benchmark::State& state) {
  static const std::string text = MakeTypicalLog(8 << 20);
  TallyText(state, text, "2");
}
BENCHMARK(BM_TallyTypicalLogOneNode);

// Lines of 255 '#': every byte is a candidate for the header mark.
void BM_TallyLinesOfHashMarks(benchmark::State& state) {
  static const std::string text = MakeRepeatedLines("#", 255, 16384);
  TallyText(state, text, "0");
}
BENCHMARK(BM_TallyLinesOfHashMarks);

// Nothing but headers: every line opens a record and refreshes the progress line.
void BM_TallyHeadersOnly(benchmark::State& state) {
  static const std::string text = MakeRepeatedLines("CALLER # 1", 10, 1 << 18);
  TallyText(state, text, "0");
}
BENCHMARK(BM_TallyHeadersOnly);

}  // namespace
