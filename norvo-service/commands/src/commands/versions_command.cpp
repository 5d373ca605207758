// versions: everything a project can be compared with, each with its version reference.
//
// Reading P6 baselines needs the P6 database reader, which is not part of this build yet: a
// project opened live from a P6 database gets a note saying so instead of its P6 baselines.
#include <algorithm>

#include "handlers.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/core/baselines.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/core/dataset_project.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/labels.hpp"
#include "norvo/core/p6_database.hpp"
#include "norvo/core/project_keys.hpp"
#include "norvo/core/scenarios.hpp"
#include "norvo/core/store.hpp"
#include "norvo/model/schedule_queries.hpp"
#include "norvo/text/number.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::commands::handlers {

namespace {

// A version to compare with: its reference and how the page names it.
struct VersionRef {
  // A kind followed by ids, such as "ds:12:3" or "eng:12:3" for dataset 12 and project 3.
  std::string ref;
  std::string label;
};

struct BaselineVersion {
  std::string ref;
  core::BaselineRecord baseline;
  // Empty when the baseline's dataset cannot be loaded, its project is not found there, or that
  // project has no scheduled end.
  std::optional<LocalDateTime> finish;
};

// A project of another dataset.
struct OtherVersion {
  std::string ref;
  std::string label;
  std::string short_name;
  std::optional<std::string> name;
  std::optional<std::string> data_date;
  // True when the remembered key of this project equals the current project's key; it also puts
  // the entry ahead of the others in the list.
  bool same_project = false;
  std::string kind;
};

struct ScenarioVersion {
  // "sc:" and the scenario id, such as "sc:7". The version number is not part of it and travels in
  // its own field.
  std::string ref;
  int64_t id = 0;
  std::string name;
  std::string kind;
  int64_t version = 0;
  std::string updated_at;
};

struct ProjectVersions {
  std::string project_key;
  VersionRef current;
  VersionRef engine;
  std::optional<LocalDateTime> current_finish;
  std::vector<BaselineVersion> baselines;
  std::vector<OtherVersion> others;
  Json p6_baselines;  // the P6 database's baseline list, as the core gives it
  Json p6_note;
  std::vector<ScenarioVersion> scenarios;
};

}  // namespace
}  // namespace norvo::commands::handlers

namespace norvo::records {

// This and the records below give the JSON names of the answer. They must stand before
// record_reply in versions, which uses them; BaselineVersion nests this one under "baseline".
template <>
struct Record<core::BaselineRecord> {
  using T = core::BaselineRecord;
  static constexpr std::string_view name = "BaselineRecord";
  static constexpr auto fields =
      std::make_tuple(wire::required("id", &T::id), wire::required("datasetId", &T::dataset_id),
                      wire::required("projectId", &T::project_id), wire::required("name", &T::name),
                      wire::required("version", &T::version), wire::required("approved", &T::approved),
                      wire::required("origin", &T::origin), wire::required("notes", &T::notes),
                      wire::required("createdAt", &T::created_at), wire::required("createdBy", &T::created_by),
                      wire::required("sourceLabel", &T::source_label), wire::required("sourceKey", &T::source_key),
                      wire::required("dataDate", &T::data_date));
};

template <>
struct Record<commands::handlers::VersionRef> {
  using T = commands::handlers::VersionRef;
  static constexpr std::string_view name = "VersionRef";
  static constexpr auto fields = std::make_tuple(wire::required("ref", &T::ref), wire::required("label", &T::label));
};

template <>
struct Record<commands::handlers::BaselineVersion> {
  using T = commands::handlers::BaselineVersion;
  static constexpr std::string_view name = "BaselineVersion";
  static constexpr auto fields = std::make_tuple(
      wire::required("ref", &T::ref), wire::required("baseline", &T::baseline), wire::required("finish", &T::finish));
};

template <>
struct Record<commands::handlers::OtherVersion> {
  using T = commands::handlers::OtherVersion;
  static constexpr std::string_view name = "OtherVersion";
  static constexpr auto fields = std::make_tuple(
      wire::required("ref", &T::ref), wire::required("label", &T::label), wire::required("shortName", &T::short_name),
      wire::required("name", &T::name), wire::required("dataDate", &T::data_date),
      wire::required("sameProject", &T::same_project), wire::required("kind", &T::kind));
};

template <>
struct Record<commands::handlers::ScenarioVersion> {
  using T = commands::handlers::ScenarioVersion;
  static constexpr std::string_view name = "ScenarioVersion";
  static constexpr auto fields =
      std::make_tuple(wire::required("ref", &T::ref), wire::required("id", &T::id), wire::required("name", &T::name),
                      wire::required("kind", &T::kind), wire::required("version", &T::version),
                      wire::required("updatedAt", &T::updated_at));
};

// The two P6 members are already JSON and go through AsReply, while the other members are written
// from their typed fields.
template <>
struct Record<commands::handlers::ProjectVersions> {
  using T = commands::handlers::ProjectVersions;
  static constexpr std::string_view name = "ProjectVersions";
  static constexpr auto fields =
      std::make_tuple(wire::required("projectKey", &T::project_key), wire::required("current", &T::current),
                      wire::required("engine", &T::engine), wire::required("currentFinish", &T::current_finish),
                      wire::required("baselines", &T::baselines), wire::required("others", &T::others),
                      wire::required<wire::AsReply>("p6Baselines", &T::p6_baselines),
                      wire::required<wire::AsReply>("p6Note", &T::p6_note), wire::required("scenarios", &T::scenarios));
};

}  // namespace norvo::records

namespace norvo::commands::handlers {

namespace {

using Baseline = core::BaselineRecord;
using Scenario = core::SavedScenario;

// For example, "ds", 12 and 3 give "ds:12:3".
std::string ref(std::string_view kind, int64_t a, int64_t b) {
  return std::string(kind) + ":" + int_text(a) + ":" + int_text(b);
}

// The project's scheduled finish in a schedule, or none.
std::optional<LocalDateTime> scheduled_finish(const Schedule& s, int64_t project_id) {
  const Project* p = find_project(s, project_id);
  return p ? p->scheduled_end : std::nullopt;
}

}  // namespace

// Gathers the answer in steps: the current project and its key, its baselines, the projects of
// other datasets, the P6 listing, and the saved scenarios. The key ties the steps together, since
// baselines and scenarios are filed under it and other imports are recognized by it. A failed
// store read or label ends the command, while a key or baseline schedule that cannot be read only
// leaves its entry with less detail.
Result<wire::Reply> versions(Call& call, const Json& args) {
  core::Service& service = call.service;
  auto current = core::load_dataset_project(service, args);
  if (!current) return current.take_error();
  const int64_t dataset_id = current->dataset_id;
  const int64_t project_id = current->project_id;
  auto project_key_text = core::project_key(service, *current);
  if (!project_key_text) return project_key_text.take_error();
  const std::string key = std::move(*project_key_text);

  // Copied out of the locked block, so the listing and the dataset loads further down run without
  // this hold of the store lock.
  std::vector<Baseline> baselines;
  {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto rows = core::store_baseline_rows(**store, key);
    if (!rows) return rows.take_error();
    baselines = std::move(*rows);
  }
  // One listing gives the other versions and every label of the answer.
  auto listed = core::stored_datasets(service);
  if (!listed) return listed.take_error();
  const std::vector<core::DatasetRecord>& datasets = *listed;

  // Other dataset projects; those of the same project (same key) first, then by label.
  std::vector<OtherVersion> others;
  // Stays empty if the current dataset is not in the listing; it is needed later for the P6
  // baselines.
  std::optional<std::string> current_source_key;
  for (const core::DatasetRecord& d : datasets) {
    // This comes before the baseline check, so the source key is found even when the current
    // dataset itself belongs to a baseline.
    if (d.id == dataset_id) current_source_key = d.source_key;
    const bool is_baseline =
        std::any_of(baselines.begin(), baselines.end(), [&](const Baseline& b) { return b.dataset_id == d.id; });
    // A dataset that holds one of this project's baselines is left out whole, because it is
    // already offered in the baseline list.
    if (is_baseline) continue;
    for (const core::DatasetProjectRow& p : d.projects) {
      // Only the current project itself is skipped; its neighbours in the same dataset can still
      // be compared with. With dataset 12 and project 3 open, 12:4 is listed and 12:3 is not.
      if (d.id == dataset_id && p.project_id == project_id) continue;
      // The remembered keys, so a payload is read again only when it was rewritten.
      bool same = false;
      // If the keys cannot be read, the project is still listed, only as not being the same one. A
      // match needs both the project id and the key, since one dataset can hold several projects.
      if (auto keys = core::dataset_project_keys(service, d.id))
        for (const auto& [id, other] : *keys) same = same || (id == p.project_id && other == key);
      auto label = core::dataset_label(datasets, d.id, p.project_id);
      // One label that cannot be made fails the whole command, unlike the keys above.
      if (!label) return label.take_error();
      others.push_back({.ref = ref("ds", d.id, p.project_id),
                        .label = std::move(*label),
                        .short_name = p.short_name,
                        .name = p.name,
                        .data_date = p.data_date,
                        .same_project = same,
                        .kind = d.kind});
    }
  }
  // From "B" (same), "A" (other) and "C" (same) this gives B, C, A. Entries with equal labels keep
  // the order of the dataset listing.
  std::stable_sort(others.begin(), others.end(), [](const OtherVersion& a, const OtherVersion& b) {
    // When only one of the two is the same project, that one comes first whatever the labels say.
    if (a.same_project != b.same_project) return a.same_project;
    // Plain string comparison, so capitals sort ahead of small letters: "Zone" comes before
    // "area".
    return a.label < b.label;
  });

  // The listing and its note are passed through to the answer as they come.
  auto [p6_baselines, p6_note] = core::p6_baselines_listing(service, dataset_id, project_id, current_source_key);

  auto current_label = core::dataset_label(datasets, dataset_id, project_id);
  if (!current_label) return current_label.take_error();

  ProjectVersions out;
  for (const Baseline& b : baselines) {
    std::optional<LocalDateTime> finish;
    // A baseline whose dataset fails to load stays in the list without a finish, so one unreadable
    // dataset does not hide the others.
    if (auto loaded = core::load_dataset(service, b.dataset_id)) finish = scheduled_finish(**loaded, b.project_id);
    out.baselines.push_back({.ref = ref("ds", b.dataset_id, b.project_id), .baseline = b, .finish = finish});
  }

  // A second, separate hold of the store lock, taken only after the baseline datasets have been
  // loaded.
  std::vector<Scenario> scenarios;
  {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto rows = core::store_scenario_rows(**store, key);
    if (!rows) return rows.take_error();
    scenarios = std::move(*rows);
  }
  for (const Scenario& s : scenarios)
    out.scenarios.push_back({.ref = "sc:" + int_text(s.id),
                             .id = s.id,
                             .name = s.name,
                             .kind = s.kind,
                             .version = s.version,
                             .updated_at = s.updated_at});

  out.project_key = key;
  // The current and engine entries name the same dataset and project and differ in their prefix:
  // "ds:12:3" against "eng:12:3". Their labels come from different sources, the dataset listing
  // and the run label.
  out.current = {.ref = ref("ds", dataset_id, project_id), .label = *current_label};
  out.engine = {.ref = ref("eng", dataset_id, project_id), .label = core::run_label(service, dataset_id, project_id)};
  // Taken from the schedule loaded at the start, so the project is not loaded again.
  out.current_finish = scheduled_finish(*current->schedule, project_id);
  out.others = std::move(others);
  out.p6_baselines = std::move(p6_baselines);
  out.p6_note = std::move(p6_note);
  return wire::record_reply(out);
}

}  // namespace norvo::commands::handlers
