// Edit lists, scopes and the delay analysis on generated schedules, each reported with ratios taken in
// the same run: a long edit list against a tenth of it (linear, not quadratic), a deep WBS scope
// against the plain "all" scope, and the delay analysis against one bare engine pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "bench/program_arenas_main.hpp"
#include "bench/stopwatch.hpp"
#include "norvo/analytics/scope.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/planning/apply_edits.hpp"
#include "norvo/planning/delay_analysis.hpp"

namespace {

using namespace norvo;
using bench::best_seconds;

// n activities on one Monday-to-Friday calendar in chains of 50, each also tied to the activity 50
// places back and (for two relationships per activity) 17 places back.
Schedule generated(std::size_t n, std::size_t links_per_activity) {
  Schedule s;
  Calendar c;
  c.id = 1;
  c.name = "Standard";
  c.hours_per_day = 8;
  // Periods are minutes from midnight: 480-720 and 780-1020 are 08:00-12:00 and 13:00-17:00, 240
  // minutes each, which adds up to the 8 hours in hours_per_day. Days 0 and 6 keep no periods.
  for (int d = 1; d <= 5; ++d) c.week[d] = {WorkPeriod{480, 720}, WorkPeriod{780, 1020}};
  s.calendars = {c};
  Project p;
  p.id = 1;
  p.short_name = "GEN";
  p.default_calendar_id = 1;
  // A Monday at 08:00, so the data date falls exactly on the start of a work period.
  p.data_date = LocalDateTime{2025, 1, 6, 8, 0, 0, 0};
  s.projects = {p};
  s.activities.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    Activity a;
    // Index i, id i + 1 and code "A" + (i + 1) stay in step. link() and the edit generators
    // compute ids and codes from that rule instead of looking them up.
    a.id = static_cast<int64_t>(i + 1);
    a.project_id = 1;
    a.calendar_id = 1;
    a.wbs_id = 1;
    a.code = "A" + std::to_string(i + 1);
    a.name = a.code;
    // Durations cycle through 8 to 56 hours, one to seven working days, so parallel chains differ
    // in length.
    a.original_duration_hrs = a.remaining_duration_hrs = 8.0 * static_cast<double>(1 + i % 7);
    s.activities.push_back(std::move(a));
  }
  int64_t rid = 1;
  // Takes zero-based indices and turns them into the one-based ids; rid gives each relationship
  // its own id.
  auto link = [&](std::size_t pred, std::size_t succ) {
    Relationship r;
    r.id = rid++;
    r.predecessor_id = static_cast<int64_t>(pred + 1);
    r.successor_id = static_cast<int64_t>(succ + 1);
    r.project_id = r.predecessor_project_id = 1;
    s.relationships.push_back(r);
  };
  // Predecessors always have the lower index, so the network cannot contain a cycle. Only the head
  // of a chain is tied 50 places back: i = 100 gets links from 50 and, with two links per
  // activity, 83, while i = 101 gets 100 and 84. With one link per activity, n activities give
  // exactly n - 1 relationships.
  for (std::size_t i = 1; i < n; ++i) {
    if (i % 50 != 0) link(i - 1, i);
    if (links_per_activity > 1 && i >= 17) link(i - 17, i);
    if (i >= 50 && i % 50 == 0) link(i - 50, i);
  }
  s.wbs = {WbsNode{1, 1, std::nullopt, "GEN", "Generated", 0, true}};
  return s;
}

wire::Edit make(std::string id, wire::EditOp op) {
  wire::Edit e;
  e.id = std::move(id);
  e.op = std::move(op);
  return e;
}

// A mix of every activity and relationship operation, spread over the schedule.
std::vector<wire::Edit> mixed_edits(std::size_t count, std::size_t n) {
  std::vector<wire::Edit> edits;
  for (std::size_t i = 0; i < count; ++i) {
    // Keeps at between 50 and n - 51, so at + 1 and at + 20 still name existing activities; n has
    // to exceed 100. With n = 100,000, i = 1 gives A7969, A7970 and A7989. The position depends
    // only on i and n, so a shorter list is a prefix of a longer one.
    const std::size_t at = (i * 7919) % (n - 100) + 50;
    const std::string a = "A" + std::to_string(at), b = "A" + std::to_string(at + 1), c = "A" + std::to_string(at + 20);
    switch (i % 6) {
      case 0:
        edits.push_back(make("d", wire::DurationEdit{a, wire::DurationMode::Delta, 2}));
        break;
      case 1:
        edits.push_back(make("c", wire::ConstraintEdit{a, "CS_MSOA", LocalDateTime{2025, 2, 3, 8, 0, 0, 0}, false}));
        break;
      case 2:
        // The new link runs 20 places forward, in the same direction as the generated ones, so it
        // adds no cycle.
        edits.push_back(make("a", wire::AddRelationshipEdit{a, c, "FS", 1}));
        break;
      case 3:
        edits.push_back(make("m", wire::ModifyRelationshipEdit{a, b, "SS", 1}));
        break;
      case 4:
        // a and b are neighbours, linked unless a ends a chain. At i = 100 with n = 100,000 the
        // pair is A92650 and A92651, which straddles two chains and has no generated relationship.
        edits.push_back(make("x", wire::DeleteRelationshipEdit{a, b}));
        break;
      case 5:
        // The code carries i so that fragnets in one list do not share a code.
        edits.push_back(make("f", wire::FragnetEdit{"F" + std::to_string(i),
                                                    "extra",
                                                    3,
                                                    std::nullopt,
                                                    {wire::Link{a, "FS", 0}},
                                                    {wire::Link{c, "FS", 0}}}));
        break;
    }
  }
  return edits;
}

void BM_ApplyMixedEdits(benchmark::State& state) {
  const Schedule base = generated(100'000, 2);
  const auto long_list = mixed_edits(2000, base.activities.size());
  const auto short_list = mixed_edits(200, base.activities.size());
  std::size_t ok = 0;
  for (auto _ : state) {
    // apply_edits changes the schedule it is given, so each iteration needs a fresh copy, made
    // while the clock is stopped.
    state.PauseTiming();
    Schedule copy = base;
    state.ResumeTiming();
    const auto outcomes = planning::apply_edits(copy, 1, long_list);
    ok = static_cast<std::size_t>(std::count_if(outcomes.begin(), outcomes.end(), [](const auto& o) { return o.ok; }));
    benchmark::DoNotOptimize(copy);
  }
  // The cost of a list beyond the copy it works on: ten times the edits should cost about ten times as
  // much, never a hundred.
  auto timed = [&](const std::vector<wire::Edit>& list) {
    return best_seconds(
               [&] {
                 Schedule copy = base;
                 planning::apply_edits(copy, 1, list);
               },
               3) -
           best_seconds(
               [&] {
                 Schedule copy = base;
                 benchmark::DoNotOptimize(copy);
               },
               3);
  };
  state.counters["relationships"] = static_cast<double>(base.relationships.size());
  state.counters["applied"] = static_cast<double>(ok);
  // The subtraction in timed can come out near zero or negative through noise; the floor of a
  // microsecond keeps the division meaningful.
  state.counters["tenfold_edits_ratio"] = timed(long_list) / std::max(timed(short_list), 1e-6);
}
BENCHMARK(BM_ApplyMixedEdits)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeepWbsScope(benchmark::State& state) {
  Schedule s = generated(20'000, 1);
  // The generated root has id 1, which the first node of the new chain uses as well.
  s.wbs.clear();
  // 5,000 nodes, each the child of the next one listed: the deepest node comes first.
  for (int64_t i = 0; i < 5000; ++i)
    s.wbs.push_back(WbsNode{i + 1, 1, i + 1 < 5000 ? std::optional<int64_t>(i + 2) : std::nullopt, "W", "W", 0, false});
  // Four activities land on each of the 5,000 nodes, so no level of the chain is empty.
  for (std::size_t i = 0; i < s.activities.size(); ++i) s.activities[i].wbs_id = static_cast<int64_t>(i % 5000 + 1);
  // Node 5000 is the only one without a parent. Its subtree holds all the nodes, so this scope and
  // "all" cover the same 20,000 activities and the ratio compares only how they are resolved.
  const wire::Scope top{"wbs", 5000, std::nullopt, {}, std::nullopt, std::nullopt};
  const wire::Scope all{"all", std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt};
  std::size_t picked = 0;
  for (auto _ : state) picked = analytics::resolve_scope(s, 1, top, false, false).size();
  state.counters["selected"] = static_cast<double>(picked);
  state.counters["wbs_to_all_ratio"] =
      best_seconds([&] { benchmark::DoNotOptimize(analytics::resolve_scope(s, 1, top, false, false)); }, 5) /
      best_seconds([&] { benchmark::DoNotOptimize(analytics::resolve_scope(s, 1, all, false, false)); }, 5);
}
BENCHMARK(BM_DeepWbsScope)->Unit(benchmark::kMillisecond);

void BM_DelayAnalysis(benchmark::State& state) {
  const std::size_t events = static_cast<std::size_t>(state.range(0));
  const Schedule s = generated(20'000, 2);
  // Filled by hand from one engine pass: the untouched input, then the scheduled copy and its
  // result.
  wire::PreparedRun run;
  run.stored_schedule = s;
  auto scheduled = wire::schedule_dataset_project(s, 1);
  // Two separate failures: the outer value holds an error, or the inner one is empty. Both must be
  // ruled out before the moves below.
  if (!scheduled || !*scheduled) {
    state.SkipWithError("the generated schedule does not schedule");
    return;
  }
  run.engine_schedule = std::move((*scheduled)->first);
  run.base_result = std::move((*scheduled)->second);
  std::vector<wire::DelayEvent> evs;
  std::vector<wire::Edit> edits;
  for (std::size_t e = 0; e < events; ++e) {
    const std::string id = "E" + std::to_string(e);
    evs.push_back(
        wire::DelayEvent{id, "Event " + id, e % 2 ? "Owner" : "Contractor", std::nullopt, std::nullopt, true});
    // Three two-unit delays per event, on activities that do not repeat: e = 2, k = 1 gives 1226 +
    // 97 + 1, so A1324. The modulo keeps codes within A1 to A19000, inside the 20,000 generated.
    for (std::size_t k = 0; k < 3; ++k) {
      wire::Edit edit =
          make(id + "-" + std::to_string(k),
               wire::DurationEdit{"A" + std::to_string((e * 613 + k * 97) % 19'000 + 1), wire::DurationMode::Delta, 2});
      // Ties the edit to its DelayEvent through the same id; make() does not set it.
      edit.event = id;
      edits.push_back(std::move(edit));
    }
  }
  uint64_t runs = 0;
  for (auto _ : state) {
    auto r = planning::run_delay_analysis(run, 1, edits, evs, "base");
    if (!r) {
      state.SkipWithError(r.error().text().c_str());
      return;
    }
    runs = r->runs;
  }
  // Passes over engine_schedule, the copy that has already been scheduled, to get the unit for
  // both ratios below.
  const double bare =
      best_seconds([&] { benchmark::DoNotOptimize(wire::schedule_dataset_project(run.engine_schedule, 1)); }, 3);
  const double whole =
      best_seconds([&] { benchmark::DoNotOptimize(planning::run_delay_analysis(run, 1, edits, evs, "base")); }, 1);
  state.counters["runs"] = static_cast<double>(runs);
  state.counters["to_bare_pass_ratio"] = whole / bare;
  // One run is left out of the divisor, and max keeps it at 1 when the analysis reports a single
  // run. With 13 runs taking 12 times a bare pass, the figure is 1.
  state.counters["per_run_to_bare_pass"] = whole / bare / static_cast<double>(std::max<uint64_t>(runs - 1, 1));
}
BENCHMARK(BM_DelayAnalysis)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return norvo::bench::run_with_program_arenas(argc, argv); }
