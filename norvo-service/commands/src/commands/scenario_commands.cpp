// The scenario commands: save, list, open, delete, duplicate, restore, run, compare, and the editor's
// context. The store lock is taken around each store operation only, never while a scenario runs.
#include "handlers.hpp"
#include "norvo/base/args.hpp"
#include "norvo/base/stored_texts.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/core/dataset_project.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/labels.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/core/replies.hpp"
#include "norvo/core/runs.hpp"
#include "norvo/core/scenario_handlers.hpp"
#include "norvo/core/scenarios.hpp"
#include "norvo/core/service.hpp"
#include "norvo/planning/scenario_run.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/text_bounds.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/wire/delay_event.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"
#include "norvo/wire/stored_records_json.hpp"
#include "scenario_input.hpp"
#include "stored_text_warnings.hpp"

namespace norvo::commands::handlers {

namespace {

// A saved scenario and the version the save made.
struct SavedVersion {
  int64_t id = 0;
  int64_t version = 0;
};

// A scenario run's parameters as its recorded run keeps them.
struct ScenarioRunParams {
  // Only the edits are kept here; finish_scenario_run adds the run's "name" to the JSON made from
  // this.
  std::vector<wire::Edit> edits;
};

}  // namespace
}  // namespace norvo::commands::handlers

namespace norvo::records {

template <>
struct Record<commands::handlers::SavedVersion> {
  using T = commands::handlers::SavedVersion;
  static constexpr std::string_view name = "SavedVersion";
  static constexpr auto fields = std::make_tuple(wire::required("id", &T::id), wire::required("version", &T::version));
};

template <>
struct Record<commands::handlers::ScenarioRunParams> {
  using T = commands::handlers::ScenarioRunParams;
  static constexpr std::string_view name = "ScenarioRunParams";
  static constexpr auto fields =
      std::make_tuple(wire::required<wire::ReplyBy<&wire::edits_to_json>>("edits", &T::edits));
};

}  // namespace norvo::records

namespace norvo::commands::handlers {

namespace {

wire::Reply saved_reply(int64_t id, int64_t version) {
  return wire::record_reply(SavedVersion{.id = id, .version = version});
}

// The lock is released on return, so callers can take it again for their next store operation, as
// scenario_get and scenario_restore do.
Result<core::SavedScenario> load_saved(core::Service& service, int64_t id) {
  auto store = service.store.lock();
  if (!store) return store.take_error();
  return core::store_load_scenario(**store, id);
}

// Saves under the store lock with the current user (store first, then the launch record).
Result<std::pair<int64_t, int64_t>> save_locked(core::Service& service, std::optional<int64_t> id,
                                                const core::SavedScenario& s, const Json& payload) {
  auto store = service.store.lock();
  if (!store) return store.take_error();
  const auto user = core::current_user(service);
  return core::store_save_scenario(**store, id, s.project_key, s.dataset_id, s.project_id, s.kind, s.name,
                                   s.description, payload, user);
}

}  // namespace

// Reads and checks the project, the lists and the name before locking the store, then does the
// ownership check and the write under one hold of the lock. With an "id" it saves over that
// scenario; without one it makes a new one.
Result<wire::Reply> scenario_save(Call& call, const Json& args) {
  core::Service& service = call.service;
  auto project = core::load_dataset_project(service, args);
  if (!project) return project.take_error();
  auto lists = wire::deserialize_edits_and_events(args);
  if (!lists) return lists.take_error();
  auto project_key_text = core::project_key(service, *project);
  if (!project_key_text) return project_key_text.take_error();
  const std::string key = std::move(*project_key_text);
  // Collects what bounding changes in the name, kind and description, so it has to live until the
  // reply is built from it at the end.
  base::StoredTexts texts;
  const auto name = opt_str(args, "name");
  const std::string trimmed = name ? texts.bounded(*name, kNameBytes, "name", true) : std::string();
  // An absent name and one that is empty after bounding both stop here, before the store is
  // touched.
  if (trimmed.empty()) return Error("give the scenario a name");
  const std::string kind = texts.bounded(opt_str(args, "kind").value_or("what-if"), kCodeBytes, "kind");
  // Edits and events are stored together in the shape that read_scenario_input later reads back
  // from a saved scenario.
  const Json payload = wire::edits_and_events_to_json(lists->edits, lists->events);

  // Held from here to the end, so no other holder of the lock can change the scenario between the
  // project check and the save.
  auto store = service.store.lock();
  if (!store) return store.take_error();
  const auto id = opt_int(args, "id");
  if (id) {
    // A scenario stays with its project: it may move to a newer import of the same project only.
    auto existing = core::store_load_scenario(**store, *id);
    if (!existing) return existing.take_error();
    // The comparison is by project key, not by dataset id, because a newer import has another
    // dataset id. The save below then files the scenario under the dataset and project given in
    // this call.
    if (existing->project_key != key)
      return Error("scenario " + int_text(*id) + " belongs to another project (" + existing->project_key + ")");
  }
  const auto description = texts.bounded_optional(opt_str(args, "description"), kTextBytes, "description");
  const auto user = core::current_user(service);
  auto saved = core::store_save_scenario(**store, id, key, project->dataset_id, project->project_id, kind, trimmed,
                                         description, payload, user);
  if (!saved) return saved.take_error();
  return with_stored_text_warnings(saved_reply(saved->first, saved->second), texts);
}

// Lists by project key, so scenarios saved against other imports of the same project appear as
// well. The current dataset and project ids go to the row builder together with the stored
// datasets.
Result<Json> scenario_list(Call& call, const Json& args) {
  core::Service& service = call.service;
  auto project = core::load_dataset_project(service, args);
  if (!project) return project.take_error();
  auto project_key_text = core::project_key(service, *project);
  if (!project_key_text) return project_key_text.take_error();
  const std::string key = std::move(*project_key_text);
  // Declared outside the block so the rows outlive the lock, which is released before the datasets
  // are read.
  std::vector<core::SavedScenario> rows;
  {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto listed = core::store_scenario_rows(**store, key);
    if (!listed) return listed.take_error();
    rows = std::move(*listed);
  }
  auto datasets = core::stored_datasets(service);
  if (!datasets) return datasets.take_error();
  return wire::json_array_from_values(
      core::scenario_list_rows(std::move(rows), *datasets, project->dataset_id, project->project_id));
}

// Answers with the scenario and its version list, read in two separate holds of the store lock. An
// unknown id ends at the first read, before the versions are asked for.
Result<Json> scenario_get(Call& call, const Json& args) {
  auto id = arg_int(args, "id");
  if (!id) return id.take_error();
  auto scenario = load_saved(call.service, *id);
  if (!scenario) return scenario.take_error();
  std::vector<wire::ScenarioVersionRow> versions;
  {
    auto store = call.service.store.lock();
    if (!store) return store.take_error();
    auto listed = core::store_scenario_versions(**store, *id);
    if (!listed) return listed.take_error();
    versions = std::move(*listed);
  }
  return wire::scenario_get_to_json(*scenario, versions);
}

// The lock comes before the argument check, so a store that cannot be locked is reported ahead of
// a bad "id".
Result<wire::Reply> scenario_delete(Call& call, const Json& args) {
  auto store = call.service.store.lock();
  if (!store) return store.take_error();
  auto id = arg_int(args, "id");
  if (!id) return id.take_error();
  if (Status st = core::store_delete_scenario(**store, *id); !st) return st.take_error();
  return core::written_done_reply();
}

// Loads the source, changes its name, and saves it without an id so that a new scenario is made.
// The project key, dataset, project, kind and description are carried over from the source.
Result<wire::Reply> scenario_duplicate(Call& call, const Json& args) {
  // The source is moved out of the locked block because save_locked takes the store lock again.
  core::SavedScenario source;
  {
    auto store = call.service.store.lock();
    if (!store) return store.take_error();
    auto id = arg_int(args, "id");
    if (!id) return id.take_error();
    auto loaded = core::store_load_scenario(**store, *id);
    if (!loaded) return loaded.take_error();
    source = std::move(*loaded);
  }
  base::StoredTexts texts;
  // Without a "name" the copy is called after its source: "Night shift" becomes "Night shift
  // (copy)". The old name is read before the assignment replaces it.
  source.name = texts.bounded_optional(opt_str(args, "name"), kNameBytes, "name").value_or(source.name + " (copy)");
  // A source with a null payload is saved with empty lists in the usual shape, so the copy can be
  // read like another saved scenario.
  const Json payload = source.payload.is_null() ? wire::edits_and_events_to_json({}, {}) : source.payload;
  auto saved = save_locked(call.service, std::nullopt, source, payload);
  if (!saved) return saved.take_error();
  return with_stored_text_warnings(saved_reply(saved->first, saved->second), texts);
}

// Brings back an older version by saving its payload over the scenario as it is now. Only the
// payload goes back: the name, description, kind and project stay as they are currently stored.
// The reply carries the version number this save made, not the one that was asked for.
Result<wire::Reply> scenario_restore(Call& call, const Json& args) {
  auto id = arg_int(args, "id");
  if (!id) return id.take_error();
  auto scenario = load_saved(call.service, *id);
  if (!scenario) return scenario.take_error();
  // Filled under the lock and used after it, since save_locked needs the lock for itself.
  Json payload;
  {
    auto store = call.service.store.lock();
    if (!store) return store.take_error();
    auto version = arg_int(args, "version");
    if (!version) return version.take_error();
    auto read = core::store_scenario_version_payload(**store, *id, *version);
    if (!read) return read.take_error();
    payload = std::move(*read);
  }
  // Passing the id makes this a save of the same scenario; scenario_duplicate passes none to get a
  // new one.
  auto saved = save_locked(call.service, *id, *scenario, payload);
  if (!saved) return saved.take_error();
  return saved_reply(saved->first, saved->second);
}

// Reads the input, prepares the schedule, runs the edits on it, writes the reply, and then lets
// finish_scenario_run do the storing. No store lock is held here during the run, so other commands
// can use the store meanwhile.
Result<wire::Reply> scenario_run(Call& call, const Json& args) {
  core::Service& service = call.service;
  // "Scenario" is the run's name only when the lists come from the arguments and these give no
  // "name"; a saved scenario brings its own.
  auto input = read_scenario_input(service, args, "Scenario");
  if (!input) return input.take_error();
  // Only the edits are applied. Events in the same lists play no part in this command.
  const std::vector<wire::Edit>& edits = input->lists.edits;
  auto prepared = core::prepare_run_schedule(service, input->dataset_id, input->project_id);
  if (!prepared) return prepared.take_error();
  const std::string base_label = core::run_label(service, input->dataset_id, input->project_id);
  auto result = planning::run_scenario(**prepared, input->project_id, edits, base_label, input->name);
  if (!result) return result.take_error();
  // The reply is written before the storing step because that step adds "runId" to it. The second
  // argument grows with the comparison: 1,000 activities give 4,096 + 900,000 = 904,096.
  wire::Reply reply =
      wire::written_reply<&wire::write_scenario_result>(*result, 4096 + result->comparison.activities.size() * 900);
  Json params = wire::wire_json(ScenarioRunParams{.edits = edits});
  // If storing fails, the command answers with that error and the finished result is dropped.
  if (Status st = finish_scenario_run(service, args, *input, "scenario", result->elapsed_ms, std::move(params),
                                      core::scenario_run_summary(*result), reply);
      !st)
    return st.take_error();
  return reply;
}

Result<wire::Reply> scenario_compare(Call& call, const Json& args) {
  // A missing or non-array "ids" leaves this empty, and elements that do not read as integers are
  // skipped without an error. The order and any duplicates are passed on as given.
  std::vector<int64_t> ids;
  if (const Json* list = arg_member(args, "ids"); list && list->is_array())
    for (const Json& v : *list)
      if (auto id = json_opt_int(v)) ids.push_back(*id);
  auto project = core::arg_dataset_project_ids(args);
  if (!project) return project.take_error();
  return core::compare_saved_scenarios(call.service, project->dataset_id, project->project_id, ids);
}

Result<wire::Reply> scenario_context(Call& call, const Json& args) {
  auto ids = core::arg_dataset_project_ids(args);
  if (!ids) return ids.take_error();
  return core::scenario_editor_context(call.service, ids->dataset_id, ids->project_id);
}

}  // namespace norvo::commands::handlers
