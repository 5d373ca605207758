// mc_start, mc_status, mc_cancel, mc_run, mc_config_get and mc_config_set: Monte Carlo runs in the
// background or on the call's thread, and the project's saved simulation setup.
#include <exception>
#include <system_error>
#include <thread>

#include "handlers.hpp"
#include "norvo/base/args.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/commands/run_record.hpp"
#include "norvo/core/dataset_project.hpp"
#include "norvo/core/mc_config.hpp"
#include "norvo/core/mc_jobs.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/core/replies.hpp"
#include "norvo/core/service.hpp"
#include "norvo/core/settings.hpp"
#include "norvo/risk/monte_carlo.hpp"
#include "norvo/text/datetime_text.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::commands::handlers {
namespace {

// The answer of mc_start; the caller hands the number back as "jobId" to mc_status and mc_cancel.
struct StartedJob {
  uint64_t job_id = 0;
};

}  // namespace
}  // namespace norvo::commands::handlers

namespace norvo::records {

template <>
struct Record<commands::handlers::StartedJob> {
  using T = commands::handlers::StartedJob;
  static constexpr std::string_view name = "StartedJob";
  static constexpr auto fields = std::make_tuple(wire::required("jobId", &T::job_id));
};

}  // namespace norvo::records

namespace norvo::commands::handlers {

namespace {

// What mc_start and mc_run both need before simulating. The schedule is a shared pointer to const,
// so a job's thread can hold it without a copy and neither holder can change it.
struct Prepared {
  core::BuiltMcConfig built;
  std::shared_ptr<const wire::PreparedRun> run;
  int64_t dataset_id = 0;
  int64_t project_id = 0;
};

// Checks the arguments in order: ids, then the simulation setup, then the schedule. A setup that
// is refused therefore ends the call before the schedule is prepared.
Result<Prepared> prepare(Call& call, const Json& args) {
  auto ids = core::arg_dataset_project_ids(args);
  if (!ids) return ids.take_error();
  auto built = core::build_mc_config(call.service, ids->dataset_id, ids->project_id, args);
  if (!built) return built.take_error();
  auto run = core::prepare_run_schedule(call.service, ids->dataset_id, ids->project_id);
  if (!run) return run.take_error();
  return Prepared{std::move(*built), std::move(*run), ids->dataset_id, ids->project_id};
}

// Returns the setup as the caller sent it, or null when there is none. The run records keep this
// form, while the simulation uses the one built by prepare.
Json config_argument(const Json& args) {
  const Json* c = arg_member(args, "config");
  return c ? *c : Json(nullptr);
}

// The job's thread: the simulation, then the outcome stored and recorded.
void run_mc_job(core::Service& service, std::shared_ptr<core::McJob> job, std::shared_ptr<const wire::PreparedRun> run,
                wire::McConfig config, int64_t project_id, std::stop_token stop) {
  // Starts as the unexpected-stop text, so an abnormal end, which neither branch below handles,
  // leaves that text as the outcome.
  core::McOutcome outcome = std::string(core::kStoppedUnexpectedly);
  try {
    // Passes a stop request on to the job's own cancel flag, which is what the simulation is
    // given. If the stop was requested before this line, the callback runs at once in the
    // constructor. It is unregistered at the end of the try block, before the job is finished.
    std::stop_callback on_stop(stop, [&job] { job->cancel.store(true); });
    auto result = risk::run_monte_carlo(*run, project_id, config, job->progress, job->cancel);
    if (result) {
      outcome = std::move(*result);
    } else if (!risk::is_abnormal_end(result.error())) {
      outcome = result.error().text();
    }
  } catch (...) {
    // An exception leaving a thread's function would terminate the program, so it is turned into
    // an outcome here. The text is set again because outcome may have been changed before the
    // throw.
    outcome = std::string(core::kStoppedUnexpectedly);
  }
  // Gives up this thread's hold on the schedule before the outcome is stored, so its memory need
  // not stay in use during that work.
  run.reset();
  core::finish_mc_job(service, *job, std::move(outcome));
}

// Both mc_config_get and mc_config_set build their key here, so they meet at the same entry. A
// project key of "K7" gives "mc:K7".
Result<std::string> project_setting_key(Call& call, const Json& args) {
  auto project = core::load_dataset_project(call.service, args);
  if (!project) return project.take_error();
  auto key = core::project_key(call.service, *project);
  if (!key) return key.take_error();
  return "mc:" + *key;
}

}  // namespace

// Answers with the job's id without waiting for the simulation. The job is registered before its
// thread starts, so the id exists by the time finish_mc_job can run.
Result<wire::Reply> mc_start(Call& call, const Json& args) {
  auto prepared = prepare(call, args);
  if (!prepared) return prepared.take_error();
  auto job = std::make_shared<core::McJob>();
  job->label = prepared->built.label;
  job->config = config_argument(args);
  job->dataset_id = prepared->dataset_id;
  job->project_id = prepared->project_id;
  // Holds the clamped count, not the one asked for. It has to be read before the configuration is
  // moved into the thread below.
  job->total = risk::clamp_iterations(prepared->built.config.iterations);
  auto id = core::register_mc_job(call.service, job);
  if (!id) return id.take_error();
  try {
    // The thread gets its own shared pointers to the job and the schedule, so both outlive this
    // call. The service goes by reference and must outlive the detached thread.
    std::thread(run_mc_job, std::ref(call.service), job, prepared->run, std::move(prepared->built.config),
                prepared->project_id, call.stop_token())
        .detach();
  } catch (const std::system_error&) {
    // No thread exists to finish the job, so it is taken out of the register again; otherwise it
    // would stay there as a job that does not end.
    core::unregister_mc_job(call.service, *id);
    return Error("internal error: failed to spawn thread");
  }
  return wire::record_reply(StartedJob{.job_id = *id});
}

Result<wire::Reply> mc_status(Call& call, const Json& args) {
  auto id = arg_int(args, "jobId");
  if (!id) return id.take_error();
  // Refused before the cast to unsigned, where -1 would turn into 18446744073709551615.
  if (*id < 0) return Error("simulation " + std::to_string(*id) + " not found");
  return core::mc_job_status(call.service, static_cast<uint64_t>(*id));
}

Result<wire::Reply> mc_cancel(Call& call, const Json& args) {
  auto id = arg_int(args, "jobId");
  if (!id) return id.take_error();
  // A negative id names no job, so nothing is cancelled and the answer is still "done", unlike
  // mc_status, which reports an error.
  if (*id >= 0)
    if (Status st = core::cancel_mc_job(call.service, static_cast<uint64_t>(*id)); !st) return st.take_error();
  return core::written_done_reply();
}

Result<wire::Reply> mc_run(Call& call, const Json& args) {
  auto prepared = prepare(call, args);
  if (!prepared) return prepared.take_error();
  std::atomic<uint64_t> progress{0};
  // Declared before on_stop, and so destroyed after it: the callback writes to this flag through a
  // reference.
  std::atomic<bool> cancel{false};
  std::stop_callback on_stop(call.stop_token(), [&cancel] { cancel.store(true); });
  auto result = risk::run_monte_carlo(*prepared->run, prepared->project_id, prepared->built.config, progress, cancel);
  if (!result) return result.take_error();
  // Serves just to carry the label, setup and ids into record_mc_job. It is not registered, so
  // this run has no job id for mc_status or mc_cancel.
  core::McJob record;
  record.label = prepared->built.label;
  record.config = config_argument(args);
  record.dataset_id = prepared->dataset_id;
  record.project_id = prepared->project_id;
  auto run_id = core::record_mc_job(call.service, record, *result);
  if (!run_id) return run_id.take_error();
  wire::Reply answer = wire::written_reply<&wire::write_mc_result>(*result);
  // The run id is known only once the run has been recorded, so it is added to the reply already
  // written from the result.
  add_run_id(answer, *run_id);
  return answer;
}

Result<Json> mc_config_get(Call& call, const Json& args) {
  auto key = project_setting_key(call, args);
  if (!key) return key.take_error();
  auto store = call.service.store.lock();
  if (!store) return store.take_error();
  auto value = core::store_setting_get(**store, *key);
  if (!value) return value.take_error();
  // A project with no saved setup answers null, not an error.
  return value->value_or(Json(nullptr));
}

Result<wire::Reply> mc_config_set(Call& call, const Json& args) {
  auto key = project_setting_key(call, args);
  if (!key) return key.take_error();
  // A setup that a run would refuse is refused here, so that what is saved can always be run. The page
  // keeps the target as a plain date and sends it with the time of day added, so a date reads as well.
  const Json config = config_argument(args);
  // A null or missing config skips the check and is stored as null, which mc_config_get then
  // returns just as it does for a project with nothing saved.
  if (!config.is_null()) {
    // The check works on a copy, so the setup is stored as it was sent. A target of "2025-03-01"
    // is checked as "2025-03-01T00:00:00" but saved as "2025-03-01"; a text that parse_date does
    // not accept is checked unchanged.
    Json as_run = config;
    if (as_run.is_object() && as_run.contains("target") && as_run["target"].is_string() &&
        parse_date(as_run["target"].get<std::string>()))
      as_run["target"] = as_run["target"].get<std::string>() + "T00:00:00";
    if (auto read = wire::deserialize_mc_config(as_run); !read) return core::invalid_simulation_settings(read.error());
  }
  auto store = call.service.store.lock();
  if (!store) return store.take_error();
  if (Status st = core::store_setting_put(**store, *key, config); !st) return st.take_error();
  return core::written_done_reply();
}

}  // namespace norvo::commands::handlers
