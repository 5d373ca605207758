// The schedule view with its reply text (and against its own build), the activity detail (its first call on a dataset,
// which builds the index the cache then keeps, and later calls), and the version comparison of a perturbed copy, on
// generated projects of 10,000 and 100,000 activities. Each reports its reply size and the peak memory beyond what was
// resident before; BM_TenfoldStep times both sizes in one run and reports how much the tenfold step costs (about 10 for
// linear work, `detail_ratio` over later calls, `first_detail_ratio` over first calls).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>

#include "bench/program_arenas_main.hpp"
#include "bench/stopwatch.hpp"
#include "norvo/analytics/activity_detail.hpp"
#include "norvo/analytics/analysis_views_json.hpp"
#include "norvo/analytics/compare.hpp"
#include "norvo/analytics/schedule_view.hpp"
#include "norvo/builder/schedule_builder.hpp"
#include "norvo/test_support/memory_probe.hpp"
#include "norvo/test_support/xer_generator.hpp"
#include "norvo/xer/reader.hpp"

namespace {

using namespace norvo;
using bench::best_seconds;

struct Versions {
  Schedule a;
  Schedule b;  // a with every 10th duration longer, every 50th link gone, some renamed and some added
  int64_t project_id = 0;
  int64_t middle_activity = 0;
  // a's detail index, built once as the dataset cache keeps it
  std::shared_ptr<const analytics::ActivityDetailIndex> detail_index;
};

const Versions& versions(std::size_t tasks) {
  static std::map<std::size_t, Versions> cache;
  auto it = cache.find(tasks);
  if (it != cache.end()) return it->second;
  bench::XerSize size;
  size.tasks = tasks;
  size.relationships = tasks * 2;
  size.wbs_nodes = std::max<std::size_t>(tasks / 50, 10);
  auto tables = read_xer_tables(bench::generate_xer(size));
  if (!tables) throw std::runtime_error(tables.error().text());
  Versions v;
  v.a = build_schedule(*tables);
  v.project_id = v.a.projects.at(0).id;
  v.middle_activity = v.a.activities.at(v.a.activities.size() / 2).id;
  v.detail_index = analytics::build_activity_detail_index(v.a);
  v.b = v.a;
  for (std::size_t i = 0; i < v.b.activities.size(); ++i) {
    Activity& act = v.b.activities[i];
    if (i % 10 == 0) act.original_duration_hrs += 8.0;
    if (i % 1000 == 1) act.code += "-R";
  }
  std::vector<Relationship> kept;
  for (std::size_t i = 0; i < v.b.relationships.size(); ++i)
    if (i % 50 != 0) kept.push_back(v.b.relationships[i]);
  v.b.relationships = std::move(kept);
  for (std::size_t i = 0; i < tasks / 100; ++i) {
    Activity added = v.a.activities[i];
    added.id = 900'000'000 + static_cast<int64_t>(i);
    added.code = "NEW-" + std::to_string(i);
    added.guid.reset();
    v.b.activities.push_back(added);
  }
  return cache.emplace(tasks, std::move(v)).first->second;
}

void report_memory(benchmark::State& state, const bench::MemoryProbe& probe) {
  if (auto kb = probe.extra_kb(bench::peak_rss_kb())) state.counters["peak_extra_kb"] = static_cast<double>(*kb);
}

// The replies as the commands write them: text straight from the records.
std::size_t view_reply(const Versions& v) {
  const auto view = analytics::build_schedule_view(v.a, v.project_id);
  return analytics::schedule_view_text(*view).size();
}
// A detail as the command answers it: with the index kept for the dataset (later calls), or with the index
// built first (the first call after the dataset is loaded).
std::size_t detail_reply(const Versions& v, int64_t activity_id) {
  const auto detail = analytics::build_activity_detail(v.a, *v.detail_index, activity_id);
  return analytics::activity_detail_text(*detail).size();
}
std::size_t first_detail_reply(const Versions& v) {
  const auto index = analytics::build_activity_detail_index(v.a);
  const auto detail = analytics::build_activity_detail(v.a, *index, v.middle_activity);
  return analytics::activity_detail_text(*detail).size();
}
// Later calls of a user stepping through the schedule: the details of activities spread over the whole list,
// so that each call finds its records where the last did not leave them.
constexpr std::size_t kSpreadDetails = 1024;
std::size_t spread_detail_replies(const Versions& v) {
  std::size_t bytes = 0;
  const std::size_t n = v.a.activities.size();
  for (std::size_t k = 0; k < kSpreadDetails; ++k) bytes += detail_reply(v, v.a.activities[k * n / kSpreadDetails].id);
  return bytes;
}
// The view alone, and the view's reply through a tree built, dumped and freed (the way before text).
std::size_t view_only(const Versions& v) {
  return analytics::build_schedule_view(v.a, v.project_id)->activities.size();
}
std::size_t view_tree_reply(const Versions& v) {
  const auto view = analytics::build_schedule_view(v.a, v.project_id);
  return wire::reply_text(analytics::schedule_view_to_json(*view)).size();
}
std::size_t compare_changes(const Versions& v) {
  return analytics::compare_schedules("A", v.a, v.project_id, "B", v.b, v.project_id).changes.size();
}

void BM_ScheduleView(benchmark::State& state) {
  const Versions& v = versions(static_cast<std::size_t>(state.range(0)));
  const bench::MemoryProbe probe;
  std::size_t bytes = 0;
  for (auto _ : state) benchmark::DoNotOptimize(bytes = view_reply(v));
  state.counters["reply_bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  report_memory(state, probe);
}

// The middle activity's detail: with the index kept (later calls) or built first (the first call).
template <class Reply>
void time_detail(benchmark::State& state, Reply&& reply) {
  const Versions& v = versions(static_cast<std::size_t>(state.range(0)));
  const bench::MemoryProbe probe;
  std::size_t bytes = 0;
  for (auto _ : state) benchmark::DoNotOptimize(bytes = reply(v));
  state.counters["reply_bytes"] = static_cast<double>(bytes);
  report_memory(state, probe);
}
void BM_ActivityDetail(benchmark::State& state) {
  time_detail(state, [](const Versions& v) { return detail_reply(v, v.middle_activity); });
}
void BM_ActivityDetailFirstCall(benchmark::State& state) { time_detail(state, first_detail_reply); }

void BM_CompareSchedules(benchmark::State& state) {
  const Versions& v = versions(static_cast<std::size_t>(state.range(0)));
  const bench::MemoryProbe probe;
  std::size_t changes = 0;
  for (auto _ : state) benchmark::DoNotOptimize(changes = compare_changes(v));
  state.counters["changes"] = static_cast<double>(changes);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  report_memory(state, probe);
}

void BM_TenfoldStep(benchmark::State& state) {
  const Versions& small = versions(10'000);
  const Versions& large = versions(100'000);
  for (auto _ : state) {
    state.counters["view_ratio"] =
        best_seconds([&] { return view_reply(large); }, 3) / best_seconds([&] { return view_reply(small); }, 5);
    state.counters["detail_ratio"] = best_seconds([&] { return spread_detail_replies(large); }, 3) /
                                     best_seconds([&] { return spread_detail_replies(small); }, 5);
    state.counters["first_detail_ratio"] = best_seconds([&] { return first_detail_reply(large); }, 3) /
                                           best_seconds([&] { return first_detail_reply(small); }, 5);
    state.counters["compare_ratio"] = best_seconds([&] { return compare_changes(large); }, 3) /
                                      best_seconds([&] { return compare_changes(small); }, 5);
  }
}

// What the reply adds to the view's own build at 100,000 activities: `text_vs_build` is the view with its
// reply written as text against the view alone, `tree_vs_build` the same through a tree, and `tree_vs_text`
// how much the text saves.
void BM_ScheduleViewAgainstBuild(benchmark::State& state) {
  const Versions& large = versions(100'000);
  for (auto _ : state) {
    const double build = best_seconds([&] { return view_only(large); }, 5);
    const double text = best_seconds([&] { return view_reply(large); }, 5);
    const double tree = best_seconds([&] { return view_tree_reply(large); }, 3);
    state.counters["text_vs_build"] = text / build;
    state.counters["tree_vs_build"] = tree / build;
    state.counters["tree_vs_text"] = tree / text;
  }
}

}  // namespace

BENCHMARK(BM_ScheduleView)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActivityDetail)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActivityDetailFirstCall)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareSchedules)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScheduleViewAgainstBuild)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenfoldStep)->Iterations(1)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) { return norvo::bench::run_with_program_arenas(argc, argv); }
