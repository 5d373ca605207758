#pragma once
// Background Monte Carlo jobs: the job record shared by the job map, the job's thread and the status
// polls; the status answer; recording a finished run exactly once; pruning; and the wait at shutdown.
//
// A job's thread stores its outcome once and then records the run itself, so a run that ends while
// nobody polls is still recorded; a poll that finds it unrecorded (the store was busy) records it then.
// The record lock serialises the two, so one run row is written per job.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "norvo/base/locked.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/mc_result.hpp"
#include "norvo/wire/reply.hpp"

namespace norvo::core {

struct Service;

inline constexpr const char* kRunTypeMonteCarlo = "monte-carlo";
inline constexpr const char* kStoppedUnexpectedly = "the simulation stopped unexpectedly";
// Finished jobs kept for their status: the newest few, and none longer than this once recorded or failed.
inline constexpr std::size_t kKeptFinishedJobs = 16;
inline constexpr std::chrono::minutes kFinishedJobLifetime{10};

// The outcome of a job: its result or an error text.
using McOutcome = std::variant<wire::McResult, std::string>;

struct McJob {
  std::string label;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  nlohmann::json config;  // the command's `config` as sent; the run's parameters
  int64_t dataset_id = 0;
  int64_t project_id = 0;
  uint64_t total = 0;  // the iterations the run makes
  std::atomic<uint64_t> progress{0};
  std::atomic<bool> cancel{false};
  base::Locked<std::optional<McOutcome>> outcome{"simulation outcome", base::LockRank::McJobOutcome};
  base::Locked<std::optional<int64_t>> run_id{"simulation record", base::LockRank::McJobRecord};
  // Failed, or its result recorded: nothing more to keep it for.
  std::atomic<bool> settled{false};
  // Set last by the job's thread, after which it touches nothing of the service.
  std::atomic<bool> ended{false};
  std::atomic<int64_t> ended_at{0};  // steady-clock ticks
};

// Enters the job under the next id (pruning finished jobs first).
Result<uint64_t> register_mc_job(Service& service, std::shared_ptr<McJob> job);
// Removes a job whose thread never started.
void unregister_mc_job(Service& service, uint64_t id);

// What the job's thread does last: stores the outcome, records a result, marks the job ended.
void finish_mc_job(Service& service, McJob& job, McOutcome outcome);

// Records a finished job's result once; the run id.
Result<int64_t> record_mc_job(Service& service, McJob& job, const wire::McResult& result);

// mc_status: {"state", "progress", ...}; "simulation {} not found" for an unknown or pruned id.
Result<wire::Reply> mc_job_status(Service& service, uint64_t job_id);
// mc_cancel: sets the job's flag when it exists.
Status cancel_mc_job(Service& service, uint64_t job_id);

// Cancels every running job and waits for each to end.
void join_mc_jobs(Service& service);

// The summary stored with every Monte Carlo run.
nlohmann::json mc_run_summary(const wire::McResult& result, const std::string& label);

}  // namespace norvo::core
