// Reading, building and writing the payload of a large generated XER export.
//
// BM_ReadAndBuild: read_xer_tables + build_schedule; bytes_per_second is XER bytes per second.
// BM_Build: build_schedule alone from an XerFile already read.
// BM_WritePayload / BM_ReadPayload: write_schedule_json / schedule_from_json of the built schedule;
// bytes_per_second is payload bytes per second.
// BM_ReadBuildWrite: the whole import road, XER bytes to payload text.
// Counters: file_MB (XER size), payload_MB, peak_rss_MB (the process's peak resident memory during the
// benchmark, input included) and extra_MB (that peak less the resident memory before it).
#include <benchmark/benchmark.h>

#include <string>

#include "norvo/builder/schedule_builder.hpp"
#include "norvo/model/schedule_json.hpp"
#include "norvo/test_support/memory_probe.hpp"
#include "norvo/test_support/xer_generator.hpp"
#include "norvo/xer/reader.hpp"

namespace {

constexpr double kMB = 1024.0 * 1024.0;

// About 50 MB: 133,000 activities and 266,000 relationships.
const std::string& xer_bytes() {
  static const std::string bytes = [] {
    norvo::bench::XerSize size;
    size.tasks = 133000;
    size.relationships = 266000;
    size.wbs_nodes = 1330;
    return norvo::bench::generate_xer(size);
  }();
  return bytes;
}

const norvo::XerFile& xer_file() {
  static const norvo::XerFile file = std::move(norvo::read_xer_tables(xer_bytes())).value();
  return file;
}

const norvo::Schedule& schedule() {
  static const norvo::Schedule s = norvo::build_schedule(xer_file(), "generated.xer");
  return s;
}

const std::string& payload() {
  static const std::string text = norvo::write_schedule_json(schedule());
  return text;
}

using norvo::bench::MemoryProbe;

// The peak memory since the probe was made.
void report(benchmark::State& state, const MemoryProbe& probe) {
  const long peak = norvo::bench::peak_rss_kb();
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
  if (auto extra = probe.extra_kb(peak)) state.counters["extra_MB"] = static_cast<double>(*extra) / 1024.0;
}

void sizes(benchmark::State& state, std::size_t processed) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(processed));
  state.counters["file_MB"] = static_cast<double>(xer_bytes().size()) / kMB;
  state.counters["payload_MB"] = static_cast<double>(payload().size()) / kMB;
}

void BM_ReadAndBuild(benchmark::State& state) {
  const std::string& bytes = xer_bytes();
  (void)payload();
  const MemoryProbe probe;
  for (auto _ : state) {
    auto file = norvo::read_xer_tables(bytes);
    if (!file.ok()) {
      state.SkipWithError(file.error().text().c_str());
      return;
    }
    norvo::Schedule s = norvo::build_schedule(*file, "generated.xer");
    benchmark::DoNotOptimize(s.activities.data());
  }
  report(state, probe);
  sizes(state, bytes.size());
}

void BM_Build(benchmark::State& state) {
  const norvo::XerFile& file = xer_file();
  (void)payload();
  const MemoryProbe probe;
  for (auto _ : state) {
    norvo::Schedule s = norvo::build_schedule(file, "generated.xer");
    benchmark::DoNotOptimize(s.activities.data());
  }
  report(state, probe);
  sizes(state, xer_bytes().size());
}

void BM_WritePayload(benchmark::State& state) {
  const norvo::Schedule& s = schedule();
  (void)payload();
  const MemoryProbe probe;
  for (auto _ : state) {
    std::string text = norvo::write_schedule_json(s);
    benchmark::DoNotOptimize(text.data());
  }
  report(state, probe);
  sizes(state, payload().size());
}

void BM_ReadPayload(benchmark::State& state) {
  const std::string& text = payload();
  const MemoryProbe probe;
  for (auto _ : state) {
    auto s = norvo::schedule_from_json(text);
    if (!s.ok()) {
      state.SkipWithError(s.error().text().c_str());
      return;
    }
    benchmark::DoNotOptimize(s->activities.data());
  }
  report(state, probe);
  sizes(state, text.size());
}

void BM_ReadBuildWrite(benchmark::State& state) {
  const std::string& bytes = xer_bytes();
  (void)payload();
  const MemoryProbe probe;
  for (auto _ : state) {
    auto file = norvo::read_xer_tables(bytes);
    if (!file.ok()) {
      state.SkipWithError(file.error().text().c_str());
      return;
    }
    std::string text = norvo::write_schedule_json(norvo::build_schedule(*file, "generated.xer"));
    benchmark::DoNotOptimize(text.data());
  }
  report(state, probe);
  sizes(state, bytes.size());
}

}  // namespace

BENCHMARK(BM_ReadAndBuild)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WritePayload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadPayload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadBuildWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
