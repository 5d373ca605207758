/*
 * Runs saved scenarios on a project's prepared base schedule and sets their outcomes side by side,
 * and also shapes scenarios for listings and for other runs. A comparison prepares the base once,
 * then loads, runs and records each scenario in turn. The store is locked separately for each load
 * and each summary write, so it is free while a scenario is being calculated. The summary left on
 * a scenario is built by the same function that callers elsewhere can use on a result.
 */
#include "norvo/core/scenario_handlers.hpp"
#include "norvo/core/labels.hpp"

#include "norvo/core/prepare.hpp"
#include "norvo/core/service.hpp"
#include "norvo/core/store.hpp"
#include "norvo/model/schedule_queries.hpp"
#include "norvo/planning/scenario_run.hpp"
#include "norvo/text/number.hpp"
#include "norvo/wire/delay_event.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"
#include "norvo/wire/stored_records_json.hpp"

namespace norvo::core {

namespace {

// What a scenario's last run leaves on it.
struct ScenarioRunSummary {
  std::optional<LocalDateTime> finish;
  std::optional<LocalDateTime> base_finish;
  std::optional<double> delta_days;
  uint64_t critical = 0;
  uint64_t applied = 0;
  uint64_t failed = 0;
  // The time the summary was built, which is after the run has finished.
  std::string ran_at;
};

// One saved scenario beside the others, run on the same base.
struct ComparedScenario {
  int64_t id = 0;
  std::string name;
  std::string kind;
  int64_t version = 0;
  // Counted from the saved payload, whereas applied and failed come from the run itself.
  uint64_t edits = 0;
  std::optional<LocalDateTime> finish;
  std::optional<double> delta_days;
  uint64_t critical = 0;
  uint64_t applied = 0;
  uint64_t failed = 0;
  // This and the counters below are copied from the run's comparison summary; nothing here
  // recalculates them.
  uint64_t finish_later = 0;
  uint64_t finish_earlier = 0;
  uint64_t entered_critical = 0;
  uint64_t left_critical = 0;
  uint64_t milestones_slipped = 0;
  uint64_t added = 0;
  uint64_t deleted = 0;
};

// Both values can be empty, and a scenario with no milestone at this position has no entry at all
// in the map that holds these.
struct MilestoneInScenario {
  std::optional<LocalDateTime> date;
  std::optional<double> delta_days;
};

// A milestone of the first scenario with its date in each scenario, keyed by the scenario's id.
struct MilestoneAcrossScenarios {
  std::string code;
  std::string name;
  std::optional<LocalDateTime> base;
  // Keys are the ids written as text and so sort as text: 10 comes before 9. The scenarios list in
  // ScenarioComparison keeps the requested order instead.
  std::map<std::string, MilestoneInScenario> scenarios;
};

struct ScenarioComparison {
  std::optional<LocalDateTime> base_finish;
  // Critical activities in the base result, the figure to hold against each scenario's own
  // critical count.
  uint64_t base_critical = 0;
  // The stored schedule's scheduled end, not a calculated date; empty when the project isn't found
  // there.
  std::optional<LocalDateTime> p6_finish;
  std::vector<ComparedScenario> scenarios;
  std::vector<MilestoneAcrossScenarios> milestones;
};

}  // namespace
}  // namespace norvo::core

namespace norvo::records {

// These tables fix the keys of the JSON. This one also shapes the summary saved on a scenario, so
// changing a key makes new summaries differ from those already stored.
template <>
struct Record<core::ScenarioRunSummary> {
  using T = core::ScenarioRunSummary;
  static constexpr std::string_view name = "ScenarioRunSummary";
  static constexpr auto fields =
      std::make_tuple(wire::required("finish", &T::finish), wire::required("baseFinish", &T::base_finish),
                      wire::required("deltaDays", &T::delta_days), wire::required("critical", &T::critical),
                      wire::required("applied", &T::applied), wire::required("failed", &T::failed),
                      wire::required("ranAt", &T::ran_at));
};

template <>
struct Record<core::ComparedScenario> {
  using T = core::ComparedScenario;
  static constexpr std::string_view name = "ComparedScenario";
  static constexpr auto fields = std::make_tuple(
      wire::required("id", &T::id), wire::required("name", &T::name), wire::required("kind", &T::kind),
      wire::required("version", &T::version), wire::required("edits", &T::edits), wire::required("finish", &T::finish),
      wire::required("deltaDays", &T::delta_days), wire::required("critical", &T::critical),
      wire::required("applied", &T::applied), wire::required("failed", &T::failed),
      wire::required("finishLater", &T::finish_later), wire::required("finishEarlier", &T::finish_earlier),
      wire::required("enteredCritical", &T::entered_critical), wire::required("leftCritical", &T::left_critical),
      wire::required("milestonesSlipped", &T::milestones_slipped), wire::required("added", &T::added),
      wire::required("deleted", &T::deleted));
};

template <>
struct Record<core::MilestoneInScenario> {
  using T = core::MilestoneInScenario;
  static constexpr std::string_view name = "MilestoneInScenario";
  static constexpr auto fields =
      std::make_tuple(wire::required("date", &T::date), wire::required("deltaDays", &T::delta_days));
};

// The scenarios map is written through TextKeyedMap, since its keys are data and not a fixed set
// of fields.
template <>
struct Record<core::MilestoneAcrossScenarios> {
  using T = core::MilestoneAcrossScenarios;
  static constexpr std::string_view name = "MilestoneAcrossScenarios";
  static constexpr auto fields =
      std::make_tuple(wire::required("code", &T::code), wire::required("name", &T::name),
                      wire::required("base", &T::base), wire::required<wire::TextKeyedMap>("scenarios", &T::scenarios));
};

template <>
struct Record<core::ScenarioComparison> {
  using T = core::ScenarioComparison;
  static constexpr std::string_view name = "ScenarioComparison";
  static constexpr auto fields =
      std::make_tuple(wire::required("baseFinish", &T::base_finish), wire::required("baseCritical", &T::base_critical),
                      wire::required("p6Finish", &T::p6_finish), wire::required("scenarios", &T::scenarios),
                      wire::required("milestones", &T::milestones));
};

}  // namespace norvo::records

namespace norvo::core {

namespace {

// The lock lasts only for this call. The scenario is returned by value, so the caller can work on
// it after the store is free again.
Result<SavedScenario> load_scenario_locked(Service& service, int64_t id) {
  auto store = service.store.lock();
  if (!store) return store.take_error();
  return store_load_scenario(**store, id);
}

// Takes the lock itself, so it must not be called by code that still holds the store.
Status set_summary_locked(Service& service, int64_t id, const wire::Json& summary) {
  auto store = service.store.lock();
  if (!store) return store.take_error();
  return store_set_scenario_summary(**store, id, summary);
}

}  // namespace

wire::Json scenario_run_summary(const wire::ScenarioResult& r) {
  return wire::wire_json(ScenarioRunSummary{.finish = r.scenario_finish,
                                            .base_finish = r.base_finish,
                                            .delta_days = r.finish_delta_days,
                                            .critical = r.scenario_critical,
                                            .applied = r.edits_applied,
                                            .failed = r.edits_failed,
                                            .ran_at = base::now_text()});
}

// Finds the edits a run should start from when its config names a scenario. A config that names
// none in a usable form gives an empty list, but a named scenario that can't be loaded or read is
// an error, so a run can't quietly go ahead without its edits.
Result<std::vector<wire::Edit>> run_scenario_meta(Service& service, const wire::Json& config) {
  if (!config.is_object()) return std::vector<wire::Edit>{};
  auto it = config.find("scenarioId");
  // Only whole JSON numbers count: 12 is looked up, while 12.0 and the text "12" are treated as no
  // scenario.
  if (it == config.end() || !(it->is_number_integer() || it->is_number_unsigned())) return std::vector<wire::Edit>{};
  // An unsigned value above INT64_MAX would turn negative in the conversion below and ask for a
  // different id, so it is handled as no scenario.
  if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
    return std::vector<wire::Edit>{};
  auto scenario = load_scenario_locked(service, it->get<int64_t>());
  if (!scenario) return scenario.take_error();
  auto lists = wire::deserialize_edits_and_events(scenario->payload);
  if (!lists) return lists.take_error();
  // The payload's events are read along with the edits but not passed on.
  return std::move(lists->edits);
}

// Keeps the order of the rows. The dataset name is left empty when no dataset in the list has the
// row's id, so such a scenario is still listed.
std::vector<wire::Json> scenario_list_rows(std::vector<SavedScenario> rows,
                                           const std::vector<wire::DatasetRecord>& datasets, int64_t dataset_id,
                                           int64_t project_id) {
  std::vector<wire::Json> out;
  out.reserve(rows.size());
  for (SavedScenario& row : rows) {
    std::optional<std::string> base_name;
    for (const wire::DatasetRecord& d : datasets)
      if (d.id == row.dataset_id) {
        base_name = d.name;
        break;
      }
    // The last argument marks rows of the current project, and both ids must match: the same
    // project id under another dataset doesn't count.
    out.push_back(
        wire::scenario_list_row_to_json(row, base_name, row.dataset_id == dataset_id && row.project_id == project_id));
  }
  return out;
}

// Runs each scenario in the order of ids and stops at the first error, returning no comparison.
// With no ids, the reply still carries the base figures, with empty scenario and milestone lists.
Result<wire::Reply> compare_saved_scenarios(Service& service, int64_t dataset_id, int64_t project_id,
                                            const std::vector<int64_t>& ids) {
  // Prepared once, outside the loop, so all scenarios are measured against the same base.
  auto prepared = prepare_run_schedule(service, dataset_id, project_id);
  if (!prepared) return prepared.take_error();
  const std::string base_label = run_label(service, dataset_id, project_id);
  ScenarioComparison comparison;
  bool first = true;
  for (int64_t id : ids) {
    auto scenario = load_scenario_locked(service, id);
    if (!scenario) return scenario.take_error();
    const wire::Json& payload = scenario->payload;
    auto lists = wire::deserialize_edits_and_events(payload);
    if (!lists) return lists.take_error();
    // Runs without the store lock; scenario was copied out of the store above.
    auto result = planning::run_scenario(**prepared, project_id, lists->edits, base_label, scenario->name);
    if (!result) return result.take_error();
    // The milestones are those of the first scenario; the others are matched by position.
    if (first) {
      for (const wire::ScenarioMilestone& m : result->milestones)
        comparison.milestones.push_back({.code = m.code, .name = m.name, .base = m.base, .scenarios = {}});
      // Cleared even when the first scenario has no milestones, so the list then stays empty and
      // isn't taken from a later one.
      first = false;
    }
    // Keeps the index inside both lists. If the first scenario has 5 milestones and this one 3,
    // the last two rows get no entry for this id.
    const std::size_t n = std::min(comparison.milestones.size(), result->milestones.size());
    // An id given twice replaces its own milestone entry, but it adds a second row to the
    // scenarios list below.
    for (std::size_t i = 0; i < n; ++i)
      comparison.milestones[i].scenarios.insert_or_assign(
          int_text(id),
          MilestoneInScenario{.date = result->milestones[i].scenario, .delta_days = result->milestones[i].delta_days});
    const auto& sum = result->comparison.summary;
    comparison.scenarios.push_back({.id = id,
                                    .name = scenario->name,
                                    .kind = scenario->kind,
                                    .version = scenario->version,
                                    .edits = wire::scenario_payload_edit_count(payload),
                                    .finish = result->scenario_finish,
                                    .delta_days = result->finish_delta_days,
                                    .critical = result->scenario_critical,
                                    .applied = result->edits_applied,
                                    .failed = result->edits_failed,
                                    .finish_later = sum.finish_later,
                                    .finish_earlier = sum.finish_earlier,
                                    .entered_critical = sum.entered_critical,
                                    .left_critical = sum.left_critical,
                                    .milestones_slipped = sum.milestones_slipped,
                                    .added = sum.added,
                                    .deleted = sum.deleted});
    // Saved inside the loop, so if a later scenario fails, those already run keep their new
    // summaries although no comparison is returned.
    if (Status st = set_summary_locked(service, id, scenario_run_summary(*result)); !st) return st.take_error();
  }
  comparison.base_finish = (*prepared)->base_result.project_finish;
  for (const auto& a : (*prepared)->base_result.activities) comparison.base_critical += a.critical ? 1 : 0;
  // Looked up in the stored schedule, since the scheduled end wanted here is the one that was
  // stored.
  const Project* p = find_project((*prepared)->stored_schedule, project_id);
  comparison.p6_finish = p ? p->scheduled_end : std::nullopt;
  return wire::record_reply(comparison);
}

}  // namespace norvo::core
