/*
 * Keeps Monte Carlo jobs from registration to the recorded run. A job gets an id in a locked map,
 * its worker hands over the outcome through finish_mc_job, and callers poll, cancel or wait for it
 * by way of that map. Both the worker and the pollers may record the run in the store; the job's
 * run_id, behind its own lock, keeps it from being inserted twice. Jobs are held by shared
 * pointers, so one dropped from the map stays alive for whoever still uses it.
 */
#include "norvo/core/mc_jobs.hpp"

#include <vector>

#include "norvo/core/runs.hpp"
#include "norvo/core/service.hpp"
#include "norvo/text/number.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::core {

namespace {

// The part that the running, failed and done replies have in common.
struct JobProgress {
  uint64_t job_id = 0;
  uint64_t done = 0;
  uint64_t total = 0;
  double elapsed_ms = 0;
  std::string label;
};

// A job's status by its state: running, failed with its error, or done with its recorded run.
struct RunningJob {
  JobProgress progress;
  // Set by this default alone: mc_job_status fills in the other fields, so each reply type carries
  // its own fixed state text.
  std::string state = "running";
};

struct FailedJob {
  JobProgress progress;
  std::string state = "failed";
  std::string error;
};

struct DoneJob {
  JobProgress progress;
  std::string state = "done";
  int64_t run_id = 0;
  wire::McResult result;
  std::string label;
};

// What a recorded run keeps of its result for the list of runs.
struct McRunSummary {
  std::string label;
  uint64_t iterations = 0;
  uint64_t seed = 0;
  std::optional<LocalDateTime> deterministic;
  double confidence = 0;
  std::optional<LocalDateTime> p50;
  std::optional<LocalDateTime> p80;
  std::optional<LocalDateTime> p90;
  LocalDateTime mean;
  bool converged = false;
  bool cancelled = false;
  uint64_t risks = 0;
  uint64_t uncertain = 0;
};

}  // namespace
}  // namespace norvo::core

namespace norvo::records {

template <>
struct Record<core::JobProgress> {
  using T = core::JobProgress;
  static constexpr std::string_view name = "JobProgress";
  // The texts are the JSON keys of the reply, so a member can be renamed freely while a changed
  // text alters what clients receive.
  static constexpr auto fields = std::make_tuple(
      wire::required("jobId", &T::job_id), wire::required("done", &T::done), wire::required("total", &T::total),
      wire::required("elapsedMs", &T::elapsed_ms), wire::required("label", &T::label));
};

template <>
struct Record<core::RunningJob> {
  using T = core::RunningJob;
  static constexpr std::string_view name = "RunningJob";
  static constexpr auto fields =
      std::make_tuple(wire::required("progress", &T::progress), wire::required("state", &T::state));
};

template <>
struct Record<core::FailedJob> {
  using T = core::FailedJob;
  static constexpr std::string_view name = "FailedJob";
  static constexpr auto fields = std::make_tuple(
      wire::required("progress", &T::progress), wire::required("state", &T::state), wire::required("error", &T::error));
};

template <>
struct Record<core::DoneJob> {
  using T = core::DoneJob;
  static constexpr std::string_view name = "DoneJob";
  // The result is sent by its own pair of functions instead of a field table. record_mc_job stores
  // the JSON of the same mc_result_to_json.
  static constexpr auto fields = std::make_tuple(
      wire::required("progress", &T::progress), wire::required("state", &T::state), wire::required("runId", &T::run_id),
      wire::required<wire::ReplyBy<&wire::mc_result_to_json, &wire::write_mc_result>>("result", &T::result),
      wire::required("label", &T::label));
};

template <>
struct Record<core::McRunSummary> {
  using T = core::McRunSummary;
  static constexpr std::string_view name = "McRunSummary";
  static constexpr auto fields =
      std::make_tuple(wire::required("label", &T::label), wire::required("iterations", &T::iterations),
                      wire::required("seed", &T::seed), wire::required("deterministic", &T::deterministic),
                      wire::required("confidence", &T::confidence), wire::required("p50", &T::p50),
                      wire::required("p80", &T::p80), wire::required("p90", &T::p90), wire::required("mean", &T::mean),
                      wire::required("converged", &T::converged), wire::required("cancelled", &T::cancelled),
                      wire::required("risks", &T::risks), wire::required("uncertain", &T::uncertain));
};

}  // namespace norvo::records

namespace norvo::core {

namespace {

using nlohmann::json;

// Plain steady-clock ticks, which changes of the wall clock do not affect. The unit is the clock's
// own, so the lifetime in prune_finished is converted to it before the two are compared.
int64_t now_ticks() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

// Drops finished jobs: those recorded or failed for longer than the lifetime, then the oldest beyond the
// kept number.
void prune_finished(JobMap& map) {
  const int64_t now = now_ticks();
  const int64_t lifetime =
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(kFinishedJobLifetime).count();
  std::vector<uint64_t> finished;
  for (auto it = map.jobs.begin(); it != map.jobs.end();) {
    McJob& job = *it->second;
    if (!job.ended.load()) {
      ++it;
      continue;
    }
    // An ended job that is not settled holds a result that could not be recorded yet. Age alone
    // does not drop it, so later polls can try again, but it still counts towards the limit below.
    const bool settled = job.settled.load();
    if (settled && now - job.ended_at.load() > lifetime) {
      it = map.jobs.erase(it);
      continue;
    }
    finished.push_back(it->first);
    ++it;
  }
  // If 3 were kept and 5 had finished, i + 3 < 5 would hold for 0 and 1, and the first two would
  // go. Adding on the left avoids the unsigned wrap that finished.size() minus the kept number
  // would give when few jobs have finished.
  for (std::size_t i = 0; i + kKeptFinishedJobs < finished.size(); ++i) map.jobs.erase(finished[i]);
}

JobProgress job_progress(uint64_t id, const McJob& job, uint64_t done) {
  const auto since = std::chrono::steady_clock::now() - job.started;
  // A start that lies ahead of the current time is shown as 0 ms instead of a negative span.
  return {.job_id = id,
          .done = done,
          .total = job.total,
          .elapsed_ms = since.count() < 0 ? 0.0 : std::chrono::duration<double, std::milli>(since).count(),
          .label = job.label};
}

// Hands out a shared pointer, so the caller can use the job after the map's lock is released, even
// if it is pruned or unregistered meanwhile.
Result<std::shared_ptr<McJob>> find_job(Service& service, uint64_t id) {
  auto map = service.jobs.lock();
  if (!map) return map.take_error();
  auto it = (*map)->jobs.find(id);
  if (it == (*map)->jobs.end()) return Error("simulation " + uint_text(id) + " not found");
  return it->second;
}

}  // namespace

// Finished jobs are pruned only here, under the same lock as the insert, so they stay available to
// pollers at least until another job is registered.
Result<uint64_t> register_mc_job(Service& service, std::shared_ptr<McJob> job) {
  auto map = service.jobs.lock();
  if (!map) return map.take_error();
  prune_finished(**map);
  const uint64_t id = (*map)->next_id++;
  (*map)->jobs.emplace(id, std::move(job));
  return id;
}

// Removes only the map's reference and does not stop the job. An unknown id, or a map that cannot
// be locked, is passed over silently.
void unregister_mc_job(Service& service, uint64_t id) {
  if (auto map = service.jobs.lock()) (*map)->jobs.erase(id);
}

namespace {

// The run's own project, when it is published, gets its runs and Monte Carlo tables refreshed; no
// other published project is touched.
void republish_run_project(Service& service, const McJob& job) {
  auto published = service.ports.bi_published_list(service);
  // The run is already recorded at this point, so a failed listing or refresh is ignored instead
  // of being reported as a failure of the job.
  if (!published) return;
  for (const auto& entry : *published)
    if (entry.dataset_id == job.dataset_id && entry.project_id == job.project_id)
      (void)service.ports.bi_publish_project(service, entry.dataset_id, entry.project_id, {BiSection::Runs});
}

}  // namespace

// Returns the run's id, inserting the run at the first successful call. The run_id lock is held
// across the insert, so when the worker and a poll arrive together the second waits and then finds
// the id. The locks are taken in the order run_id, then store, and code that needs both must keep
// that order to avoid a deadlock. After a failed insert run_id stays empty, which lets a later
// call try again.
Result<int64_t> record_mc_job(Service& service, McJob& job, const wire::McResult& result) {
  bool newly_recorded = false;
  // The lambda bounds the lifetime of both locks: they are released when it returns, ahead of the
  // republishing below.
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
    // From here on prune_finished may drop the job by age.
    job.settled.store(true);
    newly_recorded = true;
    return *id;
  }();
  // Published once, when the run is recorded, with none of the service's locks held.
  if (newly_recorded) republish_run_project(service, job);
  return recorded_id;
}

void finish_mc_job(Service& service, McJob& job, McOutcome outcome) {
  // A copy, because the outcome is moved into its slot next and the recording then works without
  // holding the slot's lock.
  std::optional<wire::McResult> result;
  // A failure has nothing to record, so it is settled at once and may age out.
  if (auto* r = std::get_if<wire::McResult>(&outcome))
    result = *r;
  else
    job.settled.store(true);
  if (auto slot = job.outcome.lock()) **slot = std::move(outcome);
  // A failed recording is tried again by the next poll.
  if (result) (void)record_mc_job(service, job, *result);
  // The time is stored before the flag because prune_finished reads ended_at once it sees ended.
  // In the opposite order it could measure the age from an unset time and drop the job too early.
  job.ended_at.store(now_ticks());
  job.ended.store(true);
  // Wakes join_mc_jobs, which blocks on this flag.
  job.ended.notify_all();
}

Result<wire::Reply> mc_job_status(Service& service, uint64_t job_id) {
  auto found = find_job(service, job_id);
  if (!found) return found.take_error();
  McJob& job = **found;
  const uint64_t done = job.progress.load();
  // Copied out under the slot's lock, so recording and building the reply run without it.
  std::optional<McOutcome> outcome;
  {
    auto slot = job.outcome.lock();
    if (!slot) return slot.take_error();
    outcome = **slot;
  }
  JobProgress progress = job_progress(job_id, job, done);
  // A job reads as running until its worker has let go of it (the run recorded), so a job seen as ended is
  // also one the next start may drop.
  if (!outcome || !job.ended.load()) return wire::record_reply(RunningJob{.progress = std::move(progress)});
  if (auto* error = std::get_if<std::string>(&*outcome))
    return wire::record_reply(FailedJob{.progress = std::move(progress), .error = *error});
  // Refers to the local copy, so moving the result into the reply leaves the job's own outcome
  // intact for the next poll.
  auto& result = std::get<wire::McResult>(*outcome);
  // Usually just returns the id that the worker obtained. If the worker's attempt failed, this is
  // the next one, and another failure goes back to the caller.
  auto run_id = record_mc_job(service, job, result);
  if (!run_id) return run_id.take_error();
  return wire::record_reply(
      DoneJob{.progress = std::move(progress), .run_id = *run_id, .result = std::move(result), .label = job.label});
}

// Only raises a flag that the running simulation has to notice; the call does not wait for it. An
// unknown id also gives success, so cancelling a job that was already dropped is no error.
Status cancel_mc_job(Service& service, uint64_t job_id) {
  auto map = service.jobs.lock();
  if (!map) return map.take_error();
  if (auto it = (*map)->jobs.find(job_id); it != (*map)->jobs.end()) it->second->cancel.store(true);
  return ok_status();
}

void join_mc_jobs(Service& service) {
  // The jobs are copied out so that the map is not locked during the wait, which would hold up
  // polls and cancels.
  std::vector<std::shared_ptr<McJob>> running;
  if (auto map = service.jobs.lock())
    for (auto& [id, job] : (*map)->jobs) running.push_back(job);
  // Every copied job is told to stop before the first wait, so they wind down side by side and not
  // one after another.
  for (auto& job : running) job->cancel.store(true);
  // wait(false) returns at once for a job that has already ended.
  for (auto& job : running) job->ended.wait(false);
}

json mc_run_summary(const wire::McResult& r, const std::string& label) {
  // The list is indexed by percentile number, so pct(80) reads entry 80 and needs at least 81
  // entries. A shorter list gives an empty value.
  const auto pct = [&](std::size_t p) {
    return p < r.finish.percentiles.size() ? std::optional<LocalDateTime>(r.finish.percentiles[p]) : std::nullopt;
  };
  return wire::wire_json(McRunSummary{.label = label,
                                      .iterations = r.iterations,
                                      .seed = r.seed,
                                      .deterministic = r.deterministic_finish,
                                      .confidence = r.deterministic_confidence_pct,
                                      .p50 = pct(50),
                                      .p80 = pct(80),
                                      .p90 = pct(90),
                                      .mean = r.finish.mean,
                                      .converged = r.converged,
                                      .cancelled = r.cancelled,
                                      .risks = r.risks.size(),
                                      .uncertain = r.uncertain_activities});
}

}  // namespace norvo::core
