// The project overview on 100,000 generated activities whose dates lie far apart (the S-curve stops at
// 600 months), as a ratio to its own preliminary health checks measured in the same run; and
// progress_forecast end to end in a store of ten updates of one project of 20,000 activities each, as
// a ratio to the same command in a store that holds only the current update.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "bench/program_arenas_main.hpp"
#include "norvo/analytics/health_checks.hpp"
#include "norvo/analytics/overview.hpp"
#include "norvo/commands/service_call.hpp"
#include "norvo/core/import.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/core/service.hpp"
#include "norvo/test_support/generate.hpp"
#include "norvo/test_support/xer_generator.hpp"
#include "test_support.hpp"

namespace {

using namespace norvo;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

const Schedule& far_apart_project() {
  static const Schedule made = [] {
    cpm::test::GenerateSpec spec;
    spec.activities = 100'000;
    spec.links = 150'000;
    auto dated = wire::schedule_dataset_project(cpm::test::generate_schedule(2024, spec), 1);
    if (!dated.ok() || !*dated) throw std::runtime_error("the generated project cannot be scheduled");
    Schedule s = std::move((*dated)->first);
    for (Activity& a : s.activities) {
      a.original_duration_hrs = a.remaining_duration_hrs + 8.0;  // the generator gives remaining work only
      a.planned_start = a.early_start ? a.early_start : a.actual_start;
      a.planned_finish = a.early_finish ? a.early_finish : a.actual_finish;
    }
    // One activity planned to finish centuries later: the curve is cut at 600 points.
    s.activities.back().planned_finish = LocalDateTime{2400, 1, 1, 8, 0, 0, 0};
    return s;
  }();
  return made;
}

void BM_ProjectOverview100k(benchmark::State& state) {
  const Schedule& s = far_apart_project();
  double health_ms = 1e300;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = Clock::now();
    auto r = analytics::run_health_checks(s, 1, wire::Thresholds{}, false);
    benchmark::DoNotOptimize(r);
    health_ms = std::min(health_ms, ms_since(t0));
  }
  double total_ms = 0.0;
  size_t points = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto o = analytics::build_project_overview(s, 1, 10.0, wire::Thresholds{});
    total_ms += ms_since(t0);
    points = o ? o->s_curve.size() : 0;
    benchmark::DoNotOptimize(o);
  }
  state.counters["health_ms"] = health_ms;
  state.counters["x_health"] = total_ms / static_cast<double>(state.iterations()) / health_ms;
  state.counters["curve_points"] = static_cast<double>(points);
}
BENCHMARK(BM_ProjectOverview100k)->Unit(benchmark::kMillisecond);

// Replaces one field of the generated XER's project row (1 is the first after "%R").
void set_project_field(std::string& xer, int index, const std::string& value) {
  size_t field = xer.find("%R\t", xer.find("%T\tPROJECT"));
  for (int i = 0; i < index; ++i) field = xer.find('\t', field) + 1;
  const size_t stop = xer.find_first_of("\t\r\n", field);
  xer.replace(field, stop - field, value);
}

// The generated XER with its data date moved by `month` months, so each update differs; with
// `other_project`, the project gets a short name and GUID of its own (another project key).
std::string update_xer(const std::string& base, int month, bool other_project) {
  std::string out = base;
  char date[32];
  std::snprintf(date, sizeof date, "2024-%02d-01 08:00", month + 1);
  set_project_field(out, 5, date);
  if (other_project) {
    set_project_field(out, 2, "OTHER-" + std::to_string(month));
    set_project_field(out, 10, "{OTHER-PROJECT-" + std::to_string(month) + "}");
  }
  return out;
}

struct Store {
  core::testing::TempDir folder;
  std::shared_ptr<core::Service> service;
  nlohmann::json args;
};

// `datasets` imports; the last is the current one. With `same_project`, all are updates of one project,
// else the others are other projects.
std::unique_ptr<Store> make_store(size_t datasets, bool same_project) {
  auto store = std::make_unique<Store>();
  auto opened = core::service_open(store->folder.path(), {});
  if (!opened) return nullptr;
  store->service = *opened;
  bench::XerSize size;
  size.tasks = 20'000;
  size.relationships = 30'000;
  size.wbs_nodes = 200;
  const std::string base = bench::generate_xer(size);
  for (size_t i = 0; i < datasets; ++i) {
    const bool other = !same_project && i + 1 < datasets;
    auto imported = core::import_schedule_file(*store->service, update_xer(base, static_cast<int>(i), other),
                                               "update-" + std::to_string(i) + ".xer");
    if (!imported) return nullptr;
    const std::string ref = "ds:" + std::to_string((*imported)["datasetId"].get<int64_t>()) + ":" +
                            std::to_string((*imported)["projects"][0]["id"].get<int64_t>());
    if (!other && !store->args.contains("baselineRef")) store->args["baselineRef"] = ref;
    store->args["datasetId"] = (*imported)["datasetId"];
    store->args["projectId"] = (*imported)["projects"][0]["id"];
  }
  return store;
}

double best_of_three(Store& store, const commands::ShellContext& shell) {
  double best = 1e300;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = Clock::now();
    auto r = commands::service_call(*store.service, shell, "progress_forecast", store.args);
    best = std::min(best, ms_since(t0));
    if (!r) return -1.0;
  }
  return best;
}

// x_one_update: ten updates of the project against one (every update is read and measured);
// x_others: one update among nine other projects against one alone (their keys are remembered, so
// their payloads are not read again).
void BM_ProgressForecastTenUpdates(benchmark::State& state) {
  auto one = make_store(1, true);
  auto ten = make_store(10, true);
  auto others = make_store(10, false);
  if (!one || !ten || !others) {
    state.SkipWithError("the generated updates cannot be imported");
    return;
  }
  const commands::ShellContext shell;
  const double one_ms = best_of_three(*one, shell);
  const double others_ms = best_of_three(*others, shell);
  if (one_ms < 0 || others_ms < 0) {
    state.SkipWithError("progress_forecast failed");
    return;
  }
  double total_ms = 0.0;
  size_t points = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto r = commands::service_call(*ten->service, shell, "progress_forecast", ten->args);
    total_ms += ms_since(t0);
    if (!r) {
      state.SkipWithError(r.error().text().c_str());
      return;
    }
    points = (*r)["updates"].size();
  }
  state.counters["one_update_ms"] = one_ms;
  state.counters["x_one_update"] = total_ms / static_cast<double>(state.iterations()) / one_ms;
  state.counters["updates"] = static_cast<double>(points);
  state.counters["x_others"] = others_ms / one_ms;
}
BENCHMARK(BM_ProgressForecastTenUpdates)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return norvo::bench::run_with_program_arenas(argc, argv); }
