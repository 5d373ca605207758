// turnaround_run: the outage plan of one project, recorded as a "turnaround" run.
#include <atomic>
#include <stop_token>

#include "handlers.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/commands/run_record.hpp"
#include "norvo/commands/service_call.hpp"
#include "norvo/core/labels.hpp"
#include "norvo/core/args.hpp"
#include "norvo/core/dataset_project.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/core/runs.hpp"
#include "norvo/core/scenario_handlers.hpp"
#include "norvo/core/service.hpp"
#include "norvo/risk/turnaround_plan.hpp"
#include "norvo/wire/reply_values.hpp"
#include "norvo/wire/turnaround.hpp"

namespace norvo::commands::handlers {

Result<Json> turnaround_run(Call& call, const Json& args) {
  core::Service& service = call.service;
  auto ids = core::arg_dataset_project_ids(args);
  if (!ids) return ids.take_error();
  const Json* given = arg_member(args, "config");
  const Json config_json = given ? *given : Json::object();
  auto config = wire::deserialize_turnaround_config(config_json);
  if (!config) return Error("invalid turnaround settings: " + config.error().text());
  auto edits = core::run_scenario_meta(service, config_json);
  if (!edits) return edits.take_error();
  config->edits = std::move(*edits);
  auto prepared = core::prepare_run_schedule(service, ids->dataset_id, ids->project_id);
  if (!prepared) return prepared.take_error();
  const std::string label = core::run_label(service, ids->dataset_id, ids->project_id);

  std::atomic<bool> cancel{false};
  std::stop_callback on_stop(call.stop_token(), [&cancel] { cancel.store(true); });
  const wire::TurnaroundResult result = risk::run_turnaround(**prepared, ids->project_id, *config, label, &cancel);
  // The program is shutting down: the simulation stopped early, so the plan is not answered or recorded.
  if (call.stop_requested()) return Error(std::string(kStoppedMessage));

  Json summary = Json::object();
  wire::json_field_opt_datetime(summary, "planFinish", result.plan_finish);
  wire::json_field_f64(summary, "planHours", result.plan_hours);
  wire::json_field_opt_f64(summary, "windowHours", result.window_hours);
  wire::json_field_opt_datetime(summary, "p80", result.risked ? std::optional(result.risked->p80) : std::nullopt);
  wire::json_field_opt_f64(summary, "onTimePct", result.risked ? result.risked->on_time_pct : std::nullopt);
  wire::json_field_string(summary, "shift", result.shift_label);
  auto run_id = record_run(service, RunToRecord{"turnaround", ids->dataset_id, ids->project_id,
                                                std::string(core::kEngineVersion), result.elapsed_ms, config_json,
                                                summary});
  if (!run_id) return run_id.take_error();
  Json reply = wire::turnaround_result_to_json(result);
  wire::json_field_i64(reply, "runId", *run_id);
  return reply;
}

}  // namespace norvo::commands::handlers
