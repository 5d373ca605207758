// End-to-end import of a large generated XER export (hash, read, build, compress, insert) and
// the two ways of loading a dataset: from the store and from the dataset cache.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "bench/program_arenas_main.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/core/import.hpp"
#include "norvo/core/service.hpp"
#include "norvo/test_support/bench_folder.hpp"
#include "norvo/test_support/port_stand_ins.hpp"
#include "norvo/test_support/process_clock.hpp"
#include "norvo/test_support/xer_generator.hpp"

namespace {

using namespace norvo;

// About 50 MB of XER text.
const std::string& large_xer() {
  static const std::string bytes = [] {
    bench::XerSize size;
    size.tasks = 126000;
    size.relationships = 252000;
    size.wbs_nodes = 2000;
    return bench::generate_xer(size);
  }();
  return bytes;
}

using bench::BenchFolder;

std::shared_ptr<core::Service> open_service(const std::filesystem::path& dir) {
  auto s = core::service_open(dir, {});
  if (!s) throw std::runtime_error(s.error().text());
  s.value()->ports = core::stand_in::all_ports();
  return s.value();
}

void BM_ImportLargeXer(benchmark::State& state) {
  BenchFolder folder;
  auto service = open_service(folder.path);
  std::string bytes = large_xer();
  const size_t name_at = bytes.find("PLANT-EXP-2024") + 10;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A new file every time, so that none is a duplicate.
    std::string digits = std::to_string(1000 + round++ % 9000);
    bytes.replace(name_at, 4, digits);
    state.ResumeTiming();
    auto r = core::import_schedule_file(*service, bytes, "large.xer");
    if (!r || (*r)["duplicate"] != false) state.SkipWithError("import failed");
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_ImportLargeXer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The processor time a pure-Python XER reader takes over a real 3 MB export of this shape, measured on
// this machine class; an import should cost at most a twentieth of it.
constexpr double kProjectImportGoalCpuMs = 900.0 / 20.0;

// An export of a real project's shape and size: about 4,000 activities with every column P6 writes, 6,000
// links, six calendars, resource assignments, activity codes and user fields, about 3 MB in all. `cpu_ms` is
// the processor time of every thread per import, `cpu_vs_goal` that against the goal above (at most 1),
// `cpu_per_wall` how many processors it kept busy on average.
void BM_ImportProjectSizedXer(benchmark::State& state) {
  BenchFolder folder;
  auto service = open_service(folder.path);
  std::string bytes = bench::generate_xer(bench::project_export_size());
  const size_t name_at = bytes.find("PLANT-EXP-2024") + 10;
  int round = 0;
  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string digits = std::to_string(1000 + round++ % 9000);
    bytes.replace(name_at, 4, digits);
    state.ResumeTiming();
    const double cpu_before = bench::process_cpu_ms();
    const auto wall_before = std::chrono::steady_clock::now();
    auto r = core::import_schedule_file(*service, bytes, "project.xer");
    wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_before).count();
    cpu += bench::process_cpu_ms() - cpu_before;
    if (!r || (*r)["duplicate"] != false) state.SkipWithError("import failed");
    benchmark::DoNotOptimize(r);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["cpu_ms"] = cpu / n;
  state.counters["cpu_vs_goal"] = cpu / n / kProjectImportGoalCpuMs;
  state.counters["cpu_per_wall"] = wall > 0 ? cpu / wall : 0;
}
BENCHMARK(BM_ImportProjectSizedXer)->Unit(benchmark::kMillisecond)->UseRealTime();

struct LoadedStore {
  BenchFolder folder;
  std::shared_ptr<core::Service> service;
  int64_t dataset_id = 0;
  LoadedStore() {
    service = open_service(folder.path);
    auto r = core::import_schedule_file(*service, large_xer(), "large.xer");
    if (!r) throw std::runtime_error(r.error().text());
    dataset_id = (*r)["datasetId"];
  }
};

LoadedStore& loaded_store() {
  static LoadedStore store;
  return store;
}

void BM_LoadDatasetFromStore(benchmark::State& state) {
  LoadedStore& s = loaded_store();
  for (auto _ : state) {
    core::remove_cached_dataset(*s.service, s.dataset_id);
    auto schedule = core::load_dataset(*s.service, s.dataset_id);
    if (!schedule) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(schedule);
  }
}
BENCHMARK(BM_LoadDatasetFromStore)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadDatasetCacheHit(benchmark::State& state) {
  LoadedStore& s = loaded_store();
  if (!core::load_dataset(*s.service, s.dataset_id)) state.SkipWithError("load failed");
  for (auto _ : state) {
    auto schedule = core::load_dataset(*s.service, s.dataset_id);
    benchmark::DoNotOptimize(schedule);
  }
}
BENCHMARK(BM_LoadDatasetCacheHit);

}  // namespace

int main(int argc, char** argv) { return norvo::bench::run_with_program_arenas(argc, argv); }
