// What a large reply costs against the work behind it, on a generated export of a real project's shape and size
// (4,000 activities, 6,000 links, 6 calendars): `schedule_view` through the command entry, its reply
// written as text, against importing the same export, both as the processor time of every thread.
// `first_view_vs_import` is the share of an import that the view asked right after it costs (what the page
// asks once an import has answered: nothing of the new dataset prepared yet); `view_vs_import` the same for
// a view asked again; `tree_view_vs_import` the same for the view's reply built as a tree, dumped, freed and
// handed back (the way before text), so all stand in one run.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <algorithm>

#include "bench/program_arenas_main.hpp"
#include "norvo/analytics/analysis_views_json.hpp"
#include "norvo/analytics/schedule_view.hpp"
#include "norvo/commands/service_call.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/core/dataset_project.hpp"
#include "norvo/core/import.hpp"
#include "norvo/core/service.hpp"
#include "norvo/test_support/bench_folder.hpp"
#include "norvo/test_support/port_stand_ins.hpp"
#include "norvo/test_support/process_clock.hpp"
#include "norvo/test_support/xer_generator.hpp"

namespace {

using namespace norvo;

// The least processor time of a few runs of `f`, in milliseconds.
template <class F>
double least_cpu_ms(F&& f, int runs) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const double before = bench::process_cpu_ms();
    f();
    best = std::min(best, bench::process_cpu_ms() - before);
  }
  return best;
}

void BM_ScheduleViewAgainstImport(benchmark::State& state) {
  bench::BenchFolder folder;
  auto opened = core::service_open(folder.path, {});
  if (!opened) return state.SkipWithError(opened.error().text().c_str());
  std::shared_ptr<core::Service> service = *opened;
  service->ports = core::stand_in::all_ports();
  std::string bytes = bench::generate_xer(bench::project_export_size());
  const size_t name_at = bytes.find("PLANT-EXP-2024") + 10;
  int round = 0;
  int64_t dataset_id = 0;
  auto import_once = [&] {
    // A new file every time, so that none is a duplicate.
    bytes.replace(name_at, 4, std::to_string(1000 + round++ % 9000));
    auto r = core::import_schedule_file(*service, bytes, "project.xer");
    if (!r || (*r)["duplicate"] != false) throw std::runtime_error("import failed");
    dataset_id = (*r)["datasetId"];
  };
  import_once();
  auto schedule = core::load_dataset(*service, dataset_id);
  if (!schedule) return state.SkipWithError(schedule.error().text().c_str());
  const int64_t project_id = (*schedule)->projects.at(0).id;
  const nlohmann::json args = {{"datasetId", dataset_id}, {"projectId", project_id}};
  const commands::ShellContext shell;
  std::size_t reply_bytes = 0;
  auto view_of = [&](const nlohmann::json& view_args) {
    auto r = commands::service_reply(*service, shell, "schedule_view", view_args);
    if (!r) throw std::runtime_error(r.error().text());
    reply_bytes = std::move(*r).text().size();
  };
  auto view_text = [&] { view_of(args); };
  // A fresh import, then the view of its dataset: only the view is timed.
  auto least_first_view_ms = [&](int runs) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
      import_once();
      const nlohmann::json fresh = {{"datasetId", dataset_id}, {"projectId", project_id}};
      best = std::min(best, least_cpu_ms([&] { view_of(fresh); }, 1));
    }
    return best;
  };
  auto view_tree = [&] {
    auto project = core::load_dataset_project(*service, args);
    if (!project) throw std::runtime_error(project.error().text());
    const auto view = analytics::build_schedule_view(*project->schedule, project->project_id);
    {
      wire::Json tree = analytics::schedule_view_to_json(*view);
      benchmark::DoNotOptimize(wire::reply_text(tree).size());
    }
    malloc_trim(0);
  };
  for (auto _ : state) {
    const double import_ms = least_cpu_ms(import_once, 5);
    const double first_view_ms = least_first_view_ms(5);
    view_text();  // the first view of this dataset, untimed: what follows is a view asked again
    const double view_ms = least_cpu_ms(view_text, 10);
    const double tree_ms = least_cpu_ms(view_tree, 10);
    state.counters["import_cpu_ms"] = import_ms;
    state.counters["first_view_cpu_ms"] = first_view_ms;
    state.counters["first_view_vs_import"] = first_view_ms / import_ms;
    state.counters["view_cpu_ms"] = view_ms;
    state.counters["view_vs_import"] = view_ms / import_ms;
    state.counters["tree_view_vs_import"] = tree_ms / import_ms;
  }
  state.counters["reply_bytes"] = static_cast<double>(reply_bytes);
}
BENCHMARK(BM_ScheduleViewAgainstImport)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return norvo::bench::run_with_program_arenas(argc, argv); }
