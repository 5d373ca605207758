// The turnaround plan on a generated 4,000-activity / 6,000-link outage, round the clock, with duration
// uncertainty and emergent work on every open activity (one risk event each). BM_TurnaroundRisk times, in
// one run, the bare re-dating pass, the whole plan with 20,000 iterations, and the plan's simulation input
// at 1 and at 8 threads (2,000 iterations), and reports the speed-up of 8 threads over 1 and the time per
// iteration against one bare pass. BM_TurnaroundMemory reports the peak memory of the 20,000-iteration
// simulation at 8 threads beyond what was resident before, and the number of emergent events it carries.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <stdexcept>

#include "bench/program_arenas_main.hpp"
#include "generated_project.hpp"
#include "norvo/risk/monte_carlo.hpp"
#include "norvo/risk/turnaround_plan.hpp"
#include "norvo/risk/turnaround_risk.hpp"
#include "norvo/test_support/memory_probe.hpp"

namespace {

using namespace norvo;

struct Fixture : bench::GeneratedRun {
  wire::TurnaroundConfig config;
};

const Fixture& fixture() {
  static const Fixture f = [] {
    Fixture out{bench::generated_run(), {}};
    wire::TurnaroundConfig& c = out.config;
    c.shift = "24x7";
    c.iterations = 20000;
    c.seed = 1;
    c.production_loss_per_hour = 1000;
    c.uncertainty = std::array<double, 3>{-10, 0, 25};
    c.emergent = wire::Emergent{wire::Scope{"all", {}, {}, {}, {}, {}}, 15, 0, 10, 40};
    return out;
  }();
  return f;
}

// The plan's own simulation input (its generated edits included), at a chosen thread count.
wire::McConfig plan_input(uint64_t iterations, uint64_t threads) {
  const Fixture& f = fixture();
  std::vector<wire::Edit> edits;
  std::vector<std::string> warnings;
  risk::plan_shift_calendars(f.run.engine_schedule, f.project_id, f.config.shift, edits, warnings);
  wire::TurnaroundConfig c = f.config;
  c.iterations = iterations;
  wire::McConfig mc = risk::turnaround_mc_config(f.run, f.project_id, c, edits, warnings);
  mc.threads = threads;
  return mc;
}

wire::McResult simulate(const wire::McConfig& mc) {
  std::atomic<uint64_t> progress{0};
  std::atomic<bool> cancel{false};
  auto r = risk::run_monte_carlo(fixture().run, fixture().project_id, mc, progress, cancel);
  if (!r) throw std::runtime_error(r.error().text());
  return std::move(*r);
}

void BM_TurnaroundRisk(benchmark::State& state) {
  const Fixture& f = fixture();
  constexpr int kPasses = 500;
  constexpr uint64_t kIterations = 2000;
  const wire::McConfig one_thread = plan_input(kIterations, 1);
  const wire::McConfig eight_threads = plan_input(kIterations, 8);
  for (auto _ : state) {
    const double bare = bench::time_bare_pass(f.run.engine_schedule, f.project_id, kPasses).mean_s;
    wire::TurnaroundResult plan;
    const double whole =
        bench::seconds_of([&] { plan = risk::run_turnaround(f.run, f.project_id, f.config, "Current"); });
    if (!plan.risked) throw std::runtime_error("the plan did not simulate");
    const double one = bench::seconds_of([&] { benchmark::DoNotOptimize(simulate(one_thread)); });
    const double eight = bench::seconds_of([&] { benchmark::DoNotOptimize(simulate(eight_threads)); });
    state.counters["bare_pass_ms"] = bare * 1000;
    state.counters["plan_20000_s"] = whole;
    state.counters["emergent_events"] = static_cast<double>(plan.risked->emergent_activities);
    state.counters["threads1_s"] = one;
    state.counters["threads8_s"] = eight;
    state.counters["speedup_8_over_1"] = one / eight;
    state.counters["iteration_over_bare_pass"] = one / kIterations / bare;
  }
}

void BM_TurnaroundMemory(benchmark::State& state) {
  const wire::McConfig mc = plan_input(20000, 8);
  for (auto _ : state) {
    bench::MemoryProbe probe;
    double seconds = 0;
    wire::McResult r;
    seconds = bench::seconds_of([&] { r = simulate(mc); });
    if (auto extra = probe.extra_kb(bench::peak_rss_kb()))
      state.counters["peak_extra_kB"] = static_cast<double>(*extra);
    state.counters["threads8_20000_s"] = seconds;
    state.counters["iterations"] = static_cast<double>(r.iterations);
    state.counters["emergent_events"] = static_cast<double>(mc.risks.size());
  }
}

}  // namespace

// Memory first: the peak resident size is a high-water mark that a run before it would have raised.
BENCHMARK(BM_TurnaroundMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnaroundRisk)->Iterations(1)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) { return norvo::bench::run_with_program_arenas(argc, argv); }
