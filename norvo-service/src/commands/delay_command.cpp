// delay_analysis: the delay events of an edit list measured on one project, from the arguments or from
// a saved scenario.
#include "handlers.hpp"
#include "norvo/analytics/delay_analysis.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/commands/run_record.hpp"
#include "norvo/core/args.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/core/runs.hpp"
#include "norvo/core/scenarios.hpp"
#include "norvo/core/service.hpp"
#include "norvo/core/store.hpp"
#include "norvo/wire/delay_analysis_json.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::commands::handlers {

namespace {

// The short form kept with a saved scenario and with a recorded run. combinedDays and deltaDays
// carry the same value under two keys, and ranAt is the moment this summary is built, not a time
// taken from the result.
Json delay_summary(const analytics::DelayAnalysisResult& r) {
  Json o = Json::object();
  wire::json_field_u64(o, "events", r.events.size());
  wire::json_field_opt_f64(o, "combinedDays", r.combined_days);
  wire::json_field_f64(o, "sumIsolatedDays", r.sum_isolated_days);
  wire::json_field_f64(o, "interactionDays", r.interaction_days);
  wire::json_field_value(o, "byParty", wire::json_object_from_f64_map(r.by_party));
  wire::json_field_opt_datetime(o, "finish", r.combined_finish);
  wire::json_field_opt_f64(o, "deltaDays", r.combined_days);
  wire::json_field_string(o, "ranAt", core::now_text());
  return o;
}

}  // namespace

Result<Json> delay_analysis(Call& call, const Json& args) {
  core::Service& service = call.service;
  const auto scenario_id = opt_int(args, "scenarioId");
  // An "edits" member in the arguments takes precedence over scenarioId: the call then measures
  // those edits, and the saved scenario is neither read nor updated.
  const bool from_saved = scenario_id && !arg_member(args, "edits");
  int64_t dataset_id = 0, project_id = 0;
  std::string name;
  wire::EditsAndEvents lists;
  if (from_saved) {
    core::SavedScenario saved;
    {
      // The lock lives only in this block, so it is released before the payload is parsed and the
      // analysis runs; the scenario is moved out to outlast it.
      auto store = service.store.lock();
      if (!store) return store.take_error();
      auto loaded = core::store_load_scenario(**store, *scenario_id);
      if (!loaded) return loaded.take_error();
      saved = std::move(*loaded);
    }
    auto read = wire::deserialize_edits_and_events(saved.payload);
    if (!read) return read.take_error();
    lists = std::move(*read);
    // A saved scenario brings its own dataset, project and name, so arguments of those names are
    // ignored on this path.
    dataset_id = saved.dataset_id;
    project_id = saved.project_id;
    name = saved.name;
  } else {
    auto read = wire::deserialize_edits_and_events(args);
    if (!read) return read.take_error();
    lists = std::move(*read);
    auto d = arg_int(args, "datasetId");
    if (!d) return d.take_error();
    auto p = arg_int(args, "projectId");
    if (!p) return p.take_error();
    dataset_id = *d;
    project_id = *p;
    name = opt_str(args, "name").value_or("Delay analysis");
  }
  // Both sources meet here: from now on just the ids, the name and the two lists matter, apart
  // from the write-backs guarded by from_saved.
  auto prepared = core::prepare_run_schedule(service, dataset_id, project_id);
  if (!prepared) return prepared.take_error();
  const std::string base_label = core::run_label(service, dataset_id, project_id);
  auto result = analytics::run_delay_analysis(**prepared, project_id, lists.edits, lists.events, base_label);
  if (!result) return result.take_error();
  // Built once and used for both the scenario and the run record, so the two share one ranAt.
  const Json summary = delay_summary(*result);
  Json reply = wire::delay_analysis_to_json(*result);
  if (from_saved) {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    // Updates the scenario even when no run is to be recorded.
    if (Status st = core::store_set_scenario_summary(**store, *scenario_id, summary); !st) return st.take_error();
  }
  if (flag(args, "record")) {
    // The run's parameters hold the edits and events actually measured plus the name, so the
    // record can be read without the scenario.
    Json params = wire::edits_and_events_to_json(lists.edits, lists.events);
    wire::json_field_string(params, "name", name);
    auto run_id = record_run(service, RunToRecord{"delay-impact", dataset_id, project_id, core::kEngineVersion,
                                                  result->elapsed_ms, params, summary});
    if (!run_id) return run_id.take_error();
    // The link needs the run's id, so it follows record_run; the store is locked anew for it. Runs
    // made from arguments get no link.
    if (from_saved) {
      auto store = service.store.lock();
      if (!store) return store.take_error();
      if (Status st = core::store_set_run_scenario(**store, *run_id, *scenario_id); !st) return st.take_error();
    }
    wire::json_field_i64(reply, "runId", *run_id);
  }
  return reply;
}

}  // namespace norvo::commands::handlers
