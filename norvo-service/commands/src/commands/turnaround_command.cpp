// turnaround_run: the outage plan of one project, recorded as a "turnaround" run.
#include <atomic>
#include <stop_token>

#include "handlers.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/commands/run_record.hpp"
#include "norvo/commands/service_call.hpp"
#include "norvo/core/dataset_project.hpp"
#include "norvo/core/labels.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/core/runs.hpp"
#include "norvo/core/scenario_handlers.hpp"
#include "norvo/core/service.hpp"
#include "norvo/risk/turnaround_plan.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"
#include "norvo/wire/turnaround.hpp"

namespace norvo::commands::handlers {

namespace {

// What a turnaround plan keeps with its recorded run.
struct TurnaroundSummary {
  std::optional<LocalDateTime> plan_finish;
  double plan_hours = 0;
  std::optional<double> window_hours;
  // Empty, like on_time_pct, when the plan has no risk result.
  std::optional<LocalDateTime> p80;
  std::optional<double> on_time_pct;
  std::string shift;
};

}  // namespace
}  // namespace norvo::commands::handlers

namespace norvo::records {

template <>
struct Record<commands::handlers::TurnaroundSummary> {
  using T = commands::handlers::TurnaroundSummary;
  static constexpr std::string_view name = "TurnaroundSummary";
  static constexpr auto fields =
      std::make_tuple(wire::required("planFinish", &T::plan_finish), wire::required("planHours", &T::plan_hours),
                      wire::required("windowHours", &T::window_hours), wire::required("p80", &T::p80),
                      wire::required("onTimePct", &T::on_time_pct), wire::required("shift", &T::shift));
};

}  // namespace norvo::records

namespace norvo::commands::handlers {

// Reads the settings, prepares the schedule, runs the plan, records it and answers with the new
// run id. Unlike scenario_run, it does not wait for a "record" argument: a plan that finishes is
// recorded before it is answered.
Result<wire::Reply> turnaround_run(Call& call, const Json& args) {
  core::Service& service = call.service;
  auto ids = core::arg_dataset_project_ids(args);
  if (!ids) return ids.take_error();
  const Json* given = arg_member(args, "config");
  // Absent settings become an empty object and take the same path as given ones. The JSON is kept
  // beside the parsed config because the recorded run stores it as its parameters.
  const Json config_json = given ? *given : Json::object();
  auto config = wire::deserialize_turnaround_config(config_json);
  // The parser's own message is kept behind a prefix that tells the user which input was at fault.
  if (!config) return Error("invalid turnaround settings: " + config.error().text());
  // The edits are worked out separately from the same settings JSON and put into the config before
  // the plan runs.
  auto edits = core::run_scenario_meta(service, config_json);
  if (!edits) return edits.take_error();
  config->edits = std::move(*edits);
  auto prepared = core::prepare_run_schedule(service, ids->dataset_id, ids->project_id);
  if (!prepared) return prepared.take_error();
  const std::string label = core::run_label(service, ids->dataset_id, ids->project_id);

  // The plan watches a plain atomic flag, not a stop token, so the callback below carries a stop
  // request over to it.
  std::atomic<bool> cancel{false};
  // Declared after the flag so that it is destroyed first; its destructor waits for a callback
  // running on another thread, which therefore never touches a dead flag. If a stop was already
  // requested, the callback runs right here and the plan starts with the flag set.
  std::stop_callback on_stop(call.stop_token(), [&cancel] { cancel.store(true); });
  const wire::TurnaroundResult result = risk::run_turnaround(**prepared, ids->project_id, *config, label, &cancel);
  // The program is shutting down: the simulation stopped early, so the plan is not answered or recorded.
  if (call.stop_requested()) return Error(std::string(kStoppedMessage));

  const Json summary =
      wire::wire_json(TurnaroundSummary{.plan_finish = result.plan_finish,
                                        .plan_hours = result.plan_hours,
                                        .window_hours = result.window_hours,
                                        .p80 = result.risked ? std::optional(result.risked->p80) : std::nullopt,
                                        .on_time_pct = result.risked ? result.risked->on_time_pct : std::nullopt,
                                        .shift = result.shift_label});
  // The parameters are the settings as they were given, without the edits worked out above. If
  // recording fails, the plan is not answered.
  auto run_id =
      record_run(service, RunToRecord{"turnaround", ids->dataset_id, ids->project_id, std::string(core::kEngineVersion),
                                      result.elapsed_ms, config_json, summary});
  if (!run_id) return run_id.take_error();
  wire::Reply reply = wire::written_reply<&wire::write_turnaround_result>(result);
  // The written result holds no run id of its own, so it is added once the store has given one.
  add_run_id(reply, *run_id);
  return reply;
}

}  // namespace norvo::commands::handlers
