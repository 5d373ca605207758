// The Power BI project generator over 10 published projects of 2,000 activities each.
// BM_WriteMasterProject: the master project written whole (rebuild), with its files and bytes, the
// writer's time and its share of the whole export command (publish one, publish all, rebuild the
// all-projects copies, write) measured in the same run. BM_KeepMasterProject: the export of a kept
// master project (only the project selectors change) against a full write, in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>

#include "bench/program_arenas_main.hpp"
#include "norvo/bi/publish.hpp"
#include "norvo/bi/published.hpp"
#include "norvo/commands/service_call.hpp"
#include "norvo/core/import.hpp"
#include "norvo/core/service.hpp"
#include "norvo/pbip/names.hpp"
#include "norvo/pbip/project_writer.hpp"
#include "norvo/test_support/port_stand_ins.hpp"
#include "norvo/test_support/temp_dir.hpp"
#include "norvo/test_support/xer_generator.hpp"

namespace {

using namespace norvo;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Members are destroyed in reverse order, so the service is released before the folder it works
// in. The folder sits behind a pointer so that the struct can be moved out of the lambda in
// ten_projects.
struct Published {
  std::unique_ptr<test_support::TempDir> folder = std::make_unique<test_support::TempDir>();  // goes last
  std::filesystem::path dir = folder->path();
  std::shared_ptr<core::Service> service;
  int64_t dataset_id = 0, project_id = 0;
};

// Built on the first call and shared by both benchmarks, which call it before their timed loops,
// so the ten imports do not count in the measured time. A failed step throws. The ids kept are
// those of the last project imported.
Published& ten_projects() {
  static Published p = [] {
    Published out;
    auto opened = core::service_open(out.dir / "data", {});
    if (!opened) throw std::runtime_error(opened.error().text());
    out.service = *opened;
    core::Ports& ports = out.service->ports;
    // Replaces the whole set of ports, so the real bi functions must be assigned after it or they
    // would be overwritten.
    ports = core::stand_in::all_ports();
    ports.bi_published_list = bi::bi_published_port;
    ports.bi_publish_project = bi::bi_publish_project;
    ports.bi_unpublish_project = bi::bi_unpublish_project;
    ports.bi_publish_all = bi::bi_publish_all;
    ports.bi_project_label = bi::bi_project_label;
    const std::filesystem::path root = out.dir / "pbi";
    // Captures the path by value, because the service calls this after the local root is gone.
    ports.pbi_default_root = [root] { return root; };
    for (int n = 0; n < 10; ++n) {
      bench::XerSize size;
      size.tasks = 2000;
      size.relationships = 3000;
      size.wbs_nodes = 40;
      // Every round asks for the same size, so the number on the last line keeps the ten texts
      // different.
      std::string bytes = bench::generate_xer(size) + "\n" + std::to_string(n);
      auto imported = core::import_schedule_file(*out.service, bytes, "plant" + std::to_string(n) + ".xer");
      if (!imported) throw std::runtime_error(imported.error().text());
      out.dataset_id = (*imported)["datasetId"].get<int64_t>();
      out.project_id = (*imported)["projects"][0]["id"].get<int64_t>();
      auto r = bi::bi_publish_project(*out.service, out.dataset_id, out.project_id, core::every_bi_section());
      if (!r) throw std::runtime_error(r.error().text());
    }
    return out;
  }();
  return p;
}

// Runs the export command for all projects and returns its elapsed milliseconds. The arguments are
// built before the clock starts, and the reply is destroyed after it is read. A failed command
// throws instead of returning a time.
double export_ms(Published& p, bool rebuild) {
  const commands::ShellContext shell;
  const json args = {{"datasetId", p.dataset_id},
                     {"projectId", p.project_id},
                     {"allProjects", true},
                     {"rebuild", rebuild},
                     {"open", false}};
  const auto t = Clock::now();
  auto r = commands::service_call(*p.service, shell, "powerbi_export", args);
  if (!r) throw std::runtime_error(r.error().text());
  return ms_since(t);
}

// Both results are set to zero first, so earlier values do not add up. Directories are walked but
// not counted, and a missing folder throws.
void count_files(const std::filesystem::path& dir, double& files, double& bytes) {
  files = bytes = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    ++files;
    bytes += static_cast<double>(e.file_size());
  }
}

void BM_WriteMasterProject(benchmark::State& state) {
  Published& p = ten_projects();
  // The key is the dataset id and the project id joined by a hyphen: dataset 3 with project 1
  // gives 3-1.
  auto label = bi::bi_project_label(*p.service, std::to_string(p.dataset_id) + "-" + std::to_string(p.project_id));
  if (!label) {
    state.SkipWithError(label.error().text().c_str());
    return;
  }
  // Must stay the same folder that ten_projects hands out as pbi_default_root, and the data path
  // below must stay inside the folder the service was opened on.
  const std::filesystem::path root = p.dir / "pbi";
  const std::string data = (p.dir / "data" / "powerbi" / "data" / "_all").string();
  double writer = 0, whole = 0;
  // Each iteration times the writer alone and then the full export with rebuild. The benchmark's
  // own time covers both, so only the counters tell them apart.
  for (auto _ : state) {
    const auto t = Clock::now();
    auto r = pbip::pbip_write_master(root, *label, data, true);
    if (!r) {
      state.SkipWithError(r.error().text().c_str());
      return;
    }
    writer += ms_since(t);
    whole += export_ms(p, true);
  }
  // Counted once after the loop, so the figures describe the files left by the last iteration and
  // are not summed over the runs.
  double files = 0, bytes = 0;
  count_files(root / "All Projects" / "Norvo Master", files, bytes);
  const double n = static_cast<double>(state.iterations());
  state.counters["files"] = files;
  state.counters["bytes"] = bytes;
  state.counters["writer_ms"] = writer / n;
  state.counters["export_ms"] = whole / n;
  // Both sums cover the same iterations, so their ratio equals the ratio of the means: 600 ms of
  // writing against 2,400 ms of export gives 0.25.
  state.counters["writer_share"] = writer / whole;
}

void BM_KeepMasterProject(benchmark::State& state) {
  Published& p = ten_projects();
  double kept = 0, written = 0;
  for (auto _ : state) {
    // The rebuild goes first so that the second export finds a master project just written and can
    // keep it. Swapping the two would let the first kept export run with no such project prepared
    // by this benchmark.
    written += export_ms(p, true);
    kept += export_ms(p, false);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["kept_ms"] = kept / n;
  state.counters["written_ms"] = written / n;
  state.counters["kept_vs_written"] = kept / written;
}

// The iteration count is fixed at three, so the library does not choose it from the elapsed time;
// n in both functions is therefore 3.
BENCHMARK(BM_WriteMasterProject)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KeepMasterProject)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return norvo::bench::run_with_program_arenas(argc, argv); }
