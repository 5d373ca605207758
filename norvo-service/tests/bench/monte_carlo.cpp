// A Monte Carlo run on a generated 4,000-activity / 6,000-link project with two rules (one correlated),
// 20 three-point estimates, 30 risks and a cost model. BM_MonteCarloRatios times, in one run, the bare
// re-dating pass of the same network with changing durations and runs at 1 and at 8 threads, and reports
// the speed-up of 8 threads over 1, the time of one iteration against one bare pass and what an iteration
// spends beside its pass against the bare pass; beside them, the processor time of the 8-thread run over
// the 1-thread run (1 when the threads do no extra work between them, whatever else the machine runs) and
// the machine's load average while it ran, and what a run of 10 iterations at 8 threads takes (the run's own
// work beside its iterations). BM_MonteCarloExportShaped does the same at 1 and 8 threads on a project of a
// constraint-heavy export's shape, beside what 8 threads of the bare pass give over 1 at the same time (what
// the machine lets such work scale to). BM_MonteCarloMemory reports the peak memory of a 100,000-iteration
// run beyond what was resident before.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <latch>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "bench/program_arenas_main.hpp"
#include "generated_project.hpp"
#include "norvo/risk/monte_carlo.hpp"
#include "norvo/test_support/generate.hpp"
#include "norvo/test_support/memory_probe.hpp"
#include "norvo/test_support/process_clock.hpp"

namespace {

using namespace norvo;

struct Fixture : bench::GeneratedRun {
  wire::McConfig config;
};

// The simulation settings on a prepared project: rules over every activity and one part of it, 20
// three-point estimates, 30 risks, a cost model and an expense on every seventh activity.
Fixture with_settings(bench::GeneratedRun generated) {
  Fixture out{std::move(generated), {}};
  {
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
  }
  return out;
}

const Fixture& fixture() {
  static const Fixture f = with_settings(bench::generated_run());
  return f;
}

// A project shaped like a constraint-heavy real export: a third of the activities constrained, progress
// at the front, six five- and seven-day calendars with a third of the links across two of them.
const Fixture& export_shaped_fixture() {
  static const Fixture f = [] {
    Schedule s = cpm::test::generate_constrained_export(2017);
    const int64_t project_id = s.projects.at(0).id;
    return with_settings(bench::GeneratedRun{bench::scheduled_run(std::move(s), project_id), project_id});
  }();
  return f;
}

wire::McResult run(uint64_t iterations, uint64_t threads, const Fixture& f = fixture()) {
  wire::McConfig c = f.config;
  c.iterations = iterations;
  c.threads = threads;
  std::atomic<uint64_t> progress{0};
  std::atomic<bool> cancel{false};
  auto r = risk::run_monte_carlo(f.run, f.project_id, c, progress, cancel);
  if (!r) throw std::runtime_error(r.error().text());
  return std::move(*r);
}

// The network a simulation of the project prepares, with 64 sets of durations that change from pass to
// pass as an iteration's do (each activity's scaled by 0.9 to 1.25).
struct BareNetwork {
  cpm::CpmNetwork net;
  std::vector<std::vector<int64_t>> sets;
  explicit BareNetwork(const Fixture& f)
      : net(cpm::prepare_network(f.run.engine_schedule, f.project_id,
                                 *cpm::cpm_options_for_project(f.run.engine_schedule, f.project_id))) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> factor(0.9, 1.25);
    sets.assign(64, net.durations());
    for (auto& d : sets)
      for (int64_t& m : d) m = static_cast<int64_t>(static_cast<double>(m) * factor(rng));
  }
  void passes(cpm::CpmPass& pass, int count) const {
    for (int i = 0; i < count; ++i) benchmark::DoNotOptimize(cpm::run_pass(net, sets[i % sets.size()], pass));
  }
};

// One bare re-dating pass with changing durations: seconds per pass over `passes` passes.
double changing_bare_pass_s(int passes) {
  const BareNetwork bare(fixture());
  cpm::CpmPass pass(bare.net);
  return bench::seconds_of([&] { bare.passes(pass, passes); }) / passes;
}

// The bare pass with changing durations on `threads` threads at once, `passes` each with a pass of its own
// over the one network, all started together: passes per second in all. Eight threads' rate over one
// thread's is what this machine gives eight threads of this work at the time, whatever the simulation does
// around its passes; no speed-up of a simulation can pass it.
double bare_passes_per_second(const BareNetwork& bare, unsigned threads, int passes) {
  std::latch ready(threads + 1);
  std::vector<std::jthread> workers;
  for (unsigned t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      cpm::CpmPass pass(bare.net);
      ready.arrive_and_wait();
      bare.passes(pass, passes);
    });
  ready.arrive_and_wait();
  const double s = bench::seconds_of([&] { workers.clear(); });
  return static_cast<double>(threads) * passes / s;
}

double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// In one run, in five rounds: the bare pass with changing durations just before and just after 2,500
// iterations at 1 thread, so that both see the same load; one iteration is what the run takes beyond a run
// of 10 iterations (the run's own work: the copy of the schedule, preparing the network, the deterministic
// pass, the statistics' setup), per iteration. Then 10,000 iterations at 1 and at 8 threads.
void BM_MonteCarloRatios(benchmark::State& state) {
  constexpr int kPasses = 1000, kRounds = 5;
  constexpr uint64_t kRoundIterations = 2500, kFewest = 10, kIterations = 10000;
  fixture();
  for (auto _ : state) {
    std::vector<double> ratios, beyond, bares, iterations, fixed;
    for (int r = 0; r < kRounds; ++r) {
      const double before = changing_bare_pass_s(kPasses);
      const double few_s = bench::seconds_of([&] { benchmark::DoNotOptimize(run(kFewest, 1)); });
      const double run_s = bench::seconds_of([&] { benchmark::DoNotOptimize(run(kRoundIterations, 1)); });
      const double after = changing_bare_pass_s(kPasses);
      const double bare = (before + after) / 2;
      const double iteration = (run_s - few_s) / static_cast<double>(kRoundIterations - kFewest);
      fixed.push_back(few_s);
      bares.push_back(bare);
      iterations.push_back(iteration);
      ratios.push_back(iteration / bare);
      beyond.push_back((iteration - bare) / bare);
    }
    const double cpu0 = bench::process_cpu_seconds();
    const double one = bench::seconds_of([&] { benchmark::DoNotOptimize(run(kIterations, 1)); });
    const double cpu1 = bench::process_cpu_seconds();
    const double eight = bench::seconds_of([&] { benchmark::DoNotOptimize(run(kIterations, 8)); });
    const double cpu8 = bench::process_cpu_seconds();
    const double serial = bench::seconds_of([&] { benchmark::DoNotOptimize(run(kFewest, 8)); });
    double load[1] = {0.0};
    if (getloadavg(load, 1) == 1) state.counters["load_average"] = load[0];
    state.counters["cpu_8_over_1"] = (cpu8 - cpu1) / (cpu1 - cpu0);
    state.counters["bare_pass_ms"] = median_of(bares) * 1000;
    state.counters["iteration_ms"] = median_of(iterations) * 1000;
    state.counters["run_of_10_ms"] = median_of(fixed) * 1000;
    state.counters["serial_ms"] = serial * 1000;  // the same run at 8 threads
    state.counters["threads1_s"] = one;
    state.counters["threads8_s"] = eight;
    state.counters["speedup_8_over_1"] = one / eight;                // goal: at least 6
    state.counters["iteration_over_bare_pass"] = median_of(ratios);  // goal: at most 1.5
    state.counters["iteration_over_bare_pass_max"] = *std::max_element(ratios.begin(), ratios.end());
    // What an iteration spends beside its pass (the draws, the conversion into minutes, the cost, the
    // milestones, the criticality and the sums), over the bare pass.
    state.counters["beyond_pass_over_bare_pass"] = median_of(beyond);
  }
}

// 10,000 iterations at 1 and at 8 threads on the export-shaped project: the time at 8 threads, the
// speed-up, the processor time of 8 threads over 1, the machine's load average while it ran, the run's own
// work at 8 threads beside its iterations, and the bare pass's own speed-up from 1 to 8 threads measured
// around the two runs (on a machine whose processors slow each other down it sits well under 8).
void BM_MonteCarloExportShaped(benchmark::State& state) {
  constexpr uint64_t kIterations = 10000, kFewest = 10;
  constexpr int kBarePasses = 1500;
  const Fixture& f = export_shaped_fixture();
  const BareNetwork bare(f);
  for (auto _ : state) {
    // The bare pass's rate at 1 thread just before and after the run at 1 thread, and at 8 threads just
    // before and after the run at 8, so that each sees the load its run saw.
    const double host1_before = bare_passes_per_second(bare, 1, kBarePasses);
    const double cpu0 = bench::process_cpu_seconds();
    const double one = bench::seconds_of([&] { benchmark::DoNotOptimize(run(kIterations, 1, f)); });
    const double cpu1 = bench::process_cpu_seconds();
    const double host1_after = bare_passes_per_second(bare, 1, kBarePasses);
    const double host8_before = bare_passes_per_second(bare, 8, kBarePasses);
    const double cpu8_before = bench::process_cpu_seconds();
    const double eight = bench::seconds_of([&] { benchmark::DoNotOptimize(run(kIterations, 8, f)); });
    const double cpu8 = bench::process_cpu_seconds();
    const double host8_after = bare_passes_per_second(bare, 8, kBarePasses);
    const double serial = bench::seconds_of([&] { benchmark::DoNotOptimize(run(kFewest, 8, f)); });
    double load[1] = {0.0};
    if (getloadavg(load, 1) == 1) state.counters["load_average"] = load[0];
    // The run's own work at 8 threads beside its iterations: a run of 10 iterations (the plan, preparing
    // the network, the deterministic pass, starting the workers, statistics over those iterations).
    state.counters["serial_ms"] = serial * 1000;
    state.counters["activities"] = static_cast<double>(f.run.engine_schedule.activities.size());
    state.counters["threads1_s"] = one;
    state.counters["threads8_s"] = eight;              // goal: at most 0.5
    state.counters["speedup_8_over_1"] = one / eight;  // goal: at least 7
    state.counters["cpu_8_over_1"] = (cpu8 - cpu8_before) / (cpu1 - cpu0);
    // What eight threads of the bare pass gave over one at the same time, and the simulation's speed-up
    // against it (1 when the simulation scales as far as the machine lets any work of this kind scale).
    const double host = (host8_before + host8_after) / (host1_before + host1_after);
    state.counters["bare_8_over_1"] = host;
    state.counters["speedup_over_bare"] = one / eight / host;
  }
}

void BM_MonteCarloMemory(benchmark::State& state) {
  fixture();
  for (auto _ : state) {
    bench::MemoryProbe probe;
    const wire::McResult r = run(100000, 8);
    benchmark::DoNotOptimize(r.iterations);
    if (auto extra = probe.extra_kb(bench::peak_rss_kb()))
      state.counters["peak_extra_kB"] = static_cast<double>(*extra);
    state.counters["iterations"] = static_cast<double>(r.iterations);
  }
}

}  // namespace

BENCHMARK(BM_MonteCarloRatios)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonteCarloExportShaped)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonteCarloMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) { return norvo::bench::run_with_program_arenas(argc, argv); }
