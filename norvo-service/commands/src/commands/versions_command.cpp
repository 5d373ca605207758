// versions: everything a project can be compared with, each with its version reference.
//
// Reading P6 baselines needs the P6 database reader, which is not part of this build yet: a
// project opened live from a P6 database gets a note saying so instead of its P6 baselines.
#include <algorithm>

#include "norvo/core/labels.hpp"
#include "norvo/core/dataset_project.hpp"
#include "handlers.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/core/args.hpp"
#include "norvo/core/baselines.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/p6_database.hpp"
#include "norvo/core/project_keys.hpp"
#include "norvo/core/scenarios.hpp"
#include "norvo/core/store.hpp"
#include "norvo/model/schedule_queries.hpp"
#include "norvo/wire/reply_values.hpp"
#include "norvo/text/number.hpp"

namespace norvo::commands::handlers {

namespace {

using Baseline = core::BaselineRecord;
using Scenario = core::SavedScenario;

std::string ref(std::string_view kind, int64_t a, int64_t b) {
  return std::string(kind) + ":" + int_text(a) + ":" + int_text(b);
}

// The project's scheduled finish in a schedule, or none.
std::optional<LocalDateTime> scheduled_finish(const Schedule& s, int64_t project_id) {
  const Project* p = find_project(s, project_id);
  return p ? p->scheduled_end : std::nullopt;
}

Json baseline_json(const Baseline& b) {
  Json o = Json::object();
  wire::json_field_i64(o, "id", b.id);
  wire::json_field_i64(o, "datasetId", b.dataset_id);
  wire::json_field_i64(o, "projectId", b.project_id);
  wire::json_field_string(o, "name", b.name);
  wire::json_field_i64(o, "version", b.version);
  wire::json_field_bool(o, "approved", b.approved);
  wire::json_field_string(o, "origin", b.origin);
  wire::json_field_opt_string(o, "notes", b.notes);
  wire::json_field_string(o, "createdAt", b.created_at);
  wire::json_field_opt_string(o, "createdBy", b.created_by);
  wire::json_field_opt_string(o, "sourceLabel", b.source_label);
  wire::json_field_opt_string(o, "sourceKey", b.source_key);
  wire::json_field_opt_string(o, "dataDate", b.data_date);
  return o;
}

}  // namespace

Result<Json> versions(Call& call, const Json& args) {
  core::Service& service = call.service;
  auto current = core::load_dataset_project(service, args);
  if (!current) return current.take_error();
  const int64_t dataset_id = current->dataset_id;
  const int64_t project_id = current->project_id;
  auto project_key_text = core::project_key(service, *current);
  if (!project_key_text) return project_key_text.take_error();
  const std::string key = std::move(*project_key_text);

  std::vector<Baseline> baselines;
  std::vector<core::DatasetRecord> datasets;
  {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto rows = core::store_baseline_rows(**store, key);
    if (!rows) return rows.take_error();
    baselines = std::move(*rows);
  }
  {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto rows = core::store_list_datasets(**store);
    if (!rows) return rows.take_error();
    datasets = std::move(*rows);
  }

  // Other dataset projects; those of the same project (same key) first, then by label.
  struct Other {
    bool same_project;
    std::string label;
    Json entry;
  };
  std::vector<Other> others;
  std::optional<std::string> current_source_key;
  for (const core::DatasetRecord& d : datasets) {
    if (d.id == dataset_id) current_source_key = d.source_key;
    const bool is_baseline =
        std::any_of(baselines.begin(), baselines.end(), [&](const Baseline& b) { return b.dataset_id == d.id; });
    if (is_baseline) continue;
    for (const core::DatasetProjectRow& p : d.projects) {
      if (d.id == dataset_id && p.project_id == project_id) continue;
      // The remembered keys, so a payload is read again only when it was rewritten.
      bool same = false;
      if (auto keys = core::dataset_project_keys(service, d.id))
        for (const auto& [id, other] : *keys) same = same || (id == p.project_id && other == key);
      auto label = core::dataset_label(service, d.id, p.project_id);
      if (!label) return label.take_error();
      Json e = Json::object();
      wire::json_field_string(e, "ref", ref("ds", d.id, p.project_id));
      wire::json_field_string(e, "label", *label);
      wire::json_field_string(e, "shortName", p.short_name);
      wire::json_field_opt_string(e, "name", p.name);
      wire::json_field_opt_string(e, "dataDate", p.data_date);
      wire::json_field_bool(e, "sameProject", same);
      wire::json_field_string(e, "kind", d.kind);
      others.push_back({same, *label, std::move(e)});
    }
  }
  std::stable_sort(others.begin(), others.end(), [](const Other& a, const Other& b) {
    if (a.same_project != b.same_project) return a.same_project;
    return a.label < b.label;
  });

  auto [p6_baselines, p6_note] = core::p6_baselines_listing(service, dataset_id, project_id, current_source_key);

  auto current_label = core::dataset_label(service, dataset_id, project_id);
  if (!current_label) return current_label.take_error();

  Json baseline_list = Json::array();
  for (const Baseline& b : baselines) {
    std::optional<LocalDateTime> finish;
    if (auto loaded = core::load_dataset(service, b.dataset_id)) finish = scheduled_finish(**loaded, b.project_id);
    Json e = Json::object();
    wire::json_field_string(e, "ref", ref("ds", b.dataset_id, b.project_id));
    wire::json_field_value(e, "baseline", baseline_json(b));
    wire::json_field_opt_datetime(e, "finish", finish);
    baseline_list.push_back(std::move(e));
  }

  std::vector<Scenario> scenarios;
  {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto rows = core::store_scenario_rows(**store, key);
    if (!rows) return rows.take_error();
    scenarios = std::move(*rows);
  }
  Json scenario_list = Json::array();
  for (const Scenario& s : scenarios) {
    Json e = Json::object();
    wire::json_field_string(e, "ref", "sc:" + int_text(s.id));
    wire::json_field_i64(e, "id", s.id);
    wire::json_field_string(e, "name", s.name);
    wire::json_field_string(e, "kind", s.kind);
    wire::json_field_i64(e, "version", s.version);
    wire::json_field_string(e, "updatedAt", s.updated_at);
    scenario_list.push_back(std::move(e));
  }

  Json current_ref = Json::object();
  wire::json_field_string(current_ref, "ref", ref("ds", dataset_id, project_id));
  wire::json_field_string(current_ref, "label", *current_label);
  Json engine_ref = Json::object();
  wire::json_field_string(engine_ref, "ref", ref("eng", dataset_id, project_id));
  wire::json_field_string(engine_ref, "label", core::run_label(service, dataset_id, project_id));

  Json other_list = Json::array();
  for (Other& o : others) other_list.push_back(std::move(o.entry));

  Json out = Json::object();
  wire::json_field_string(out, "projectKey", key);
  wire::json_field_value(out, "current", std::move(current_ref));
  wire::json_field_value(out, "engine", std::move(engine_ref));
  wire::json_field_opt_datetime(out, "currentFinish", scheduled_finish(*current->schedule, project_id));
  wire::json_field_value(out, "baselines", std::move(baseline_list));
  wire::json_field_value(out, "others", std::move(other_list));
  wire::json_field_value(out, "p6Baselines", std::move(p6_baselines));
  wire::json_field_value(out, "p6Note", std::move(p6_note));
  wire::json_field_value(out, "scenarios", std::move(scenario_list));
  return out;
}

}  // namespace norvo::commands::handlers
