// Schedule health, float paths and the logic trace on generated projects of 10,000 and 100,000
// activities whose P6 dates are the engine's. Each case reports its time as a ratio to one bare
// engine pass over the same project, measured in the same run. The memo case shows that a repeated
// critical_paths preparation hands back the same engine run without scheduling again.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>

#include "bench/program_arenas_main.hpp"
#include "norvo/analytics/critical_paths.hpp"
#include "norvo/analytics/health_checks.hpp"
#include "norvo/analytics/trace_logic.hpp"
#include "norvo/core/import.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/core/service.hpp"
#include "norvo/cpm/lib.hpp"
#include "norvo/cpm/reconcile.hpp"
#include "norvo/test_support/bench_folder.hpp"
#include "norvo/test_support/generate.hpp"
#include "norvo/test_support/xer_generator.hpp"

namespace {

using namespace norvo;
using Clock = std::chrono::steady_clock;

struct Project {
  Schedule schedule;  // P6's dates are the engine's
  cpm::CpmResult result;
  cpm::ReconcileReport report;
  double pass_ms = 0.0;  // the best of three bare engine passes
};

const Project& project(size_t activities) {
  static std::map<size_t, Project> made;
  auto it = made.find(activities);
  if (it != made.end()) return it->second;
  cpm::test::GenerateSpec spec;
  spec.activities = activities;
  spec.links = activities * 3 / 2;
  auto dated = wire::schedule_dataset_project(cpm::test::generate_schedule(2024, spec), 1);
  if (!dated.ok() || !*dated) throw std::runtime_error("the generated project cannot be scheduled");
  Project p;
  p.schedule = std::move((*dated)->first);
  auto outcome = cpm::reconcile_project(p.schedule, 1);
  if (!outcome.ok() || !*outcome) throw std::runtime_error("the generated project cannot be reconciled");
  p.result = std::move((*outcome)->result);
  p.report = std::move((*outcome)->report);
  const cpm::CpmOptions options = *cpm::cpm_options_for_project(p.schedule, 1);
  p.pass_ms = 1e300;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = Clock::now();
    auto r = cpm::schedule_project(p.schedule, 1, options);
    benchmark::DoNotOptimize(r);
    p.pass_ms = std::min(p.pass_ms, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  return made.emplace(activities, std::move(p)).first->second;
}

// Runs body once per iteration and reports its mean time against the project's bare pass.
template <typename Body>
void timed(benchmark::State& state, const Project& p, Body&& body) {
  double total_ms = 0.0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    body();
    total_ms += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  }
  state.counters["pass_ms"] = p.pass_ms;
  state.counters["x_pass"] = total_ms / static_cast<double>(state.iterations()) / p.pass_ms;
}

void BM_HealthEngineOff(benchmark::State& state) {
  const Project& p = project(static_cast<size_t>(state.range(0)));
  timed(state, p, [&] { benchmark::DoNotOptimize(analytics::run_health_checks(p.schedule, 1, {}, false)); });
  // The size of the answer: reasons over all checks and flagged activity rows.
  const wire::HealthReport report = analytics::run_health_checks(p.schedule, 1, {}, false);
  size_t reasons = 0;
  for (const wire::HealthCheck& c : report.checks) reasons += c.flagged;
  state.counters["reasons"] = static_cast<double>(reasons);
  state.counters["rows"] = static_cast<double>(report.activities.size());
}
BENCHMARK(BM_HealthEngineOff)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_HealthEngineOn(benchmark::State& state) {
  const Project& p = project(static_cast<size_t>(state.range(0)));
  timed(state, p, [&] { benchmark::DoNotOptimize(analytics::run_health_checks(p.schedule, 1, {}, true)); });
}
BENCHMARK(BM_HealthEngineOn)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_CriticalPathsToFinish(benchmark::State& state) {
  const Project& p = project(static_cast<size_t>(state.range(0)));
  timed(state, p, [&] {
    benchmark::DoNotOptimize(analytics::find_critical_paths(p.schedule, 1, p.result, p.report, std::nullopt, 50, 10));
  });
}
BENCHMARK(BM_CriticalPathsToFinish)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// To the activity that finishes last, so that the float walk covers the whole network behind it.
void BM_CriticalPathsToTarget(benchmark::State& state) {
  const Project& p = project(static_cast<size_t>(state.range(0)));
  int64_t target = p.result.activities.front().activity_id;
  std::optional<LocalDateTime> latest;
  for (const cpm::CpmActivityResult& r : p.result.activities)
    if (r.scheduled && r.early_finish && (!latest || *r.early_finish > *latest)) {
      latest = r.early_finish;
      target = r.activity_id;
    }
  timed(state, p, [&] {
    benchmark::DoNotOptimize(analytics::find_critical_paths(p.schedule, 1, p.result, p.report, target, 50, 10));
  });
}
BENCHMARK(BM_CriticalPathsToTarget)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_TraceLogic1000(benchmark::State& state) {
  const Project& p = project(static_cast<size_t>(state.range(0)));
  const int64_t root = p.result.activities[p.result.activities.size() / 2].activity_id;
  size_t reached = 0;
  timed(state, p, [&] {
    analytics::TraceResult t = analytics::trace_logic(p.schedule, 1, p.result, {root, true, true, false, 1000, 10});
    reached = t.activities.size();
    benchmark::DoNotOptimize(t);
  });
  state.counters["reached"] = static_cast<double>(reached);
}
BENCHMARK(BM_TraceLogic1000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The command's preparation on an imported dataset: the first call schedules, every later one is
// answered from the memo (the same shared run, x_first far below 1).
void BM_CriticalMemoRepeat(benchmark::State& state) {
  const bench::BenchFolder folder;
  const std::filesystem::path& dir = folder.path;
  auto service = core::service_open(dir, {});
  if (!service) {
    state.SkipWithError("cannot open the service");
    return;
  }
  bench::XerSize size;
  size.tasks = 10'000;
  size.relationships = 15'000;
  size.wbs_nodes = 200;
  auto imported = core::import_schedule_file(**service, bench::generate_xer(size), "memo.xer");
  if (!imported) {
    state.SkipWithError("import failed");
    return;
  }
  const int64_t dataset = (*imported)["datasetId"];
  const int64_t project_id = (*imported)["projects"][0]["id"];
  const auto t0 = Clock::now();
  auto first = core::prepare_critical_schedule(**service, dataset, project_id);
  const double first_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  if (!first) {
    state.SkipWithError("preparation failed");
    return;
  }
  double total_ms = 0.0;
  int64_t fresh_runs = 0;
  for (auto _ : state) {
    const auto t1 = Clock::now();
    auto again = core::prepare_critical_schedule(**service, dataset, project_id);
    total_ms += std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
    if (!again || again->second != first->second) ++fresh_runs;
  }
  state.counters["first_ms"] = first_ms;
  state.counters["x_first"] = total_ms / static_cast<double>(state.iterations()) / first_ms;
  state.counters["engine_passes"] = static_cast<double>(fresh_runs);
}
BENCHMARK(BM_CriticalMemoRepeat)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return norvo::bench::run_with_program_arenas(argc, argv); }
