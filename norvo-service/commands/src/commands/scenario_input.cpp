/*
 * Supplies the two ends of a scenario-style run: reading what to run, and storing what came out.
 * The input comes either from a saved scenario or from the arguments, and its saved_id carries
 * that choice to the finishing step. There, a set saved_id means that the scenario gets the
 * summary and that a recorded run is linked to it. Each store operation takes the lock briefly, so
 * the run between the two ends does not hold it.
 */
#include "scenario_input.hpp"

#include "norvo/commands/args.hpp"
#include "norvo/commands/run_record.hpp"
#include "norvo/core/dataset_project.hpp"
#include "norvo/core/runs.hpp"
#include "norvo/core/scenarios.hpp"
#include "norvo/core/service.hpp"
#include "norvo/core/store.hpp"

namespace norvo::commands {

Result<ScenarioInput> read_scenario_input(core::Service& service, const nlohmann::json& args,
                                          std::string_view default_name) {
  ScenarioInput input;
  const auto scenario_id = opt_int(args, "scenarioId");
  // Given "edits" win over "scenarioId". The saved_id then stays empty, so a trial of changed
  // edits does not overwrite the saved scenario's summary.
  if (scenario_id && !arg_member(args, "edits")) {
    // Copied out so the lock is released before the payload is parsed.
    core::SavedScenario saved;
    {
      auto store = service.store.lock();
      if (!store) return store.take_error();
      auto loaded = core::store_load_scenario(**store, *scenario_id);
      if (!loaded) return loaded.take_error();
      saved = std::move(*loaded);
    }
    auto lists = wire::deserialize_edits_and_events(saved.payload);
    if (!lists) return lists.take_error();
    input.saved_id = scenario_id;
    input.dataset_id = saved.dataset_id;
    input.project_id = saved.project_id;
    input.name = std::move(saved.name);
    input.lists = std::move(*lists);
    return input;
  }
  auto ids = core::arg_dataset_project_ids(args);
  if (!ids) return ids.take_error();
  auto lists = wire::deserialize_edits_and_events(args);
  if (!lists) return lists.take_error();
  input.dataset_id = ids->dataset_id;
  input.project_id = ids->project_id;
  input.name = opt_str(args, "name").value_or(std::string(default_name));
  input.lists = std::move(*lists);
  return input;
}

Status finish_scenario_run(core::Service& service, const nlohmann::json& args, const ScenarioInput& input,
                           std::string_view run_type, double elapsed_ms, nlohmann::json params,
                           const nlohmann::json& summary, wire::Reply& reply) {
  // Done whether or not the run is recorded, so the saved scenario shows its latest result even
  // without "record".
  if (input.saved_id) {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    if (Status st = core::store_set_scenario_summary(**store, *input.saved_id, summary); !st) return st;
  }
  if (!flag(args, "record")) return ok_status();
  params["name"] = input.name;  // the run's name beside the caller's own parameters
  // No store lock is held at this point, because record_run takes it. The link to the saved
  // scenario below therefore needs a fresh hold.
  auto run_id = record_run(service, RunToRecord{std::string(run_type), input.dataset_id, input.project_id,
                                                core::kEngineVersion, elapsed_ms, std::move(params), summary});
  if (!run_id) return run_id.take_error();
  if (input.saved_id) {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    if (Status st = core::store_set_run_scenario(**store, *run_id, *input.saved_id); !st) return st;
  }
  // Reached only when the run is stored and, for a saved scenario, linked to it.
  add_run_id(reply, *run_id);
  return ok_status();
}

}  // namespace norvo::commands
