#include "norvo/core/labels.hpp"
#include "norvo/core/scenario_handlers.hpp"

#include "norvo/core/args.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/core/service.hpp"
#include "norvo/core/store.hpp"
#include "norvo/model/schedule_queries.hpp"
#include "norvo/planning/scenario_run.hpp"
#include "norvo/text/number.hpp"
#include "norvo/wire/delay_event.hpp"
#include "norvo/wire/reply_values.hpp"
#include "norvo/wire/stored_records_json.hpp"

namespace norvo::core {

namespace {

Result<SavedScenario> load_scenario_locked(Service& service, int64_t id) {
  auto store = service.store.lock();
  if (!store) return store.take_error();
  return store_load_scenario(**store, id);
}

Status set_summary_locked(Service& service, int64_t id, const wire::Json& summary) {
  auto store = service.store.lock();
  if (!store) return store.take_error();
  return store_set_scenario_summary(**store, id, summary);
}

}  // namespace

wire::Json scenario_run_summary(const wire::ScenarioResult& r) {
  wire::Json o = wire::Json::object();
  wire::json_field_opt_datetime(o, "finish", r.scenario_finish);
  wire::json_field_opt_datetime(o, "baseFinish", r.base_finish);
  wire::json_field_opt_f64(o, "deltaDays", r.finish_delta_days);
  wire::json_field_u64(o, "critical", r.scenario_critical);
  wire::json_field_u64(o, "applied", r.edits_applied);
  wire::json_field_u64(o, "failed", r.edits_failed);
  wire::json_field_string(o, "ranAt", now_text());
  return o;
}

Result<std::vector<wire::Edit>> run_scenario_meta(Service& service, const wire::Json& config) {
  if (!config.is_object()) return std::vector<wire::Edit>{};
  auto it = config.find("scenarioId");
  if (it == config.end() || !(it->is_number_integer() || it->is_number_unsigned())) return std::vector<wire::Edit>{};
  if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
    return std::vector<wire::Edit>{};
  auto scenario = load_scenario_locked(service, it->get<int64_t>());
  if (!scenario) return scenario.take_error();
  auto lists = wire::deserialize_edits_and_events(scenario->payload);
  if (!lists) return lists.take_error();
  return std::move(lists->edits);
}

std::vector<wire::Json> scenario_list_rows(std::vector<SavedScenario> rows, const std::vector<wire::DatasetRecord>& datasets,
                                           int64_t dataset_id, int64_t project_id) {
  std::vector<wire::Json> out;
  out.reserve(rows.size());
  for (SavedScenario& row : rows) {
    std::optional<std::string> base_name;
    for (const wire::DatasetRecord& d : datasets)
      if (d.id == row.dataset_id) {
        base_name = d.name;
        break;
      }
    out.push_back(wire::scenario_list_row_to_json(row, base_name,
                                                  row.dataset_id == dataset_id && row.project_id == project_id));
  }
  return out;
}

Result<wire::Json> compare_saved_scenarios(Service& service, int64_t dataset_id, int64_t project_id,
                                           const std::vector<int64_t>& ids) {
  auto prepared = prepare_run_schedule(service, dataset_id, project_id);
  if (!prepared) return prepared.take_error();
  const std::string base_label = run_label(service, dataset_id, project_id);
  wire::Json scenarios = wire::Json::array();
  std::vector<wire::Json> milestones;
  bool first = true;
  for (int64_t id : ids) {
    auto scenario = load_scenario_locked(service, id);
    if (!scenario) return scenario.take_error();
    const wire::Json& payload = scenario->payload;
    auto lists = wire::deserialize_edits_and_events(payload);
    if (!lists) return lists.take_error();
    auto result = planning::run_scenario(**prepared, project_id, lists->edits, base_label, scenario->name);
    if (!result) return result.take_error();
    if (first) {
      milestones.clear();
      for (const wire::ScenarioMilestone& m : result->milestones) {
        wire::Json entry = wire::Json::object();
        wire::json_field_string(entry, "code", m.code);
        wire::json_field_string(entry, "name", m.name);
        wire::json_field_opt_datetime(entry, "base", m.base);
        entry["scenarios"] = wire::Json::object();
        milestones.push_back(std::move(entry));
      }
      first = false;
    }
    const std::size_t n = std::min(milestones.size(), result->milestones.size());
    for (std::size_t i = 0; i < n; ++i) {
      wire::Json cell = wire::Json::object();
      wire::json_field_opt_datetime(cell, "date", result->milestones[i].scenario);
      wire::json_field_opt_f64(cell, "deltaDays", result->milestones[i].delta_days);
      milestones[i]["scenarios"][int_text(id)] = std::move(cell);
    }
    const auto& sum = result->comparison.summary;
    wire::Json entry = wire::Json::object();
    wire::json_field_i64(entry, "id", id);
    wire::json_field_string(entry, "name", scenario->name);
    wire::json_field_string(entry, "kind", scenario->kind);
    wire::json_field_i64(entry, "version", scenario->version);
    wire::json_field_u64(entry, "edits", wire::scenario_payload_edit_count(payload));
    wire::json_field_opt_datetime(entry, "finish", result->scenario_finish);
    wire::json_field_opt_f64(entry, "deltaDays", result->finish_delta_days);
    wire::json_field_u64(entry, "critical", result->scenario_critical);
    wire::json_field_u64(entry, "applied", result->edits_applied);
    wire::json_field_u64(entry, "failed", result->edits_failed);
    wire::json_field_u64(entry, "finishLater", sum.finish_later);
    wire::json_field_u64(entry, "finishEarlier", sum.finish_earlier);
    wire::json_field_u64(entry, "enteredCritical", sum.entered_critical);
    wire::json_field_u64(entry, "leftCritical", sum.left_critical);
    wire::json_field_u64(entry, "milestonesSlipped", sum.milestones_slipped);
    wire::json_field_u64(entry, "added", sum.added);
    wire::json_field_u64(entry, "deleted", sum.deleted);
    scenarios.push_back(std::move(entry));
    if (Status st = set_summary_locked(service, id, scenario_run_summary(*result)); !st) return st.take_error();
  }
  wire::Json o = wire::Json::object();
  wire::json_field_opt_datetime(o, "baseFinish", (*prepared)->base_result.project_finish);
  uint64_t critical = 0;
  for (const auto& a : (*prepared)->base_result.activities) critical += a.critical ? 1 : 0;
  wire::json_field_u64(o, "baseCritical", critical);
  const Project* p = find_project((*prepared)->stored_schedule, project_id);
  wire::json_field_opt_datetime(o, "p6Finish", p ? p->scheduled_end : std::nullopt);
  o["scenarios"] = std::move(scenarios);
  o["milestones"] = wire::json_array_from_values(milestones);
  return o;
}

}  // namespace norvo::core
