// The planners on a generated project of 4,000 activities and 6,000 links with 60 resources and three
// assignments per activity. Every case reports its time as a ratio to one bare re-dating pass of the
// same prepared network, measured in the same run; compression also reports the mean cost of one of
// its candidate evaluations against that pass, and levelling that moves nothing its cost against the
// resource loading, of the planners alone and through the command entry.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "bench/program_arenas_main.hpp"
#include "generated_project.hpp"
#include "norvo/commands/service_call.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/core/service.hpp"
#include "norvo/cpm/options.hpp"
#include "norvo/cpm/pass.hpp"
#include "norvo/model/extract.hpp"
#include "norvo/planning/compression_network.hpp"
#include "norvo/planning/compression_run.hpp"
#include "norvo/planning/productivity_run.hpp"
#include "norvo/planning/recovery_run.hpp"
#include "norvo/planning/resources_loading.hpp"
#include "norvo/test_support/bench_folder.hpp"
#include "norvo/test_support/generate.hpp"
#include "norvo/test_support/port_stand_ins.hpp"

namespace {

using namespace norvo;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

struct Fixture {
  wire::PreparedRun run;
  double pass_ms = 0.0;  // the best of five bare re-dating passes of the prepared network
};

const Fixture& fixture() {
  static const Fixture made = [] {
    cpm::test::GenerateSpec spec;
    spec.activities = 4000;
    spec.links = 6000;
    Schedule s = cpm::test::generate_schedule(2025, spec);
    std::mt19937_64 rng(7);
    for (int64_t r = 1; r <= 60; ++r) {
      Resource res;
      res.id = 5000 + r;
      res.short_name = "R" + std::to_string(r);
      res.name = "Resource " + res.short_name;
      res.kind = r % 3 == 0 ? "RT_Equip" : "RT_Labor";
      s.resources.push_back(res);
      ResourceRate rate;
      rate.resource_id = res.id;
      rate.max_units_per_hr = 1.0 + static_cast<double>(r % 4);
      s.resource_rates.push_back(rate);
    }
    int64_t next = 1;
    for (const Activity& a : s.activities)
      for (int k = 0; k < 3; ++k) {
        ResourceAssignment as;
        as.id = next++;
        as.activity_id = a.id;
        as.project_id = 1;
        as.resource_id = 5001 + static_cast<int64_t>(rng() % 60);
        as.remaining_units = as.budgeted_units = a.remaining_duration_hrs * (0.5 + static_cast<double>(rng() % 3));
        as.remaining_cost = as.budgeted_cost = as.remaining_units * 80.0;
        s.assignments.push_back(as);
      }
    Fixture f;
    f.run = bench::scheduled_run(extract_project_schedule(s, 1), 1);
    f.pass_ms = bench::time_bare_pass(f.run.engine_schedule, 1, 5).best_s * 1000.0;
    return f;
  }();
  return made;
}

template <typename Body>
double timed(benchmark::State& state, Body&& body) {
  const Fixture& f = fixture();
  double total = 0.0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    body();
    total += ms_since(t0);
  }
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["pass_ms"] = f.pass_ms;
  state.counters["x_pass"] = mean / f.pass_ms;
  return mean;
}

void BM_Compression(benchmark::State& state) {
  const Fixture& f = fixture();
  wire::CompressionConfig config;
  config.days_to_save = static_cast<double>(state.range(0));
  config.crash_cost_per_day = 100;
  wire::CompressionResult last;
  timed(state, [&] {
    auto r = planning::run_compression(f.run, 1, config, "base");
    if (!r)
      state.SkipWithError(r.error().text().c_str());
    else
      last = std::move(*r);
  });
  state.counters["evaluations"] = static_cast<double>(last.evaluations);
  state.counters["steps"] = static_cast<double>(last.steps.size());
  state.counters["ms_per_evaluation"] = last.elapsed_ms / static_cast<double>(std::max<uint64_t>(last.evaluations, 1));
}
BENCHMARK(BM_Compression)->Arg(5)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(1);

// One crash candidate evaluated as the compression evaluates it: the network re-dated with one changed
// duration and put back. At most 1.5 times a bare pass.
void BM_CompressionCandidate(benchmark::State& state) {
  const Fixture& f = fixture();
  const auto options = cpm::cpm_options_for_project(f.run.engine_schedule, 1);
  planning::CompressionNetwork network(cpm::prepare_network(f.run.engine_schedule, 1, *options));
  uint32_t position = 0;
  for (const auto& row : f.run.base_result.activities)
    if (row.on_longest_path) {
      position = *network.net().position_of(row.activity_id);
      break;
    }
  const double hours = cpm::minutes_to_hours(network.durations()[position]) * 0.75;
  timed(state, [&] { benchmark::DoNotOptimize(network.crash_finish(position, hours)); });
}
BENCHMARK(BM_CompressionCandidate)->Unit(benchmark::kMillisecond);

void BM_Recovery(benchmark::State& state) {
  const Fixture& f = fixture();
  wire::RecoveryConfig config;
  config.target = cpm::minutes_to_datetime(cpm::datetime_to_minutes(*f.run.base_result.project_finish) - 10 * 1440);
  config.productivity_gain_pct = 10;
  config.compression.max_steps = 40;
  size_t strategies = 0;
  timed(state, [&] {
    auto r = planning::run_recovery(f.run, 1, config, "base");
    if (!r)
      state.SkipWithError(r.error().text().c_str());
    else
      strategies = r->strategies.size();
  });
  state.counters["strategies"] = static_cast<double>(strategies);
}
BENCHMARK(BM_Recovery)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ResourceLoading(benchmark::State& state) {
  const Fixture& f = fixture();
  timed(state, [&] { benchmark::DoNotOptimize(planning::run_resource_loading(f.run, 1, wire::LevelConfig{})); });
}
BENCHMARK(BM_ResourceLoading)->Unit(benchmark::kMillisecond);

void BM_LevellingTightLimits(benchmark::State& state) {
  const Fixture& f = fixture();
  wire::LevelConfig config;
  for (int r = 1; r <= 60; ++r) config.limits[std::to_string(5000 + r)] = 40.0;
  config.max_iterations = static_cast<uint64_t>(state.range(0));
  wire::LevellingResult last;
  const double mean = timed(state, [&] {
    auto r = planning::run_levelling(f.run, 1, config, "base");
    if (!r)
      state.SkipWithError(r.error().text().c_str());
    else
      last = std::move(*r);
  });
  state.counters["passes"] = static_cast<double>(last.iterations);
  state.counters["moves"] = static_cast<double>(last.delays.size());
  state.counters["x_pass_per_pass"] = mean / static_cast<double>(std::max<uint64_t>(last.iterations, 1)) / f.pass_ms;
  // What one more pass costs: the same call stopped after one pass is the fixed part (the copy, the first
  // demand grid, the final scenario run and both loading summaries).
  if (last.iterations > 1) {
    config.max_iterations = 1;
    const auto t0 = Clock::now();
    auto one = planning::run_levelling(f.run, 1, config, "base");
    const double fixed_ms = ms_since(t0);
    if (one)
      state.counters["x_pass_per_extra_pass"] =
          (mean - fixed_ms) / static_cast<double>(last.iterations - 1) / f.pass_ms;
  }
}
BENCHMARK(BM_LevellingTightLimits)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

// Levelling where no move can resolve any over-allocation, against the resource loading of the same
// project measured in the same run: 0, every resource limited below what one activity needs alone; 1,
// limits as above but every activity protected. Each over-allocated resource-day is given up on once.
// Each iteration times the loading and then the levelling; the ratio is of the best of each.
void BM_LevellingNothingMoves(benchmark::State& state) {
  const Fixture& f = fixture();
  wire::LevelConfig config;
  const double limit = state.range(0) == 0 ? 0.5 : 40.0;
  for (int r = 1; r <= 60; ++r) config.limits[std::to_string(5000 + r)] = limit;
  if (state.range(0) == 1)
    for (const Activity& a : f.run.engine_schedule.activities) config.protected_codes.push_back(a.code);
  double loading_ms = 1e300, levelling_ms = 1e300;
  wire::LevellingResult last;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(planning::run_resource_loading(f.run, 1, config));
    loading_ms = std::min(loading_ms, ms_since(t0));
    t0 = Clock::now();
    auto r = planning::run_levelling(f.run, 1, config, "base");
    levelling_ms = std::min(levelling_ms, ms_since(t0));
    if (!r)
      state.SkipWithError(r.error().text().c_str());
    else
      last = std::move(*r);
  }
  state.counters["loading_ms"] = loading_ms;
  state.counters["levelling_ms"] = levelling_ms;
  state.counters["x_loading"] = levelling_ms / loading_ms;
  state.counters["x_pass"] = levelling_ms / f.pass_ms;
  state.counters["unresolved"] = static_cast<double>(last.unresolved_count);
  state.counters["moves"] = static_cast<double>(last.delays.size());
}
BENCHMARK(BM_LevellingNothingMoves)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same two cases as the page sees them: `resource_level` and `resource_loading` through the command
// entry, each answering its whole reply as text (levelling also records its run), on the project stored
// in a service of its own. The prepared run is remembered after the first call, as for the page.
// x_loading is the best levelling against the best loading, in one run.
void BM_LevellingCommandNothingMoves(benchmark::State& state) {
  const Fixture& f = fixture();
  bench::BenchFolder folder;
  auto opened = core::service_open(folder.path, {});
  if (!opened) return state.SkipWithError(opened.error().text().c_str());
  std::shared_ptr<core::Service> service = *opened;
  service->ports = core::stand_in::all_ports();
  int64_t dataset_id = 0;
  {
    auto store = service->store.lock();
    if (!store) return state.SkipWithError(store.error().text().c_str());
    auto id = core::store_insert_dataset(**store, "original", "bench", f.run.stored_schedule, std::nullopt);
    if (!id) return state.SkipWithError(id.error().text().c_str());
    dataset_id = *id;
  }
  nlohmann::json config = {{"limits", nlohmann::json::object()}};
  const double limit = state.range(0) == 0 ? 0.5 : 40.0;
  for (int r = 1; r <= 60; ++r) config["limits"][std::to_string(5000 + r)] = limit;
  if (state.range(0) == 1) {
    config["protected"] = nlohmann::json::array();
    for (const Activity& a : f.run.engine_schedule.activities) config["protected"].push_back(a.code);
  }
  const nlohmann::json args = {{"datasetId", dataset_id}, {"projectId", 1}, {"config", config}};
  const commands::ShellContext shell;
  std::size_t loading_bytes = 0, levelling_bytes = 0;
  auto call = [&](const char* command, std::size_t& bytes) {
    auto r = commands::service_reply(*service, shell, command, args);
    if (!r) throw std::runtime_error(r.error().text());
    bytes = std::move(*r).text().size();
  };
  call("resource_loading", loading_bytes);  // prepares the project once, as the page's first call does
  double loading_ms = 1e300, levelling_ms = 1e300;
  for (auto _ : state) {
    loading_ms = std::min(loading_ms, 1000.0 * bench::seconds_of([&] { call("resource_loading", loading_bytes); }));
    levelling_ms = std::min(levelling_ms, 1000.0 * bench::seconds_of([&] { call("resource_level", levelling_bytes); }));
  }
  state.counters["loading_ms"] = loading_ms;
  state.counters["levelling_ms"] = levelling_ms;
  state.counters["x_loading"] = levelling_ms / loading_ms;
  state.counters["loading_reply_bytes"] = static_cast<double>(loading_bytes);
  state.counters["levelling_reply_bytes"] = static_cast<double>(levelling_bytes);
}
BENCHMARK(BM_LevellingCommandNothingMoves)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Productivity(benchmark::State& state) {
  const Fixture& f = fixture();
  wire::ProductivityFactor all;
  all.id = "all";
  all.label = "All";
  all.scope.kind = "all";
  all.factor_pct = 80;
  wire::ProductivityFactor critical = all;
  critical.id = "crit";
  critical.scope.kind = "critical";
  critical.factor_pct = 110;
  timed(state, [&] { benchmark::DoNotOptimize(planning::run_productivity(f.run, 1, {all, critical}, {}, "base")); });
}
BENCHMARK(BM_Productivity)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return norvo::bench::run_with_program_arenas(argc, argv); }
