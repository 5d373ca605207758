// The planner commands: resource loading and levelling, productivity, compression and recovery. Each
// reads its configuration, takes the saved scenario's edits that `config.scenarioId` names, prepares the
// project and runs its planner on the shared prepared run; the store lock is taken only to load the
// scenario and to record the run.
#include <algorithm>

#include "handlers.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/commands/run_record.hpp"
#include "norvo/core/dataset_project.hpp"
#include "norvo/core/labels.hpp"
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
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::commands::handlers {

namespace {

// What each planner's recorded run keeps for the list of runs.
struct LevellingSummary {
  // Copied from the levelling result's scenario finish, and left empty when that result has none.
  std::optional<LocalDateTime> finish;
  std::optional<double> delta_days;
  // The length of the result's delay list, so a number of delays and not of days.
  uint64_t delayed = 0;
  uint64_t unresolved = 0;
  // Comes from the configuration, not from the result: it keeps the setting the run was given.
  bool within_float = false;
};

// Built just when the caller passes `record`, while the other three planners that record a run do
// so on every success.
struct ProductivitySummary {
  std::optional<double> delta_days;
  std::optional<LocalDateTime> finish;
  // Both labour totals are stored instead of the change between them, which a reader gets by
  // subtracting: 1000 before and 1150 after means 150 more.
  double labour_cost_before = 0;
  double labour_cost_after = 0;
  uint64_t groups = 0;
};

struct CompressionSummary {
  std::optional<LocalDateTime> finish;
  // Read back from the compression result, not from the request, and empty when the result names
  // no target.
  std::optional<LocalDateTime> target;
  double days_saved = 0;
  bool met = false;
  double direct_cost = 0;
  double net_cost = 0;
  uint64_t steps = 0;
};

// The three best fields describe one strategy, the first in the result. With no strategies all
// three are empty; `best_finish` can also be empty on its own, because a strategy's finish is
// itself optional.
struct RecoverySummary {
  LocalDateTime target;
  double days_needed = 0;
  uint64_t strategies = 0;
  uint64_t met = 0;  // strategies that meet the target
  std::optional<std::string> best;
  std::optional<double> best_cost;
  std::optional<LocalDateTime> best_finish;
};

}  // namespace
}  // namespace norvo::commands::handlers

namespace norvo::records {

// These specialisations must belong to this namespace and come before the first `wire_json` call
// on their structs, which is why the handlers namespace is closed above and opened again below.
template <>
struct Record<commands::handlers::LevellingSummary> {
  using T = commands::handlers::LevellingSummary;
  static constexpr std::string_view name = "LevellingSummary";
  // Each key is tied to a member pointer, so a member can be renamed in C++ without effect on the
  // JSON, whereas a changed key alters the summary of every run recorded from then on.
  static constexpr auto fields =
      std::make_tuple(wire::required("finish", &T::finish), wire::required("deltaDays", &T::delta_days),
                      wire::required("delayed", &T::delayed), wire::required("unresolved", &T::unresolved),
                      wire::required("withinFloat", &T::within_float));
};

template <>
struct Record<commands::handlers::ProductivitySummary> {
  using T = commands::handlers::ProductivitySummary;
  static constexpr std::string_view name = "ProductivitySummary";
  static constexpr auto fields =
      std::make_tuple(wire::required("deltaDays", &T::delta_days), wire::required("finish", &T::finish),
                      wire::required("labourCostBefore", &T::labour_cost_before),
                      wire::required("labourCostAfter", &T::labour_cost_after), wire::required("groups", &T::groups));
};

template <>
struct Record<commands::handlers::CompressionSummary> {
  using T = commands::handlers::CompressionSummary;
  static constexpr std::string_view name = "CompressionSummary";
  static constexpr auto fields =
      std::make_tuple(wire::required("finish", &T::finish), wire::required("target", &T::target),
                      wire::required("daysSaved", &T::days_saved), wire::required("met", &T::met),
                      wire::required("directCost", &T::direct_cost), wire::required("netCost", &T::net_cost),
                      wire::required("steps", &T::steps));
};

template <>
struct Record<commands::handlers::RecoverySummary> {
  using T = commands::handlers::RecoverySummary;
  static constexpr std::string_view name = "RecoverySummary";
  // `strategies` and `met` are plain counts; the strategies themselves are not part of the
  // summary.
  static constexpr auto fields = std::make_tuple(
      wire::required("target", &T::target), wire::required("daysNeeded", &T::days_needed),
      wire::required("strategies", &T::strategies), wire::required("met", &T::met), wire::required("best", &T::best),
      wire::required("bestCost", &T::best_cost), wire::required("bestFinish", &T::best_finish));
};

}  // namespace norvo::records

namespace norvo::commands::handlers {

namespace {

struct PlannerRequest {
  int64_t dataset_id = 0;
  int64_t project_id = 0;
  // Starts as an empty object, so a call without `config` is handled like one that passes `{}`.
  Json config = Json::object();
};

// Reads the ids first and stops with their error if they are missing or wrong. The configuration
// is copied without a check of its type or content, so each handler has to validate what it uses.
Result<PlannerRequest> read_request(const Json& args) {
  PlannerRequest request;
  auto ids = core::arg_dataset_project_ids(args);
  if (!ids) return ids.take_error();
  request.dataset_id = ids->dataset_id;
  request.project_id = ids->project_id;
  if (const Json* config = arg_member(args, "config")) request.config = *config;
  return request;
}

// Used for the parameters of a recorded run: a null configuration is stored as `{}`, and anything
// else is stored exactly as the caller sent it.
Json copy_or_empty(const Json& value) { return value.is_null() ? Json::object() : value; }

}  // namespace

// Hands the raw arguments to the core analysis instead of going through `read_request`, and
// records no run.
Result<wire::Reply> resource_loading(Call& call, const Json& args) {
  auto loading = core::project_resource_loading(call.service, args);
  if (!loading) return loading.take_error();
  return wire::written_reply<&wire::write_resource_loading>(*loading);
}

// Settings are read before the project is prepared, so a bad configuration fails before that work
// starts. After the planner has run, the order is summary, record, reply, because the reply
// carries the id that recording returns.
Result<wire::Reply> resource_level(Call& call, const Json& args) {
  core::Service& service = call.service;
  auto request = read_request(args);
  if (!request) return request.take_error();
  // There is no separate `run_scenario_meta` call here as in the other planners; the service is
  // passed along with the configuration instead.
  auto config = core::read_level_config(service, request->config);
  if (!config) return config.take_error();
  auto prepared = core::prepare_run_schedule(service, request->dataset_id, request->project_id);
  if (!prepared) return prepared.take_error();
  const std::string label = core::run_label(service, request->dataset_id, request->project_id);
  // The first star opens the Result and the second follows the pointer inside it, so the planner
  // gets the prepared run by reference.
  auto result = planning::run_levelling(**prepared, request->project_id, *config, label);
  if (!result) return result.take_error();
  const Json summary = wire::wire_json(LevellingSummary{.finish = result->result.scenario_finish,
                                                        .delta_days = result->result.finish_delta_days,
                                                        .delayed = result->delays.size(),
                                                        .unresolved = result->unresolved_count,
                                                        .within_float = config->within_float});
  // The recorded parameters are the request's own JSON, not the parsed `config`, so defaults
  // filled in while parsing do not show up in them.
  auto run_id = record_run(
      service, RunToRecord{"levelling", request->dataset_id, request->project_id, std::string(core::kEngineVersion),
                           result->elapsed_ms, copy_or_empty(request->config), summary});
  // A run that cannot be recorded fails the whole command, even though the levelling itself has
  // finished; the caller then gets the error and no result.
  if (!run_id) return run_id.take_error();
  wire::ReplyOut out;
  // The run id is written together with the result in one pass, where the other planners add it to
  // a reply that is already written.
  wire::write_levelling_result_with(out, *result, run_id_member(*run_id));
  return wire::Reply::written(std::move(out).take());
}

// The one planner here whose recording is optional. The result is computed and written in full
// either way, and `record` decides whether it is also stored and given a run id.
Result<wire::Reply> productivity_run(Call& call, const Json& args) {
  core::Service& service = call.service;
  auto request = read_request(args);
  if (!request) return request.take_error();
  std::vector<wire::ProductivityFactor> factors;
  // The configuration may be any JSON value at this point, so members are looked up just in an
  // object. Without `factors` the list stays empty and the planner still runs.
  if (request->config.is_object())
    if (auto it = request->config.find("factors"); it != request->config.end()) {
      // The whole list is read in one call, so a single bad factor rejects the request and none of
      // the others are used.
      auto read = wire::deserialize_productivity_factor(*it);
      if (!read) return Error("invalid productivity factor: " + read.error().text());
      factors = std::move(*read);
    }
  // The scenario's edits go to the planner as an argument of their own, next to the factors,
  // because there is no configuration struct here to hold them.
  auto base_edits = core::run_scenario_meta(service, request->config);
  if (!base_edits) return base_edits.take_error();
  auto prepared = core::prepare_run_schedule(service, request->dataset_id, request->project_id);
  if (!prepared) return prepared.take_error();
  const std::string label = core::run_label(service, request->dataset_id, request->project_id);
  auto result = planning::run_productivity(**prepared, request->project_id, factors, *base_edits, label);
  if (!result) return result.take_error();
  wire::Reply reply = wire::written_reply<&wire::write_productivity_result>(*result);
  // The reply already exists at this point, so the id is added to it afterwards. If recording
  // fails, the finished reply is dropped and the error is returned.
  if (flag(args, "record")) {
    const Json summary = wire::wire_json(ProductivitySummary{.delta_days = result->result.finish_delta_days,
                                                             .finish = result->result.scenario_finish,
                                                             .labour_cost_before = result->labour_cost_before,
                                                             .labour_cost_after = result->labour_cost_after,
                                                             .groups = result->groups.size()});
    auto run_id = record_run(service, RunToRecord{"productivity", request->dataset_id, request->project_id,
                                                  std::string(core::kEngineVersion), result->result.elapsed_ms,
                                                  copy_or_empty(request->config), summary});
    if (!run_id) return run_id.take_error();
    add_run_id(reply, *run_id);
  }
  return reply;
}

// Checks the settings, then loads the scenario's edits, then prepares the project, so the cheaper
// failures come first. The run is recorded before the reply is written, since the reply needs its
// id.
Result<wire::Reply> compression_run(Call& call, const Json& args) {
  core::Service& service = call.service;
  auto request = read_request(args);
  if (!request) return request.take_error();
  auto config = wire::deserialize_compression_config(request->config);
  if (!config) return Error("invalid compression settings: " + config.error().text());
  auto edits = core::run_scenario_meta(service, request->config);
  if (!edits) return edits.take_error();
  // Replaces whatever the parser left in `edits`: the planner works with the edits of the saved
  // scenario, not with edits sent inside the configuration.
  config->edits = std::move(*edits);
  auto prepared = core::prepare_run_schedule(service, request->dataset_id, request->project_id);
  if (!prepared) return prepared.take_error();
  const std::string label = core::run_label(service, request->dataset_id, request->project_id);
  auto result = planning::run_compression(**prepared, request->project_id, *config, label);
  if (!result) return result.take_error();
  const Json summary = wire::wire_json(CompressionSummary{.finish = result->achieved_finish,
                                                          .target = result->target,
                                                          .days_saved = result->days_saved,
                                                          .met = result->met,
                                                          .direct_cost = result->direct_cost,
                                                          .net_cost = result->net_cost,
                                                          .steps = result->steps.size()});
  // `request->config` does not contain the edits loaded above. The record therefore holds the
  // configuration as sent, and a later change to the scenario cannot be seen from it.
  auto run_id = record_run(
      service, RunToRecord{"compression", request->dataset_id, request->project_id, std::string(core::kEngineVersion),
                           result->elapsed_ms, copy_or_empty(request->config), summary});
  if (!run_id) return run_id.take_error();
  wire::Reply reply = wire::written_reply<&wire::write_compression_result>(*result);
  add_run_id(reply, *run_id);
  return reply;
}

// Follows the same steps as `compression_run`, with the compression settings nested inside the
// recovery configuration.
Result<wire::Reply> recovery_run(Call& call, const Json& args) {
  core::Service& service = call.service;
  auto request = read_request(args);
  if (!request) return request.take_error();
  auto config = wire::deserialize_recovery_config(request->config);
  if (!config) return Error("invalid recovery settings: " + config.error().text());
  auto edits = core::run_scenario_meta(service, request->config);
  if (!edits) return edits.take_error();
  // The edits belong to the nested compression settings; the recovery configuration is given none
  // at its own level here.
  config->compression.edits = std::move(*edits);
  auto prepared = core::prepare_run_schedule(service, request->dataset_id, request->project_id);
  if (!prepared) return prepared.take_error();
  const std::string label = core::run_label(service, request->dataset_id, request->project_id);
  auto result = planning::run_recovery(**prepared, request->project_id, *config, label);
  if (!result) return result.take_error();
  // Takes the first strategy as the best, so the summary depends on the order in which
  // `run_recovery` returns them. The pointer refers into `result`, so the list must not be changed
  // before the summary is built.
  const wire::RecoveryStrategy* best = result->strategies.empty() ? nullptr : &result->strategies.front();
  // Three strategies of which the first and third meet the target give `strategies` 3 and `met` 2.
  // The best fields are filled from the first one whether or not it meets the target; an empty
  // list gives 0, 0 and no best.
  const Json summary = wire::wire_json(
      RecoverySummary{.target = result->target,
                      .days_needed = result->days_needed,
                      .strategies = result->strategies.size(),
                      .met = static_cast<uint64_t>(std::count_if(result->strategies.begin(), result->strategies.end(),
                                                                 [](const auto& s) { return s.met; })),
                      .best = best ? std::optional(best->name) : std::nullopt,
                      .best_cost = best ? std::optional(best->cost) : std::nullopt,
                      .best_finish = best ? best->finish : std::nullopt});
  auto run_id = record_run(
      service, RunToRecord{"recovery", request->dataset_id, request->project_id, std::string(core::kEngineVersion),
                           result->elapsed_ms, copy_or_empty(request->config), summary});
  if (!run_id) return run_id.take_error();
  wire::Reply reply = wire::written_reply<&wire::write_recovery_result>(*result);
  add_run_id(reply, *run_id);
  return reply;
}

// Runs no planner and records nothing: it reports on the engine schedule of the prepared run. The
// request is read for its two ids, and its configuration has no effect.
Result<wire::Reply> productivity_insights(Call& call, const Json& args) {
  auto request = read_request(args);
  if (!request) return request.take_error();
  auto prepared = core::prepare_run_schedule(call.service, request->dataset_id, request->project_id);
  if (!prepared) return prepared.take_error();
  wire::ReplyOut out;
  // Writes straight into the reply buffer, with no result struct in between; `take` then moves the
  // text out, so `out` must not be used after it.
  planning::write_productivity_insights(out, (*prepared)->engine_schedule, request->project_id);
  return wire::Reply::written(std::move(out).take());
}

}  // namespace norvo::commands::handlers
