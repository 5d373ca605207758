// The planner commands: resource loading and levelling, productivity, compression and recovery. Each
// reads its configuration, takes the saved scenario's edits that `config.scenarioId` names, prepares the
// project and runs its planner on the shared prepared run; the store lock is taken only to load the
// scenario and to record the run.
#include <algorithm>

#include "handlers.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/commands/run_record.hpp"
#include "norvo/core/labels.hpp"
#include "norvo/core/args.hpp"
#include "norvo/core/dataset_project.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/core/project_analyses.hpp"
#include "norvo/core/runs.hpp"
#include "norvo/core/scenario_handlers.hpp"
#include "norvo/core/service.hpp"
#include "norvo/planning/compression_run.hpp"
#include "norvo/planning/productivity_insights.hpp"
#include "norvo/planning/productivity_run.hpp"
#include "norvo/planning/recovery_run.hpp"
#include "norvo/planning/resources_loading.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::commands::handlers {

namespace {

struct PlannerRequest {
  int64_t dataset_id = 0;
  int64_t project_id = 0;
  Json config = Json::object();
};

Result<PlannerRequest> read_request(const Json& args) {
  PlannerRequest request;
  auto ids = core::arg_dataset_project_ids(args);
  if (!ids) return ids.take_error();
  request.dataset_id = ids->dataset_id;
  request.project_id = ids->project_id;
  if (const Json* config = arg_member(args, "config")) request.config = *config;
  return request;
}

Result<wire::LevelConfig> read_level_config(core::Service& service, const PlannerRequest& request) {
  return core::read_level_config(service, request.config);
}

Json copy_or_empty(const Json& value) { return value.is_null() ? Json::object() : value; }

}  // namespace

Result<Json> resource_loading(Call& call, const Json& args) {
  auto loading = core::project_resource_loading(call.service, args);
  if (!loading) return loading.take_error();
  return wire::resource_loading_to_json(*loading);
}

Result<Json> resource_level(Call& call, const Json& args) {
  core::Service& service = call.service;
  auto request = read_request(args);
  if (!request) return request.take_error();
  auto config = read_level_config(service, *request);
  if (!config) return config.take_error();
  auto prepared = core::prepare_run_schedule(service, request->dataset_id, request->project_id);
  if (!prepared) return prepared.take_error();
  const std::string label = core::run_label(service, request->dataset_id, request->project_id);
  auto result = planning::run_levelling(**prepared, request->project_id, *config, label);
  if (!result) return result.take_error();
  Json summary = Json::object();
  wire::json_field_opt_datetime(summary, "finish", result->result.scenario_finish);
  wire::json_field_opt_f64(summary, "deltaDays", result->result.finish_delta_days);
  wire::json_field_u64(summary, "delayed", result->delays.size());
  wire::json_field_u64(summary, "unresolved", result->unresolved_count);
  wire::json_field_bool(summary, "withinFloat", config->within_float);
  auto run_id = record_run(service, RunToRecord{"levelling", request->dataset_id, request->project_id,
                                                std::string(core::kEngineVersion), result->elapsed_ms,
                                                copy_or_empty(request->config), summary});
  if (!run_id) return run_id.take_error();
  Json reply = wire::levelling_result_to_json(*result);
  wire::json_field_i64(reply, "runId", *run_id);
  return reply;
}

Result<Json> productivity_run(Call& call, const Json& args) {
  core::Service& service = call.service;
  auto request = read_request(args);
  if (!request) return request.take_error();
  std::vector<wire::ProductivityFactor> factors;
  if (request->config.is_object())
    if (auto it = request->config.find("factors"); it != request->config.end()) {
      auto read = wire::deserialize_productivity_factor(*it);
      if (!read) return Error("invalid productivity factor: " + read.error().text());
      factors = std::move(*read);
    }
  auto base_edits = core::run_scenario_meta(service, request->config);
  if (!base_edits) return base_edits.take_error();
  auto prepared = core::prepare_run_schedule(service, request->dataset_id, request->project_id);
  if (!prepared) return prepared.take_error();
  const std::string label = core::run_label(service, request->dataset_id, request->project_id);
  auto result = planning::run_productivity(**prepared, request->project_id, factors, *base_edits, label);
  if (!result) return result.take_error();
  Json reply = wire::productivity_result_to_json(*result);
  if (flag(args, "record")) {
    Json summary = Json::object();
    wire::json_field_opt_f64(summary, "deltaDays", result->result.finish_delta_days);
    wire::json_field_opt_datetime(summary, "finish", result->result.scenario_finish);
    wire::json_field_f64(summary, "labourCostBefore", result->labour_cost_before);
    wire::json_field_f64(summary, "labourCostAfter", result->labour_cost_after);
    wire::json_field_u64(summary, "groups", result->groups.size());
    auto run_id = record_run(service, RunToRecord{"productivity", request->dataset_id, request->project_id,
                                                  std::string(core::kEngineVersion), result->result.elapsed_ms,
                                                  copy_or_empty(request->config), summary});
    if (!run_id) return run_id.take_error();
    wire::json_field_i64(reply, "runId", *run_id);
  }
  return reply;
}

Result<Json> compression_run(Call& call, const Json& args) {
  core::Service& service = call.service;
  auto request = read_request(args);
  if (!request) return request.take_error();
  auto config = wire::deserialize_compression_config(request->config);
  if (!config) return Error("invalid compression settings: " + config.error().text());
  auto edits = core::run_scenario_meta(service, request->config);
  if (!edits) return edits.take_error();
  config->edits = std::move(*edits);
  auto prepared = core::prepare_run_schedule(service, request->dataset_id, request->project_id);
  if (!prepared) return prepared.take_error();
  const std::string label = core::run_label(service, request->dataset_id, request->project_id);
  auto result = planning::run_compression(**prepared, request->project_id, *config, label);
  if (!result) return result.take_error();
  Json summary = Json::object();
  wire::json_field_opt_datetime(summary, "finish", result->achieved_finish);
  wire::json_field_opt_datetime(summary, "target", result->target);
  wire::json_field_f64(summary, "daysSaved", result->days_saved);
  wire::json_field_bool(summary, "met", result->met);
  wire::json_field_f64(summary, "directCost", result->direct_cost);
  wire::json_field_f64(summary, "netCost", result->net_cost);
  wire::json_field_u64(summary, "steps", result->steps.size());
  auto run_id = record_run(service, RunToRecord{"compression", request->dataset_id, request->project_id,
                                                std::string(core::kEngineVersion), result->elapsed_ms,
                                                copy_or_empty(request->config), summary});
  if (!run_id) return run_id.take_error();
  Json reply = wire::compression_result_to_json(*result);
  wire::json_field_i64(reply, "runId", *run_id);
  return reply;
}

Result<Json> recovery_run(Call& call, const Json& args) {
  core::Service& service = call.service;
  auto request = read_request(args);
  if (!request) return request.take_error();
  auto config = wire::deserialize_recovery_config(request->config);
  if (!config) return Error("invalid recovery settings: " + config.error().text());
  auto edits = core::run_scenario_meta(service, request->config);
  if (!edits) return edits.take_error();
  config->compression.edits = std::move(*edits);
  auto prepared = core::prepare_run_schedule(service, request->dataset_id, request->project_id);
  if (!prepared) return prepared.take_error();
  const std::string label = core::run_label(service, request->dataset_id, request->project_id);
  auto result = planning::run_recovery(**prepared, request->project_id, *config, label);
  if (!result) return result.take_error();
  Json summary = Json::object();
  wire::json_field_datetime(summary, "target", result->target);
  wire::json_field_f64(summary, "daysNeeded", result->days_needed);
  wire::json_field_u64(summary, "strategies", result->strategies.size());
  wire::json_field_u64(summary, "met", static_cast<uint64_t>(std::count_if(
                                           result->strategies.begin(), result->strategies.end(),
                                           [](const auto& s) { return s.met; })));
  const wire::RecoveryStrategy* best = result->strategies.empty() ? nullptr : &result->strategies.front();
  wire::json_field_opt_string(summary, "best", best ? std::optional(best->name) : std::nullopt);
  wire::json_field_opt_f64(summary, "bestCost", best ? std::optional(best->cost) : std::nullopt);
  wire::json_field_opt_datetime(summary, "bestFinish", best ? best->finish : std::nullopt);
  auto run_id = record_run(service, RunToRecord{"recovery", request->dataset_id, request->project_id,
                                                std::string(core::kEngineVersion), result->elapsed_ms,
                                                copy_or_empty(request->config), summary});
  if (!run_id) return run_id.take_error();
  Json reply = wire::recovery_result_to_json(*result);
  wire::json_field_i64(reply, "runId", *run_id);
  return reply;
}

Result<Json> productivity_insights(Call& call, const Json& args) {
  auto request = read_request(args);
  if (!request) return request.take_error();
  auto prepared = core::prepare_run_schedule(call.service, request->dataset_id, request->project_id);
  if (!prepared) return prepared.take_error();
  return planning::productivity_insights_report((*prepared)->engine_schedule, request->project_id);
}

}  // namespace norvo::commands::handlers
