// A Monte Carlo run on a generated 4,000-activity / 6,000-link project with two rules (one correlated),
// 20 three-point estimates, 30 risks and a cost model. BM_MonteCarloRatios times, in one run, the bare
// re-dating pass and 10,000 iterations at 1 and at 8 threads, and reports the speed-up of 8 threads over 1
// and the time per iteration against one bare pass; beside them, the processor time of the 8-thread run over
// the 1-thread run (1 when the threads do no extra work between them, whatever else the machine runs) and
// the machine's load average while it ran. BM_MonteCarloMemory reports the peak memory of a
// 100,000-iteration run beyond what was resident before.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "norvo/test_support/memory_probe.hpp"
#include "generated_project.hpp"
#include "norvo/risk/monte_carlo.hpp"

namespace {

using namespace norvo;

struct Fixture : bench::GeneratedRun {
  wire::McConfig config;
};

const Fixture& fixture() {
  static const Fixture f = [] {
    Fixture out{bench::generated_run(), {}};
    Schedule& s = out.run.engine_schedule;
    for (std::size_t i = 0; i < s.activities.size(); i += 7)
      s.expenses.push_back(Expense{static_cast<int64_t>(i), s.activities[i].id, out.project_id, "cost", 1000, 0, 1000});
    wire::McConfig& c = out.config;
    c.seed = 1;
    wire::UncertaintyRule all;
    all.scope.kind = "all";
    all.dist = wire::Distribution::Triangular;
    all.min_pct = -10;
    all.max_pct = 25;
    wire::UncertaintyRule correlated = all;
    correlated.scope.kind = "wbs";
    correlated.scope.wbs_id = s.wbs.size() > 3 ? std::optional<int64_t>(s.wbs[3].id) : std::nullopt;
    correlated.dist = wire::Distribution::Pert;
    correlated.correlation = 0.6;
    c.rules = {all, correlated};
    for (std::size_t i = 0; i < 20; ++i) {
      const Activity& a = s.activities[(i * 197 + 11) % s.activities.size()];
      c.estimates.push_back({a.code, wire::Distribution::Lognormal, 1, 3, 9});
    }
    for (std::size_t i = 0; i < 30; ++i) {
      const Activity& a = s.activities[(i * 131 + 5) % s.activities.size()];
      wire::RiskInput r;
      r.id = std::to_string(i);
      r.code = "R-" + std::to_string(i);
      r.title = "risk";
      r.probability = 0.1 + 0.02 * static_cast<double>(i);
      r.min_days = 1;
      r.ml_days = 3;
      r.max_days = 10;
      r.activities = {a.code};
      r.cost_ml = 5000;
      r.cost_max = 20000;
      c.risks.push_back(r);
    }
    c.cost = wire::CostConfig{{{"", "labour", wire::Distribution::Pert, -5, 0, 15}}, true, 2000, 3, std::nullopt};
    return out;
  }();
  return f;
}

// Processor seconds of every thread of the process.
double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

wire::McResult run(uint64_t iterations, uint64_t threads) {
  const Fixture& f = fixture();
  wire::McConfig c = f.config;
  c.iterations = iterations;
  c.threads = threads;
  std::atomic<uint64_t> progress{0};
  std::atomic<bool> cancel{false};
  auto r = risk::run_monte_carlo(f.run, f.project_id, c, progress, cancel);
  if (!r) throw std::runtime_error(r.error().text());
  return std::move(*r);
}

void BM_MonteCarloRatios(benchmark::State& state) {
  const Fixture& f = fixture();
  constexpr int kPasses = 500;
  constexpr uint64_t kIterations = 10000;
  for (auto _ : state) {
    const double bare = bench::time_bare_pass(f.run.engine_schedule, f.project_id, kPasses).mean_s;
    const double cpu0 = process_cpu_seconds();
    const double one = bench::seconds_of([&] { benchmark::DoNotOptimize(run(kIterations, 1)); });
    const double cpu1 = process_cpu_seconds();
    const double eight = bench::seconds_of([&] { benchmark::DoNotOptimize(run(kIterations, 8)); });
    const double cpu8 = process_cpu_seconds();
    double load[1] = {0.0};
    if (getloadavg(load, 1) == 1) state.counters["load_average"] = load[0];
    state.counters["cpu_8_over_1"] = (cpu8 - cpu1) / (cpu1 - cpu0);
    state.counters["bare_pass_ms"] = bare * 1000;
    state.counters["threads1_s"] = one;
    state.counters["threads8_s"] = eight;
    state.counters["speedup_8_over_1"] = one / eight;                       // goal: at least 6
    state.counters["iteration_over_bare_pass"] = one / kIterations / bare;  // goal: at most 1.5
  }
}

void BM_MonteCarloMemory(benchmark::State& state) {
  fixture();
  for (auto _ : state) {
    bench::MemoryProbe probe;
    const wire::McResult r = run(100000, 8);
    benchmark::DoNotOptimize(r.iterations);
    if (auto extra = probe.extra_kb(bench::peak_rss_kb())) state.counters["peak_extra_kB"] = static_cast<double>(*extra);
    state.counters["iterations"] = static_cast<double>(r.iterations);
  }
}

}  // namespace

BENCHMARK(BM_MonteCarloRatios)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonteCarloMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
