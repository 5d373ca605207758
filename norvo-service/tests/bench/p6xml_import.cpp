// Reading, mapping and building a generated P6 XML export (the XER generator's project written as P6
// XML: 4,000 activities, about 7 MB, and 28,000, about 50 MB).
//
// BM_ReadObjects: p6xml_read_objects alone; cpu_vs_expat is its processor time against one pass of
// the XML core over the same text on one thread with every element below the root skipped (expat
// with the core's handlers and nothing built: the floor of any reading), each iteration timing one. BM_MapAndBuild:
// p6_objects_to_schedule of a set already read; for both, cpu_ms is the processor time of every thread per run.
// BM_ReadMapBuild: the whole import road, bytes to schedule, at both sizes. bytes_per_second is XML bytes per second.
// Counters: file_MB; for the whole road, which runs first so that nothing freed earlier hides its memory, peak_extra_MB
// (the peak resident memory during the run less what was resident before it) and peak_per_file (that against the file
// size); vs_xer and cpu_vs_xer (the elapsed time, and the processor time of every thread, of one XML import against
// reading and building the same project from its XER, each iteration timing one of each).
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

#include "bench/p6xml_writer.hpp"
#include "bench/program_arenas_main.hpp"
#include "norvo/builder/schedule_builder.hpp"
#include "norvo/connectors/p6_mapper.hpp"
#include "norvo/connectors/p6xml_import.hpp"
#include "norvo/connectors/p6xml_reader.hpp"
#include "norvo/test_support/memory_probe.hpp"
#include "norvo/test_support/process_clock.hpp"
#include "norvo/test_support/xer_generator.hpp"
#include "norvo/xer/reader.hpp"
#include "norvo/xml/xml.hpp"

namespace {

using namespace norvo;
constexpr double kMB = 1024.0 * 1024.0;
constexpr int64_t kLarge = 28000;

struct Export {
  std::string xer;
  std::string xml;
};

const Export& export_of(int64_t tasks) {
  static std::map<int64_t, Export> made;
  auto it = made.find(tasks);
  if (it == made.end()) {
    bench::XerSize size;
    size.tasks = static_cast<std::size_t>(tasks);
    size.relationships = static_cast<std::size_t>(2 * tasks);
    size.wbs_nodes = static_cast<std::size_t>(tasks / 50);
    Export e;
    e.xer = bench::generate_xer(size);
    auto file = read_xer_tables(e.xer);
    e.xml = bench::p6xml_text(build_schedule(*file));
    it = made.emplace(tasks, std::move(e)).first;
  }
  return it->second;
}

// The elapsed and the processor seconds of every thread of the process.
struct Clocks {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  double cpu = bench::process_cpu_seconds();
  std::pair<double, double> since() const {
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(),
            bench::process_cpu_seconds() - cpu};
  }
};

void report(benchmark::State& state, const std::string& xml, const bench::MemoryProbe* probe) {
  const double file_mb = static_cast<double>(xml.size()) / kMB;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
  state.counters["file_MB"] = file_mb;
  if (probe == nullptr) return;
  if (const auto extra = probe->extra_kb(bench::peak_rss_kb())) {
    state.counters["peak_extra_MB"] = static_cast<double>(*extra) / 1024.0;
    state.counters["peak_per_file"] = static_cast<double>(*extra) / 1024.0 / file_mb;
  }
}

void BM_ReadMapBuild(benchmark::State& state) {
  const Export& e = export_of(state.range(0));
  const bench::MemoryProbe probe;
  double xml_wall = 0.0, xml_cpu = 0.0, xer_wall = 0.0, xer_cpu = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      const Clocks xer;
      auto file = read_xer_tables(e.xer);
      benchmark::DoNotOptimize(build_schedule(*file));
      const auto [wall, cpu] = xer.since();
      xer_wall += wall;
      xer_cpu += cpu;
    }
    state.ResumeTiming();
    const Clocks xml;
    auto s = connectors::read_p6xml_schedule(e.xml, "bench.xml");
    if (!s.ok()) state.SkipWithError(s.error().text().c_str());
    benchmark::DoNotOptimize(s);
    const auto [wall, cpu] = xml.since();
    xml_wall += wall;
    xml_cpu += cpu;
  }
  report(state, e.xml, state.range(0) == kLarge ? &probe : nullptr);
  if (xer_wall > 0) state.counters["vs_xer"] = xml_wall / xer_wall;
  if (xer_cpu > 0) state.counters["cpu_vs_xer"] = xml_cpu / xer_cpu;
}
BENCHMARK(BM_ReadMapBuild)->Arg(kLarge)->Arg(4000)->Unit(benchmark::kMillisecond);

// Walks the root and skips everything in it.
class SkipWalker final : public xml::Walker {
 public:
  Result<xml::Take> open(const xml::ElementHead&, std::size_t depth) override {
    return depth == 1 ? xml::Take::Walk : xml::Take::Skip;
  }
  Status element(xml::Element&&, std::size_t) override { return ok_status(); }
  Status close(const xml::ElementHead&, std::size_t, xml::ByteRange, bool) override { return ok_status(); }
};

void BM_ReadObjects(benchmark::State& state) {
  const std::string& bytes = export_of(kLarge).xml;
  double read_cpu = 0.0, expat_cpu = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      const Clocks expat;
      SkipWalker walker;
      if (!xml::walk_document(bytes, walker).ok()) state.SkipWithError("the XML core does not read the export");
      expat_cpu += expat.since().second;
    }
    state.ResumeTiming();
    const Clocks clocks;
    {
      auto set = connectors::p6xml_read_objects(bytes);
      if (!set.ok()) state.SkipWithError(set.error().text().c_str());
      benchmark::DoNotOptimize(set);
    }
    read_cpu += clocks.since().second;
  }
  report(state, bytes, nullptr);
  state.counters["cpu_ms"] = read_cpu * 1e3 / static_cast<double>(state.iterations());
  if (expat_cpu > 0) state.counters["cpu_vs_expat"] = read_cpu / expat_cpu;
}
BENCHMARK(BM_ReadObjects)->Unit(benchmark::kMillisecond);

void BM_MapAndBuild(benchmark::State& state) {
  const std::string& bytes = export_of(kLarge).xml;
  auto set = connectors::p6xml_read_objects(bytes);
  const Clocks clocks;
  for (auto _ : state) {
    auto s = connectors::p6_objects_to_schedule(*set, {"p6xml", "bench.xml", "P6 XML export"},
                                                connectors::PercentForm::Fractions);
    benchmark::DoNotOptimize(s);
  }
  report(state, bytes, nullptr);
  state.counters["cpu_ms"] = clocks.since().second * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MapAndBuild)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return norvo::bench::run_with_program_arenas(argc, argv); }
