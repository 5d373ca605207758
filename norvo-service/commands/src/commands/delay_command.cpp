// delay_analysis: the delay events of an edit list measured on one project, from the arguments or from
// a saved scenario.
#include "handlers.hpp"
#include "scenario_input.hpp"
#include "norvo/planning/delay_analysis.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/core/labels.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/core/runs.hpp"
#include "norvo/core/service.hpp"
#include "norvo/core/store.hpp"
#include "norvo/planning/delay_analysis_json.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::commands::handlers {

namespace {

Json delay_summary(const planning::DelayAnalysisResult& r) {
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
  auto input = read_scenario_input(service, args, "Delay analysis");
  if (!input) return input.take_error();
  const wire::EditsAndEvents& lists = input->lists;
  auto prepared = core::prepare_run_schedule(service, input->dataset_id, input->project_id);
  if (!prepared) return prepared.take_error();
  const std::string base_label = core::run_label(service, input->dataset_id, input->project_id);
  auto result = planning::run_delay_analysis(**prepared, input->project_id, lists.edits, lists.events, base_label);
  if (!result) return result.take_error();
  Json reply = planning::delay_analysis_to_json(*result);
  if (Status st = finish_scenario_run(service, args, *input, "delay-impact", result->elapsed_ms,
                                      wire::edits_and_events_to_json(lists.edits, lists.events),
                                      delay_summary(*result), reply);
      !st)
    return st.take_error();
  return reply;
}

}  // namespace norvo::commands::handlers
