// Reading, mapping and building a large generated P6 XML export (the XER generator's project written
// as P6 XML, about 50 MB).
//
// BM_ReadObjects: p6xml_read_objects alone. BM_MapAndBuild: p6_objects_to_schedule of a set already
// read. BM_ReadMapBuild: the whole import road, bytes to schedule. bytes_per_second is XML bytes per
// second. Counters: file_MB; for the whole road, which runs first so that nothing freed earlier hides
// its memory, peak_extra_MB (the peak resident memory during the run less what was resident before
// it) and peak_per_file (that against the file size); vs_xer (the time of one
// XML import against the time of reading and building the same project from its XER, measured in
// this run).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/p6xml_writer.hpp"
#include "norvo/build/schedule_builder.hpp"
#include "norvo/connectors/p6_mapper.hpp"
#include "norvo/connectors/p6xml_import.hpp"
#include "norvo/connectors/p6xml_reader.hpp"
#include "norvo/test_support/memory_probe.hpp"
#include "norvo/test_support/xer_generator.hpp"
#include "norvo/xer/reader.hpp"

namespace {

using namespace norvo;
constexpr double kMB = 1024.0 * 1024.0;

const std::string& xer_bytes() {
  static const std::string bytes = [] {
    bench::XerSize size;
    size.tasks = 28000;
    size.relationships = 56000;
    size.wbs_nodes = 560;
    return bench::generate_xer(size);
  }();
  return bytes;
}

const std::string& xml_bytes() {
  static const std::string bytes = [] {
    auto file = read_xer_tables(xer_bytes());
    return bench::p6xml_text(build_schedule(*file));
  }();
  return bytes;
}

double seconds_of_xer_import() {
  const auto start = std::chrono::steady_clock::now();
  auto file = read_xer_tables(xer_bytes());
  benchmark::DoNotOptimize(build_schedule(*file));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void report(benchmark::State& state, const bench::MemoryProbe* probe) {
  const double file_mb = static_cast<double>(xml_bytes().size()) / kMB;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml_bytes().size()));
  state.counters["file_MB"] = file_mb;
  if (probe == nullptr) return;
  if (const auto extra = probe->extra_kb(bench::peak_rss_kb())) {
    state.counters["peak_extra_MB"] = static_cast<double>(*extra) / 1024.0;
    state.counters["peak_per_file"] = static_cast<double>(*extra) / 1024.0 / file_mb;
  }
}

void BM_ReadMapBuild(benchmark::State& state) {
  const std::string& bytes = xml_bytes();
  const double xer_seconds = seconds_of_xer_import();
  const bench::MemoryProbe probe;
  double xml_seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto s = connectors::read_p6xml_schedule(bytes, "bench.xml");
    xml_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!s.ok()) state.SkipWithError(s.error().text().c_str());
    benchmark::DoNotOptimize(s);
  }
  report(state, &probe);
  if (state.iterations() > 0 && xer_seconds > 0)
    state.counters["vs_xer"] = xml_seconds / static_cast<double>(state.iterations()) / xer_seconds;
}
BENCHMARK(BM_ReadMapBuild)->Unit(benchmark::kMillisecond);

void BM_ReadObjects(benchmark::State& state) {
  const std::string& bytes = xml_bytes();
  for (auto _ : state) {
    auto set = connectors::p6xml_read_objects(bytes);
    if (!set.ok()) state.SkipWithError(set.error().text().c_str());
    benchmark::DoNotOptimize(set);
  }
  report(state, nullptr);
}
BENCHMARK(BM_ReadObjects)->Unit(benchmark::kMillisecond);

void BM_MapAndBuild(benchmark::State& state) {
  auto set = connectors::p6xml_read_objects(xml_bytes());
  for (auto _ : state) {
    auto s = connectors::p6_objects_to_schedule(*set, {"p6xml", "bench.xml", "P6 XML export"},
                                                connectors::PercentForm::Fractions);
    benchmark::DoNotOptimize(s);
  }
  report(state, nullptr);
}
BENCHMARK(BM_MapAndBuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
