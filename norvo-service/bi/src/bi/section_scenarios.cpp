/*
 * Compares a project's saved scenarios with its prepared schedule and turns the differences into
 * report rows. The scenario list is read first, then the run schedule is prepared once and
 * summarised as the base. Each matching scenario is loaded, rescheduled with its own edits and
 * appended as one summary row plus rows for the activities it shares with the base. The base
 * summary holds pointers into the prepared schedule, so that schedule must outlive the loop. A
 * failed listing ends the gather with an error, while a failed preparation, load or calculation
 * only adds a warning.
 */
#include "norvo/bi/section_scenarios.hpp"

#include <cmath>

#include "norvo/bi/publish.hpp"
#include "norvo/bi/value_texts.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/core/scenarios.hpp"
#include "norvo/planning/scenario_run.hpp"
#include "norvo/wire/delay_event.hpp"

namespace norvo::bi {
namespace {

constexpr double kCriticalFloatHours = 0.000001;

const std::optional<LocalDateTime>& start_of(const Activity& a) {
  return a.actual_start ? a.actual_start : a.early_start;
}
const std::optional<LocalDateTime>& finish_of(const Activity& a) {
  return a.actual_finish ? a.actual_finish : a.early_finish;
}

// Activities without a finish are passed over, so the result is empty when the project has no
// dated activity.
std::optional<LocalDateTime> latest_finish(const Schedule& schedule, int64_t project_id) {
  std::optional<LocalDateTime> latest;
  for (const Activity& a : schedule.activities) {
    if (a.project_id != project_id) continue;
    const auto& f = finish_of(a);
    if (f && (!latest || *latest < *f)) latest = f;
  }
  return latest;
}

BiValue float_days(const Activity& a, const PublishLookups& lookups) {
  if (!a.total_float_hrs) return BiNull{};
  return real_cell(lookups.days(*a.total_float_hrs, a.calendar_id));
}

}  // namespace

// Negative float counts as critical too. Completed activities and those without a float value do
// not.
bool scenario_critical(const Activity& a) {
  return a.status != ActivityStatus::Completed && a.total_float_hrs && *a.total_float_hrs <= kCriticalFloatHours;
}

// The index points into base.activities, so base must stay alive and unchanged while the result is
// in use. Counting over the index rather than the list makes a repeated id count once.
ScenarioBase scenario_base(const Schedule& base, int64_t project_id) {
  ScenarioBase out;
  for (const Activity& a : base.activities)
    if (a.project_id == project_id) out.index.insert_or_assign(a.id, &a);
  for (const auto& entry : out.index) out.critical += scenario_critical(*entry.second) ? 1 : 0;
  out.finish = latest_finish(base, project_id);
  return out;
}

void append_scenario_rows(ScenarioSectionRows& out, const wire::SavedScenario& scenario, uint64_t edit_count,
                          const ScenarioBase& base, const Schedule& scenario_schedule, int64_t project_id,
                          const PublishLookups& lookups) {
  int64_t critical = 0;
  // With no base activities there is nothing to compare, but the summary row below is still added
  // with a critical count of zero.
  if (!base.index.empty())
    for (const Activity& s : scenario_schedule.activities) {
      if (s.project_id != project_id) continue;
      auto it = base.index.find(s.id);
      if (it == base.index.end()) continue;  // added by an edit
      const Activity& b = *it->second;
      const bool is_critical = scenario_critical(s);
      critical += is_critical ? 1 : 0;
      out.activities.push_back({scenario.id, s.id, date_cell(start_of(b)), date_cell(finish_of(b)),
                                date_cell(start_of(s)), date_cell(finish_of(s)),
                                bi_days_between(start_of(s), start_of(b)), bi_days_between(finish_of(s), finish_of(b)),
                                float_days(b, lookups), float_days(s, lookups), is_critical});
    }
  // Unlike the rows above, this looks at activities added by edits as well, so an added activity
  // can move the scenario finish without having a row of its own.
  const auto finish = latest_finish(scenario_schedule, project_id);
  out.scenarios.push_back(
      {scenario.id, text_cell(scenario.name), text_cell(scenario.kind), text_cell(scenario.description.value_or("")),
       scenario.version, text_cell(scenario.updated_at), date_cell(base.finish), date_cell(finish),
       bi_days_between(finish, base.finish), base.critical, critical, static_cast<int64_t>(edit_count)});
}

Status gather_scenario_rows(core::Service& service, int64_t dataset_id, int64_t project_id,
                            const std::string& project_key, const PublishLookups& lookups, ScenarioSectionRows& out,
                            std::vector<std::string>& warnings) {
  std::vector<wire::SavedScenario> saved;
  {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto rows = core::store_scenario_rows(**store, project_key);
    if (!rows) return rows.take_error();
    saved = std::move(rows).value();
  }
  // Leaving here spares the schedule preparation when nothing is saved.
  if (saved.empty()) return ok_status();
  auto prepared = core::prepare_run_schedule(service, dataset_id, project_id);
  if (!prepared) {
    warnings.push_back("scenarios: " + warning_text(prepared.error()));
    return ok_status();
  }
  const ScenarioBase base = scenario_base((*prepared)->engine_schedule, project_id);
  for (const wire::SavedScenario& listed : saved) {
    if (listed.dataset_id != dataset_id || listed.project_id != project_id) continue;
    // The lambda limits the store lock to the load, so it is released before the rescheduling
    // below.
    auto loaded = [&]() -> Result<wire::SavedScenario> {
      auto store = service.store.lock();
      if (!store) return store.take_error();
      return core::store_load_scenario(**store, listed.id);
    }();
    if (!loaded) {
      warnings.push_back("scenario " + listed.name + ": " + warning_text(loaded.error()));
      continue;
    }
    auto lists = wire::deserialize_edits_and_events(loaded->payload);
    if (!lists) continue;
    auto edited = planning::reschedule_with_edits(**prepared, project_id, lists->edits);
    if (!edited || !edited->scheduled) {
      warnings.push_back("scenario " + listed.name + " could not be calculated");
      continue;
    }
    append_scenario_rows(out, listed, lists->edits.size(), base, edited->schedule, project_id, lookups);
  }
  return ok_status();
}

}  // namespace norvo::bi
