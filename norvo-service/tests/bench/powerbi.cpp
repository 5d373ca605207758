// Power BI publishing of a generated 10,000-activity project with 3 baselines, 5 saved scenarios, 5
// recorded Monte Carlo runs and 50 risks. BM_PublishFull reports rows per second, the peak memory beyond what was
// resident and how long the BI database's write lock was held (polled from a second connection) against the whole
// publish; BM_PublishRisksOnly the risk-only republish against the full one; BM_PublishScenarios the scenario republish
// against the full publish, and each scenario's re-run (copy, edits, engine run, rows) against one bare engine pass
// over the project; BM_Denormalise the four set-based updates alone at 10,000 and 50,000 activities, with the time per
// activity (flat when no step is quadratic); BM_CsvCopies the per-project copies; BM_AllProjectsRebuild the
// all-projects copies over 10 published projects.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include "bench/program_arenas_main.hpp"
#include "norvo/base/project_key.hpp"
#include "norvo/bi/bi_database.hpp"
#include "norvo/bi/csv_copies.hpp"
#include "norvo/bi/publish.hpp"
#include "norvo/bi/published.hpp"
#include "norvo/bi/row_writer.hpp"
#include "norvo/bi/section_scenarios.hpp"
#include "norvo/core/baselines.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/core/import.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/core/risks.hpp"
#include "norvo/core/runs.hpp"
#include "norvo/core/scenarios.hpp"
#include "norvo/test_support/memory_probe.hpp"
#include "norvo/test_support/port_stand_ins.hpp"
#include "norvo/test_support/temp_dir.hpp"
#include "norvo/test_support/xer_generator.hpp"

namespace {

using namespace norvo;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Shared by the full publishes and the all-projects rebuild, so both cover the same sections.
const core::BiSections kAll = core::every_bi_section();

// The steady clock never steps back, so a change of system time cannot distort a measurement.
double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

struct Published {
  std::unique_ptr<test_support::TempDir> folder = std::make_unique<test_support::TempDir>();  // goes last
  // Initialised from folder, so it has to be declared after it. The heap-allocated TempDir stays
  // put when a Published is moved, and the path remains valid.
  std::filesystem::path dir = folder->path();
  // Declared after folder and therefore released first, while the directory still exists.
  std::shared_ptr<core::Service> service;
  std::vector<std::pair<int64_t, int64_t>> projects;  // dataset id, project id
};

json mc_result(int iterations) {
  json fp = json::array(), cp = json::array(), scatter = json::array(), hist = json::array();
  // 101 entries, for percentiles 0 to 100. The month rises every 20 steps and the day cycles from
  // 10 to 19, so i = 37 gives 2025-02-17 and i = 100 gives 2025-06-10; the text is always a valid
  // date. Costs climb by 1,000 a step, from 1,000,000 to 1,100,000.
  for (int i = 0; i <= 100; ++i) {
    fp.push_back("2025-0" + std::to_string(1 + i / 20) + "-1" + std::to_string(i % 10) + " 17:00");
    cp.push_back(1e6 + i * 1000.0);
  }
  // The number of points is fixed at 3,000 and does not follow the iterations argument.
  for (int i = 0; i < 3000; ++i) scatter.push_back({"2025-03-10 17:00", 1e6 + i});
  for (int i = 0; i < 40; ++i)
    hist.push_back({{"from", "2025-03-01"}, {"to", "2025-03-02"}, {"count", 10}, {"cumulativePct", i * 2.5}});
  return {{"dataDate", "2024-06-03 08:00"},
          {"iterations", iterations},
          {"finish", {{"percentiles", fp}, {"mean", "2025-03-10"}, {"stdevDays", 4.5}}},
          {"cost", {{"percentiles", cp}, {"histogram", hist}, {"scatter", scatter}, {"deterministic", 1e6}}},
          {"histogram", hist}};
}

// A data folder with `count` generated projects of `tasks` activities each, every one with its
// baselines, runs and risks; published unless told otherwise.
Published make_published(size_t count, size_t tasks, bool publish) {
  Published out;
  auto opened = core::service_open(out.dir, {});
  // There is no benchmark state to mark here, so setup failures are thrown.
  if (!opened) throw std::runtime_error(opened.error().text());
  out.service = *opened;
  out.service->ports = core::stand_in::all_ports();
  out.service->ports.bi_published_list = bi::bi_published_port;
  out.service->ports.bi_publish_project = bi::bi_publish_project;
  out.service->ports.bi_unpublish_project = bi::bi_unpublish_project;
  core::Service& service = *out.service;
  for (size_t n = 0; n < count; ++n) {
    // Sizes scale with the activities: 10,000 tasks come with 15,000 relationships and 200 WBS
    // nodes.
    bench::XerSize size;
    size.tasks = tasks;
    size.relationships = tasks * 3 / 2;
    size.wbs_nodes = tasks / 50;
    std::string bytes = bench::generate_xer(size);
    bytes += '\n';  // a distinct file each time
    bytes += std::to_string(n);
    auto imported = core::import_schedule_file(service, bytes, "plant" + std::to_string(n) + ".xer");
    if (!imported) throw std::runtime_error(imported.error().text());
    const int64_t ds = (*imported)["datasetId"].get<int64_t>();
    const int64_t project = (*imported)["projects"][0]["id"].get<int64_t>();
    auto schedule = core::load_dataset(service, ds);
    if (!schedule) throw std::runtime_error(schedule.error().text());
    const std::string key = base::make_project_key(**schedule, project);
    {
      // The enclosing block drops this handle before bi_publish_project is called with the same
      // service.
      auto store = service.store.lock();
      if (!store) throw std::runtime_error(store.error().text());
      for (int b = 0; b < 3; ++b)
        (void)core::store_insert_baseline(**store, key, ds, project, "BL" + std::to_string(b), "dataset", std::nullopt,
                                          std::nullopt, "bench");
      for (int r = 0; r < 5; ++r)
        (void)core::store_insert_mc_run(**store, "monte-carlo", ds, project, std::nullopt, core::kEngineVersion, 10.0,
                                        json::object(), {{"label", "run " + std::to_string(r)}}, 1, 1000,
                                        mc_result(1000));
      // BM_PublishScenarios expects exactly five published scenarios and divides its re-run time
      // by 5, so this count and those two figures have to change together.
      for (int k = 0; k < 5; ++k) {
        // Longer activities along the network, one disabled edit, and a fragnet in the last one.
        json list = json::array();
        // Codes step by 370 across all scenarios, so no activity is edited twice: k = 0 starts at
        // A10000 and k = 4, e = 3 reaches A17030. Values run from 2 to 5, and the edit with e = 3
        // is the disabled one.
        for (int e = 0; e < 4; ++e)
          list.push_back({{"op", "duration"},
                          {"activity", std::string("A").append(std::to_string(10000 + (k * 4 + e) * 370))},
                          {"mode", "delta"},
                          {"value", 2 + e},
                          {"enabled", e != 3}});
        if (k == 4)
          list.push_back(
              {{"op", "fragnet"}, {"code", "NEW1"}, {"name", "Added"}, {"durationDays", 3}, {"preds", {{"A10000"}}}});
        (void)core::store_save_scenario(**store, std::nullopt, key, ds, project, "what-if",
                                        std::string("S").append(std::to_string(k)), std::nullopt,
                                        {{"edits", list}, {"events", json::array()}}, std::nullopt);
      }
      // Risks are stored under the project key alone, without the dataset id that the other
      // records carry.
      for (int k = 0; k < 50; ++k)
        (void)core::store_save_risk(**store, std::nullopt, key,
                                    {{"title", "risk " + std::to_string(k)},
                                     {"probability", 30},
                                     {"schedule", {{"min", 1}, {"ml", 3}, {"max", 9}}}},
                                    std::nullopt);
    }
    out.projects.push_back({ds, project});
    if (publish) {
      auto r = bi::bi_publish_project(service, ds, project, kAll);
      if (!r) throw std::runtime_error(r.error().text());
    }
  }
  return out;
}

Published& ten_thousand() {
  // Built on first use and then shared by four benchmarks, so a run filtered to the others never
  // pays for it. Callers fetch it before their timed loop. The project is already published at
  // this point, which makes every later publish a republish.
  static Published p = make_published(1, 10000, true);
  return p;
}

// The longest stretch during which a second connection could not take the write lock.
class LockProbe {
 public:
  // The path is captured by value, so the thread owns its copy and does not depend on the caller's
  // argument.
  explicit LockProbe(const std::filesystem::path& data) : thread_([this, data] { run(data); }) {}
  // Joins the thread if the caller never called stop(); destroying a joinable std::thread would
  // end the program.
  ~LockProbe() { stop(); }
  // Can be called repeatedly, since the second call finds nothing to join. The join comes before
  // longest_ is read, because the thread writes that plain double without a lock.
  double stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    return longest_;
  }

 private:
  void run(const std::filesystem::path& data) {
    auto db = base::Db::open(bi::bi_db_path(data).string(), 0x2 /* SQLITE_OPEN_READWRITE */);
    // Without a connection the probe measures nothing and stop() returns 0.
    if (!db) return;
    bool held = false;
    Clock::time_point held_since = Clock::now();
    while (!done_) {
      // BEGIN IMMEDIATE asks SQLite for the write lock straight away, where a plain BEGIN would
      // wait for the first write. A failure is counted as the lock being held elsewhere, and a
      // success is rolled back at once so that the publisher can have it.
      const bool free = db->exec("BEGIN IMMEDIATE").ok();
      if (free) (void)db->exec("ROLLBACK");
      const auto now = Clock::now();
      if (!free && !held) {
        held = true;
        held_since = now;
      }
      // A stretch counts once the lock is seen free again. Refused from 10 ms and granted at 24
      // ms, it is 14 ms, and it replaces longest_ only if it is longer; separate stretches are not
      // added up.
      if (free && held) {
        longest_ = std::max(longest_, std::chrono::duration<double>(now - held_since).count());
        held = false;
      }
      // Sets the resolution of the measurement and keeps the probe from competing constantly for
      // the lock it is watching.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  // Written by the stopping thread and read by the polling one, hence atomic.
  std::atomic<bool> done_{false};
  double longest_ = 0.0;
  // Must stay the last member: members are initialised in declaration order, and the thread uses
  // done_ and longest_ as soon as it starts.
  std::thread thread_;
};

uint64_t rows_of(const json& answer) {
  uint64_t rows = 0;
  // Adds up the counts of all entries under "rows", so {"scenarios": 5, "risks": 50} gives 55. The
  // answer must contain that key, because the const lookup does not create a missing one.
  for (const auto& entry : answer["rows"].items()) rows += entry.value().get<uint64_t>();
  return rows;
}

void BM_PublishFull(benchmark::State& state) {
  Published& p = ten_thousand();
  const auto [ds, project] = p.projects[0];
  uint64_t rows = 0;
  double publish_s = 0, lock_s = 0;
  long peak_kb = 0;
  for (auto _ : state) {
    // Read before the peak is reset, so that the difference taken below covers this publish and
    // not the setup or an earlier iteration.
    const long before = bench::status_kb("VmRSS");
    bench::reset_peak_rss();
    // Started before the clock is read and stopped after publish_s is updated, so creating and
    // joining the thread stay out of the publish time.
    LockProbe probe(p.service->data_dir);
    const auto t = Clock::now();
    auto r = bi::bi_publish_project(*p.service, ds, project, kAll);
    publish_s += seconds_since(t);
    lock_s += probe.stop();
    if (!r) state.SkipWithError(r.error().text().c_str());
    if (r) rows += rows_of(*r);
    // Keeps the worst iteration, while the times are summed.
    peak_kb = std::max(peak_kb, bench::peak_rss_kb() - before);
  }
  // Divides by the publish time measured here, not the library's own, which also includes the
  // probe and the memory readings.
  state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(rows) / publish_s);
  state.counters["peak_MB"] = static_cast<double>(peak_kb) / 1024.0;
  state.counters["lock_share"] = lock_s / publish_s;
  // lock_s sums the longest stretch of each iteration and kAvgIterations divides by their number:
  // 0.06 s over three iterations shows as 20 ms.
  state.counters["lock_ms"] = benchmark::Counter(lock_s * 1000.0, benchmark::Counter::kAvgIterations);
}

void BM_PublishRisksOnly(benchmark::State& state) {
  Published& p = ten_thousand();
  const auto [ds, project] = p.projects[0];
  // One full publish, timed outside the loop, is the yardstick. The project was already published,
  // so both sides of the ratio are republishes.
  const auto t_full = Clock::now();
  (void)bi::bi_publish_project(*p.service, ds, project, kAll);
  const double full_s = seconds_since(t_full);
  double risk_s = 0;
  int64_t n = 0;
  for (auto _ : state) {
    const auto t = Clock::now();
    auto r = bi::bi_publish_project(*p.service, ds, project, {core::BiSection::RiskRegister});
    risk_s += seconds_since(t);
    ++n;
    if (!r) state.SkipWithError(r.error().text().c_str());
  }
  // Mean risk-only time over the full time: 0.5 s across five iterations against a 2 s full
  // publish gives 0.05.
  state.counters["vs_full"] = risk_s / static_cast<double>(n) / full_s;
}

void BM_PublishScenarios(benchmark::State& state) {
  Published& p = ten_thousand();
  const auto [ds, project] = p.projects[0];
  auto prepared = core::prepare_run_schedule(*p.service, ds, project);
  if (!prepared) {
    state.SkipWithError(prepared.error().text().c_str());
    return;
  }
  // The same timer is restarted for each of the one-off measurements that follow, so every reading
  // has to be taken before the next restart.
  auto t = Clock::now();
  (void)wire::schedule_dataset_project((*prepared)->engine_schedule, project);
  const double pass_s = seconds_since(t);
  // The re-runs alone: each scenario's copy, edits, engine run and rows.
  auto schedule = core::load_dataset(*p.service, ds);
  if (!schedule) {
    state.SkipWithError(schedule.error().text().c_str());
    return;
  }
  // Built before the timer restarts, so the lookups do not count towards the re-runs.
  const bi::PublishLookups lookups = bi::build_publish_lookups(**schedule, project);
  bi::ScenarioSectionRows rows;
  std::vector<std::string> warnings;
  t = Clock::now();
  (void)bi::gather_scenario_rows(*p.service, ds, project, base::make_project_key(**schedule, project), lookups, rows,
                                 warnings);
  const double rerun_s = seconds_since(t);
  t = Clock::now();
  (void)bi::bi_publish_project(*p.service, ds, project, kAll);
  const double full_s = seconds_since(t);
  double section_s = 0;
  int64_t n = 0;
  for (auto _ : state) {
    t = Clock::now();
    auto r = bi::bi_publish_project(*p.service, ds, project, {core::BiSection::Scenarios});
    section_s += seconds_since(t);
    ++n;
    if (!r) state.SkipWithError(r.error().text().c_str());
    // A publish can succeed and still leave scenarios out; that would make the section look
    // cheaper than it is.
    if (r && (*r)["rows"]["scenarios"] != 5) state.SkipWithError("not every scenario was published");
  }
  const double per_publish = section_s / static_cast<double>(n);
  // Time per scenario in units of a bare pass: 1 s for the five against a 0.1 s pass gives 2.
  state.counters["rerun_vs_pass"] = rerun_s / 5.0 / pass_s;
  state.counters["rows"] = static_cast<double>(rows.scenarios.size() + rows.activities.size());
  state.counters["vs_full"] = per_publish / full_s;
}

void BM_Denormalise(benchmark::State& state) {
  const int64_t activities = state.range(0);
  // Declared before db, so the directory outlives the connection.
  const test_support::TempDir folder;
  const std::filesystem::path& dir = folder.path();
  auto db = bi::bi_open_at(dir);
  if (!db) {
    state.SkipWithError(db.error().text().c_str());
    return;
  }
  const std::string pk = "1-1";
  {
    (void)db->exec("BEGIN IMMEDIATE");
    // The rows are written directly under a made-up project key, with no import or publish, which
    // leaves the updates as the only thing measured.
    bi::BiWriteContext ctx{pk, &*db, {}};
    std::vector<bi::BiRow> acts, flags, base, mc;
    for (int64_t i = 0; i < activities; ++i) {
      // Appended, not "A" + text: g++ 12 reports a false overlap in the inlined copy of that form.
      std::string code = "A", name = "Activity ";
      code += std::to_string(i);
      name += std::to_string(i);
      acts.push_back({i, std::move(code), std::move(name)});
      // These three kinds of row carry the activity's number i but neither its code nor its name;
      // i is what matches them to the activities rows.
      flags.push_back({std::string("DCMA-01"), i});
      base.push_back({int64_t{1}, i});
      mc.push_back({int64_t{1}, i});
    }
    (void)bi::bi_write_table_rows(ctx, "activities", std::move(acts));
    (void)bi::bi_write_table_rows(ctx, "health_flags", std::move(flags));
    (void)bi::bi_write_table_rows(ctx, "baseline_activities", std::move(base));
    (void)bi::bi_write_table_rows(ctx, "mc_activities", std::move(mc));
    (void)db->exec("COMMIT");
  }
  double total = 0;
  int64_t n = 0;
  for (auto _ : state) {
    // The clock covers the whole transaction, commit included. Nothing resets the rows between
    // iterations, so later ones run over rows that have already been updated.
    const auto t = Clock::now();
    (void)db->exec("BEGIN IMMEDIATE");
    auto st = bi::bi_denormalise(*db, pk);
    (void)db->exec("COMMIT");
    total += seconds_since(t);
    ++n;
    if (!st) state.SkipWithError(st.error().text().c_str());
  }
  // Mean seconds per iteration, spread over the activities and scaled to microseconds: 0.3 s over
  // three iterations at 10,000 activities is 10.
  state.counters["us_per_activity"] = total / static_cast<double>(n) / static_cast<double>(activities) * 1e6;
  db->close();
}

void BM_CsvCopies(benchmark::State& state) {
  Published& p = ten_thousand();
  const std::string pk = bi::bi_project_key(p.projects[0].first, p.projects[0].second);
  auto db = bi::bi_open_at(p.service->data_dir);
  // One iteration writes a copy of every table in the catalogue for this one project. A failing
  // table marks the benchmark, and the remaining tables are still written.
  for (auto _ : state)
    for (const auto& table : bi::bi_catalogue())
      if (auto st = bi::bi_write_project_csv(*db, table, pk, bi::bi_data_path(p.service->data_dir, pk)); !st)
        state.SkipWithError(st.error().text().c_str());
}

void BM_AllProjectsRebuild(benchmark::State& state) {
  // A separate data folder from ten_thousand(), built and published on the first call, before the
  // timed loop.
  static Published p = make_published(10, 2000, true);
  for (auto _ : state) {
    auto r = bi::bi_rebuild_all_csv(*p.service, kAll);
    if (!r) state.SkipWithError(r.error().text().c_str());
  }
}

// With a fixed iteration count the library does not call the function again to find one, so the
// one-off measurements in these bodies run once per benchmark.
BENCHMARK(BM_PublishFull)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PublishRisksOnly)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PublishScenarios)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Denormalise)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CsvCopies)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AllProjectsRebuild)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) { return norvo::bench::run_with_program_arenas(argc, argv); }
