// The text search of the caller-log pass on typical and worst-case lines.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "util/text_ops.h"

namespace {

constexpr std::string_view kDetailLine =
    "JOHN SMITH from SPRINGFIELD, IL at 19:42 on 03-15-94 14400 Baud Node 2";
constexpr std::string_view kStatisticsLine = "Time On: 23 min   Files Up: 0   Down: 4";

// A 255-character line made of `unit` over and over.
std::string FullLine(std::string_view unit) {
  std::string line;
  while (line.size() < 255) line.append(unit);
  line.resize(255);
  return line;
}

void SearchLine(benchmark::State& state, std::string_view pattern, std::string_view line) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(pattern.data());
    benchmark::DoNotOptimize(line.data());
    benchmark::DoNotOptimize(FindText(pattern, line));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

void BM_FindHeaderMarkInOrdinaryLine(benchmark::State& state) {
  SearchLine(state, "CALLER #", kStatisticsLine);
}
BENCHMARK(BM_FindHeaderMarkInOrdinaryLine);

void BM_FindTimeInDetailLine(benchmark::State& state) { SearchLine(state, " at ", kDetailLine); }
BENCHMARK(BM_FindTimeInDetailLine);

void BM_FindErrorCorrectionInAnsiLine(benchmark::State& state) {
  SearchLine(state, "Error Correction", "ANSI Graphics");
}
BENCHMARK(BM_FindErrorCorrectionInAnsiLine);

// Every character is the pattern's first: each one starts a comparison.
void BM_FindHeaderMarkWorstCase(benchmark::State& state) {
  static const std::string line = FullLine("C");
  SearchLine(state, "CALLER #", line);
}
BENCHMARK(BM_FindHeaderMarkWorstCase);

// Near misses all along the line: "CALLER " without the "#".
void BM_FindHeaderMarkNearMisses(benchmark::State& state) {
  static const std::string line = FullLine("CALLER ");
  SearchLine(state, "CALLER #", line);
}
BENCHMARK(BM_FindHeaderMarkNearMisses);

void BM_FindTimeWorstCase(benchmark::State& state) {
  static const std::string line = FullLine(" a");
  SearchLine(state, " at ", line);
}
BENCHMARK(BM_FindTimeWorstCase);

}  // namespace
