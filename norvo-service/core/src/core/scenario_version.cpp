// Saved scenarios as versions: the scenario's enabled edits applied to the dataset and project it was
// last saved against, rescheduled.
#include "norvo/core/cache.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/core/scenarios.hpp"
#include "norvo/core/service.hpp"
#include "norvo/core/version_sources.hpp"
#include "norvo/text/number.hpp"
#include "norvo/wire/delay_event.hpp"

namespace norvo::core {

Result<LoadedVersion> load_scenario_version(Service& service, int64_t scenario_id) {
  SavedScenario scenario;
  {
    // The lock covers this block alone: the scenario is moved out, so parsing its payload, loading
    // the dataset and applying the edits run after the lock is released.
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto loaded = store_load_scenario(**store, scenario_id);
    if (!loaded) return loaded.take_error();
    scenario = std::move(*loaded);
  }
  auto lists = wire::deserialize_edits_and_events(scenario.payload);
  if (!lists) return lists.take_error();
  auto schedule = load_dataset(service, scenario.dataset_id);
  if (!schedule) return schedule.take_error();
  // Only the edits of the parsed lists are handed on; the events in the same payload have no
  // effect on this version.
  auto edited = edited_project_schedule(**schedule, scenario.project_id, lists->edits);
  if (!edited) return edited.take_error();
  LoadedVersion out;
  out.schedule = std::make_shared<const Schedule>(std::move(*edited));
  out.project_id = scenario.project_id;
  // A scenario named "Night shift" at version 3 gets the label "Scenario · Night shift (v3)".
  out.label = "Scenario \u00B7 " + scenario.name + " (v" + int_text(scenario.version) + ")";
  return out;
}

}  // namespace norvo::core
