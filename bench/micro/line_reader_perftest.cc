// The line reader over texts held in memory and over a file through the read buffer.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "calllog/scan/header_search.h"
#include "platform/line_reader.h"
#include "sample_logs.h"

namespace {

// Reads every line of `text` in place; bytes per second is the figure to watch.
void ReadAllLines(benchmark::State& state, const std::string& text) {
  std::size_t lines = 0;
  for (auto _ : state) {
    TextInMemory memory(text);
    TextReader& reader = memory.reader;
    while (!AtEndOfText(reader)) {
      std::string_view line = ReadLineView(reader);
      benchmark::DoNotOptimize(line.data());
      ++lines;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["lines"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

void BM_ReadLinesTypical(benchmark::State& state) {
  static const std::string text = MakeTypicalLog(4 << 20);
  ReadAllLines(state, text);
}
BENCHMARK(BM_ReadLinesTypical);

// Empty lines: the cost of one line with nothing in it.
void BM_ReadLinesEmpty(benchmark::State& state) {
  static const std::string text = MakeRepeatedLines("", 0, 1 << 20);
  ReadAllLines(state, text);
}
BENCHMARK(BM_ReadLinesEmpty);

// Lines far longer than 255 characters: all but the first 255 are skipped.
void BM_ReadLinesLong(benchmark::State& state) {
  static const std::string text = MakeRepeatedLines("long line ", 16384, 256);
  ReadAllLines(state, text);
}
BENCHMARK(BM_ReadLinesLong);

// Line feeds without carriage returns: one line of 4 MB.
void BM_ReadLinesLineFeedOnly(benchmark::State& state) {
  static const std::string text = [] {
    std::string lines;
    while (lines.size() < (4u << 20)) lines.append("JOHN SMITH from SPRINGFIELD, IL\n");
    return lines;
  }();
  ReadAllLines(state, text);
}
BENCHMARK(BM_ReadLinesLineFeedOnly);

// A file read through a buffer of the given size: the straddling lines at
// every buffer end are copied, and every fill is one read call.
void BM_ReadFileBuffered(benchmark::State& state) {
  static const std::string text = MakeTypicalLog(16 << 20);
  // The file is removed at once; the open descriptor keeps it readable.
  static const int source = [] {
    char name[] = "/tmp/callbar_line_reader_XXXXXX";
    int descriptor = mkstemp(name);
    if (descriptor < 0) return -1;
    unlink(name);
    if (write(descriptor, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      close(descriptor);
      return -1;
    }
    return descriptor;
  }();
  std::string buffer(static_cast<std::size_t>(state.range(0)) + kReadBehind + kReadAhead, '\0');
  for (auto _ : state) {
    if (source < 0 || lseek(source, 0, SEEK_SET) != 0) {
      state.SkipWithError("no test file");
      break;
    }
    FileHandle file;
    file.descriptor = source;
    TextReader reader;
    AttachTextFile(reader, file, "test file", buffer.data(), buffer.size());
    static HeaderIndex index;
    StartHeaderSearch(reader, index);
    while (!AtEndOfText(reader)) benchmark::DoNotOptimize(ReadLineView(reader).data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadFileBuffered)->RangeMultiplier(4)->Range(4 << 10, 64 << 10);

}  // namespace
