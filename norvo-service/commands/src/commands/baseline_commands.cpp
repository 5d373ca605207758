// The baseline commands: a snapshot of the current project, a registered dataset project, a P6
// baseline; renaming, notes and approval; deletion.
#include "handlers.hpp"
#include "norvo/base/args.hpp"
#include "norvo/base/clock.hpp"
#include "norvo/base/sqlite.hpp"
#include "norvo/base/stored_texts.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/core/baselines.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/core/dataset_project.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/labels.hpp"
#include "norvo/core/p6_database.hpp"
#include "norvo/core/replies.hpp"
#include "norvo/core/service.hpp"
#include "norvo/model/extract.hpp"
#include "norvo/model/schedule_queries.hpp"
#include "norvo/text/text_bounds.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"
#include "stored_text_warnings.hpp"

namespace norvo::commands::handlers {

namespace {

// What baseline_create answers with: the baseline's id and the id of the dataset stored for it,
// which are separate rows.
struct CreatedBaseline {
  int64_t id = 0;
  int64_t dataset_id = 0;  // the snapshot's dataset
};

struct RegisteredBaseline {
  int64_t id = 0;
};

struct DeletedBaseline {
  int64_t deleted = 0;  // the baseline's id
};

}  // namespace
}  // namespace norvo::commands::handlers

namespace norvo::records {

// A specialization has to stand in the template's own namespace and before its first use, which is
// why the handlers' namespace is closed above and opened again below.
template <>
struct Record<commands::handlers::CreatedBaseline> {
  using T = commands::handlers::CreatedBaseline;
  static constexpr std::string_view name = "CreatedBaseline";
  static constexpr auto fields =
      std::make_tuple(wire::required("id", &T::id), wire::required("datasetId", &T::dataset_id));
};

template <>
struct Record<commands::handlers::RegisteredBaseline> {
  using T = commands::handlers::RegisteredBaseline;
  static constexpr std::string_view name = "RegisteredBaseline";
  static constexpr auto fields = std::make_tuple(wire::required("id", &T::id));
};

template <>
struct Record<commands::handlers::DeletedBaseline> {
  using T = commands::handlers::DeletedBaseline;
  static constexpr std::string_view name = "DeletedBaseline";
  static constexpr auto fields = std::make_tuple(wire::required("deleted", &T::deleted));
};

// The record type belongs to core; the member names given here are those of baseline_import_p6's
// reply.
template <>
struct Record<core::P6BaselineDataset> {
  using T = core::P6BaselineDataset;
  static constexpr std::string_view name = "P6BaselineDataset";
  static constexpr auto fields =
      std::make_tuple(wire::required("datasetId", &T::dataset_id), wire::required("projectId", &T::project_id));
};

}  // namespace norvo::records

namespace norvo::commands::handlers {

namespace {

// Keeps "not given" apart from false, which flag() would merge. baseline_update needs the three
// states: true, false, and no word on approval.
std::optional<bool> opt_bool(const Json& args, std::string_view key) {
  const Json* v = arg_member(args, key);
  if (v && v->is_boolean()) return v->get<bool>();
  return std::nullopt;
}

}  // namespace

// Loads, checks and prepares everything before the store is locked, then makes all the writes
// under one lock and in one transaction.
Result<wire::Reply> baseline_create(Call& call, const Json& args) {
  core::Service& service = call.service;
  auto project = core::load_dataset_project(service, args);
  if (!project) return project.take_error();
  const int64_t project_id = project->project_id;
  // A snapshot of a project the dataset does not hold would store an empty baseline.
  if (!find_project(*project->schedule, project_id)) return Error("project not found");
  auto project_key_text = core::project_key(service, *project);
  if (!project_key_text) return project_key_text.take_error();
  const std::string key = std::move(*project_key_text);
  // The stored dataset is this one-project extract, not the whole loaded schedule.
  const Schedule snapshot = extract_project_schedule(*project->schedule, project_id);
  base::StoredTexts texts;
  const auto given = texts.bounded_optional(opt_str(args, "name"), kNameBytes, "name");
  // Trimming only decides whether the name is blank: "   " gives the current minute's label, while
  // " Rev A " keeps its spaces.
  const std::string name = given && !trim_white_space(*given).empty() ? *given : base::now_minute_label();
  const auto notes = texts.bounded_optional(opt_str(args, "notes"), kTextBytes, "notes");
  auto label = core::dataset_label(service, project->dataset_id, project_id);
  if (!label) return label.take_error();

  // Snapshot, registration and approval stand or fall together.
  auto store = service.store.lock();
  if (!store) return store.take_error();
  // Declared after the lock, so on an early return the uncommitted transaction ends before the
  // store is released.
  auto tx = base::Transaction::begin((*store)->db);
  if (!tx) return tx.take_error();
  auto snapshot_id = core::store_insert_dataset(**store, "baseline", name, snapshot, std::nullopt);
  if (!snapshot_id) return snapshot_id.take_error();
  const auto user = core::current_user(service);
  auto id =
      core::store_insert_baseline(**store, key, *snapshot_id, project_id, name, "norvo-snapshot", notes, user, *label);
  if (!id) return id.take_error();
  // The insert takes no approval, so it follows as an update of the new row. Only the JSON literal
  // true counts; 1 or "true" leaves the baseline as inserted.
  if (flag(args, "approved"))
    if (Status st = core::store_update_baseline(**store, *id, std::nullopt, std::nullopt, true); !st)
      return st.take_error();
  // The reply is built after the commit, so the caller gets no ids for rows that were not kept.
  if (Status st = tx->commit(); !st) return st.take_error();
  return with_stored_text_warnings(wire::record_reply(CreatedBaseline{.id = *id, .dataset_id = *snapshot_id}), texts);
}

// Takes the lock before reading the arguments, so a store that cannot be locked is reported ahead
// of a missing "id".
Result<wire::Reply> baseline_update(Call& call, const Json& args) {
  auto store = call.service.store.lock();
  if (!store) return store.take_error();
  auto id = arg_int(args, "id");
  if (!id) return id.take_error();
  base::StoredTexts texts;
  const auto name = texts.bounded_optional(opt_str(args, "name"), kNameBytes, "name");
  const auto notes = texts.bounded_optional(opt_str(args, "notes"), kTextBytes, "notes");
  // Members that were not given go on as empty optionals, distinct from an empty text or a false.
  if (Status st = core::store_update_baseline(**store, *id, name, notes, opt_bool(args, "approved")); !st)
    return st.take_error();
  return with_stored_text_warnings(core::written_done_reply(), texts);
}

// Works in three steps: look the baseline up, delete it, then drop its dataset from the cache. The
// store is locked separately for the first two and free again for the third.
Result<wire::Reply> baseline_delete(Call& call, const Json& args) {
  auto id = arg_int(args, "id");
  if (!id) return id.take_error();
  {
    auto store = call.service.store.lock();
    if (!store) return store.take_error();
    // Only the success of this lookup matters; a failure ends the command before anything is
    // deleted.
    auto ref = core::store_baseline_ref(**store, *id);
    if (!ref) return ref.take_error();
  }
  // Carries the dataset's id out of the locked block, for the cache step below.
  int64_t dataset_id = 0;
  {
    auto store = call.service.store.lock();
    if (!store) return store.take_error();
    auto deleted = core::store_delete_baseline(**store, *id);
    if (!deleted) return deleted.take_error();
    dataset_id = deleted->dataset_id;
  }
  // Runs only after a successful delete, so a failed one leaves the cache as it was.
  core::remove_cached_dataset(call.service, dataset_id);
  return wire::record_reply(DeletedBaseline{.deleted = *id});
}

// Files an existing dataset project as a baseline of another, without storing a new snapshot. With
// datasetId 5, projectId 10, sourceDatasetId 3 and sourceProjectId 20, the key comes from 5/10,
// while the label and the stored reference come from 3/20.
Result<wire::Reply> baseline_register(Call& call, const Json& args) {
  core::Service& service = call.service;
  // Every argument is read before anything is loaded, so a call missing one is told so whatever else it names.
  auto ids = core::arg_dataset_project_ids(args);
  if (!ids) return ids.take_error();
  auto source_dataset = arg_int(args, "sourceDatasetId");
  if (!source_dataset) return source_dataset.take_error();
  auto source_project = arg_int(args, "sourceProjectId");
  if (!source_project) return source_project.take_error();
  auto schedule = core::load_dataset(service, ids->dataset_id);
  if (!schedule) return schedule.take_error();
  auto label = core::dataset_label(service, *source_dataset, *source_project);
  if (!label) return label.take_error();
  std::string key;
  {
    // Takes over the loaded schedule, which is not used after this block; only the key leaves it.
    const core::DatasetProject project{ids->dataset_id, ids->project_id, std::move(*schedule)};
    // A baseline filed for a project the dataset does not hold would belong to no project.
    if (!find_project(*project.schedule, project.project_id)) return Error("project not found");
    auto project_key_text = core::project_key(service, project);
    if (!project_key_text) return project_key_text.take_error();
    key = std::move(*project_key_text);
  }
  base::StoredTexts texts;
  // A missing or non-text name falls back to the source project's label.
  const std::string name = texts.bounded_optional(opt_str(args, "name"), kNameBytes, "name").value_or(*label);
  auto store = service.store.lock();
  if (!store) return store.take_error();
  const auto user = core::current_user(service);
  // A single insert, so no transaction is opened as in baseline_create. The empty optional stands
  // where that command passes its notes.
  auto id = core::store_insert_baseline(**store, key, *source_dataset, *source_project, name, "dataset", std::nullopt,
                                        user, *label);
  if (!id) return id.take_error();
  return with_stored_text_warnings(wire::record_reply(RegisteredBaseline{.id = *id}), texts);
}

// All three ids are read before the import starts, so a call missing one imports nothing. The ids
// the import returns are the reply.
Result<wire::Reply> baseline_import_p6(Call& call, const Json& args) {
  auto ids = core::arg_dataset_project_ids(args);
  if (!ids) return ids.take_error();
  auto baseline_project = arg_int(args, "baselineProjectId");
  if (!baseline_project) return baseline_project.take_error();
  auto stored = core::import_p6_baseline(call.service, ids->dataset_id, ids->project_id, *baseline_project);
  if (!stored) return stored.take_error();
  return wire::record_reply(*stored);
}

}  // namespace norvo::commands::handlers
