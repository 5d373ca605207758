#include "norvo/core/mc_jobs.hpp"

#include <vector>

#include "norvo/core/runs.hpp"
#include "norvo/core/service.hpp"
#include "norvo/text/number.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::core {

namespace {

using nlohmann::json;

int64_t now_ticks() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

// Drops finished jobs: those recorded or failed for longer than the lifetime, then the oldest beyond the
// kept number.
void prune_finished(JobMap& map) {
  const int64_t now = now_ticks();
  const int64_t lifetime = std::chrono::duration_cast<std::chrono::steady_clock::duration>(kFinishedJobLifetime).count();
  std::vector<uint64_t> finished;
  for (auto it = map.jobs.begin(); it != map.jobs.end();) {
    McJob& job = *it->second;
    if (!job.ended.load()) {
      ++it;
      continue;
    }
    const bool settled = job.settled.load();
    if (settled && now - job.ended_at.load() > lifetime) {
      it = map.jobs.erase(it);
      continue;
    }
    finished.push_back(it->first);
    ++it;
  }
  for (std::size_t i = 0; i + kKeptFinishedJobs < finished.size(); ++i) map.jobs.erase(finished[i]);
}

json job_progress(uint64_t id, const McJob& job, uint64_t done) {
  json p = json::object();
  wire::json_field_u64(p, "jobId", id);
  wire::json_field_u64(p, "done", done);
  wire::json_field_u64(p, "total", job.total);
  const auto since = std::chrono::steady_clock::now() - job.started;
  wire::json_field_f64(p, "elapsedMs", since.count() < 0 ? 0.0 : std::chrono::duration<double, std::milli>(since).count());
  wire::json_field_string(p, "label", job.label);
  return p;
}

Result<std::shared_ptr<McJob>> find_job(Service& service, uint64_t id) {
  auto map = service.jobs.lock();
  if (!map) return map.take_error();
  auto it = (*map)->jobs.find(id);
  if (it == (*map)->jobs.end()) return Error("simulation " + uint_text(id) + " not found");
  return it->second;
}

}  // namespace

Result<uint64_t> register_mc_job(Service& service, std::shared_ptr<McJob> job) {
  auto map = service.jobs.lock();
  if (!map) return map.take_error();
  prune_finished(**map);
  const uint64_t id = (*map)->next_id++;
  (*map)->jobs.emplace(id, std::move(job));
  return id;
}

void unregister_mc_job(Service& service, uint64_t id) {
  if (auto map = service.jobs.lock()) (*map)->jobs.erase(id);
}

namespace {

// The run's own project, when it is published, gets its runs and Monte Carlo tables refreshed; no
// other published project is touched.
void republish_run_project(Service& service, const McJob& job) {
  auto published = service.ports.bi_published_list(service);
  if (!published) return;
  for (const auto& entry : *published)
    if (entry.dataset_id == job.dataset_id && entry.project_id == job.project_id)
      (void)service.ports.bi_publish_project(service, entry.dataset_id, entry.project_id, {4});
}

}  // namespace

Result<int64_t> record_mc_job(Service& service, McJob& job, const wire::McResult& result) {
  bool newly_recorded = false;
  auto recorded_id = [&]() -> Result<int64_t> {
    auto recorded = job.run_id.lock();
    if (!recorded) return recorded.take_error();
    if (**recorded) return ***recorded;
    const json summary = mc_run_summary(result, job.label);
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto id = store_insert_mc_run(**store, kRunTypeMonteCarlo, job.dataset_id, job.project_id, current_user(service),
                                  kEngineVersion, result.elapsed_ms, job.config, summary, result.seed,
                                  result.iterations, wire::mc_result_to_json(result));
    if (!id) return id.take_error();
    **recorded = *id;
    job.settled.store(true);
    newly_recorded = true;
    return *id;
  }();
  // Published once, when the run is recorded, with none of the service's locks held.
  if (newly_recorded) republish_run_project(service, job);
  return recorded_id;
}

void finish_mc_job(Service& service, McJob& job, McOutcome outcome) {
  std::optional<wire::McResult> result;
  if (auto* r = std::get_if<wire::McResult>(&outcome)) result = *r;
  else job.settled.store(true);
  if (auto slot = job.outcome.lock()) **slot = std::move(outcome);
  // A failed recording is tried again by the next poll.
  if (result) (void)record_mc_job(service, job, *result);
  job.ended_at.store(now_ticks());
  job.ended.store(true);
  job.ended.notify_all();
}

Result<json> mc_job_status(Service& service, uint64_t job_id) {
  auto found = find_job(service, job_id);
  if (!found) return found.take_error();
  McJob& job = **found;
  const uint64_t done = job.progress.load();
  std::optional<McOutcome> outcome;
  {
    auto slot = job.outcome.lock();
    if (!slot) return slot.take_error();
    outcome = **slot;
  }
  json answer = json::object();
  wire::json_field_value(answer, "progress", job_progress(job_id, job, done));
  if (!outcome) {
    wire::json_field_string(answer, "state", "running");
    return answer;
  }
  if (auto* error = std::get_if<std::string>(&*outcome)) {
    wire::json_field_string(answer, "state", "failed");
    wire::json_field_string(answer, "error", *error);
    return answer;
  }
  const auto& result = std::get<wire::McResult>(*outcome);
  auto run_id = record_mc_job(service, job, result);
  if (!run_id) return run_id.take_error();
  wire::json_field_string(answer, "state", "done");
  wire::json_field_i64(answer, "runId", *run_id);
  wire::json_field_value(answer, "result", wire::mc_result_to_json(result));
  wire::json_field_string(answer, "label", job.label);
  return answer;
}

Status cancel_mc_job(Service& service, uint64_t job_id) {
  auto map = service.jobs.lock();
  if (!map) return map.take_error();
  if (auto it = (*map)->jobs.find(job_id); it != (*map)->jobs.end()) it->second->cancel.store(true);
  return ok_status();
}

void join_mc_jobs(Service& service) {
  std::vector<std::shared_ptr<McJob>> running;
  if (auto map = service.jobs.lock())
    for (auto& [id, job] : (*map)->jobs) running.push_back(job);
  for (auto& job : running) job->cancel.store(true);
  for (auto& job : running) job->ended.wait(false);
}

json mc_run_summary(const wire::McResult& r, const std::string& label) {
  const auto text = [](const LocalDateTime& t) { return wire::json_datetime(t); };
  json s = json::object();
  wire::json_field_string(s, "label", label);
  wire::json_field_u64(s, "iterations", r.iterations);
  wire::json_field_u64(s, "seed", r.seed);
  wire::json_field_value(s, "deterministic", r.deterministic_finish ? text(*r.deterministic_finish) : json(nullptr));
  wire::json_field_f64(s, "confidence", r.deterministic_confidence_pct);
  const auto pct = [&](std::size_t p) { return p < r.finish.percentiles.size() ? text(r.finish.percentiles[p]) : json(nullptr); };
  wire::json_field_value(s, "p50", pct(50));
  wire::json_field_value(s, "p80", pct(80));
  wire::json_field_value(s, "p90", pct(90));
  wire::json_field_value(s, "mean", text(r.finish.mean));
  wire::json_field_bool(s, "converged", r.converged);
  wire::json_field_bool(s, "cancelled", r.cancelled);
  wire::json_field_u64(s, "risks", r.risks.size());
  wire::json_field_u64(s, "uncertain", r.uncertain_activities);
  return s;
}

}  // namespace norvo::core
