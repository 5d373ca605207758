/*
 * Answers project-level requests: a health report, an overview, a progress forecast and resource
 * loading. Each one resolves the dataset and project named in the arguments, gathers what else it
 * needs, and hands over to the analytics or planning code. The first failure ends a request with
 * its error. The forecast reaches furthest, since it collects the project's updates from other
 * stored datasets by matching project keys; resource loading alone goes through the memoised run
 * of prepare_run_schedule.
 */
#include "norvo/core/project_analyses.hpp"

#include "norvo/analytics/health_checks.hpp"
#include "norvo/analytics/overview.hpp"
#include "norvo/base/args.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/core/dataset_project.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/labels.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/core/project_keys.hpp"
#include "norvo/core/scenario_handlers.hpp"
#include "norvo/core/service.hpp"
#include "norvo/core/settings.hpp"
#include "norvo/core/version_ref.hpp"
#include "norvo/planning/progress_forecast.hpp"
#include "norvo/planning/resources_loading.hpp"
#include "norvo/wire/level_config.hpp"
#include "norvo/wire/thresholds.hpp"

namespace norvo::core {

using nlohmann::json;

namespace {

// The pointer leads into args and is valid only as long as args is. Null means the key is absent
// or args is not an object, while a JSON null value still gives a pointer.
const json* member(const json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(std::string(key));
  return it == args.end() ? nullptr : &*it;
}

}  // namespace

Result<wire::HealthReport> project_health(Service& service, const json& args) {
  auto project = load_dataset_project(service, args);
  if (!project) return project.take_error();
  wire::Thresholds thresholds;
  // Thresholds in the request take the place of the saved ones, which are then not read; an
  // explicit null counts as not given.
  if (const json* given = member(args, "thresholds"); given && !given->is_null()) {
    auto read = wire::deserialize_thresholds(*given);
    if (!read) return read.take_error();
    thresholds = *read;
  } else {
    auto saved = health_thresholds_from_settings(service);
    if (!saved) return saved.take_error();
    thresholds = *saved;
  }
  return analytics::run_health_checks(*project->schedule, project->project_id, thresholds, true);
}

Result<wire::ProjectOverview> project_overview(Service& service, const json& args) {
  auto project = load_dataset_project(service, args);
  if (!project) return project.take_error();
  auto settings = load_settings(service);
  if (!settings) return settings.take_error();
  // Stands when the settings hold no numeric schedule.nearCriticalDays; a value of another type is
  // ignored without an error.
  double near_critical = 10.0;
  if (const json* v = &*settings; v->is_object() && v->contains("schedule")) {
    const json& section = (*v)["schedule"];
    if (section.is_object() && section.contains("nearCriticalDays") && section["nearCriticalDays"].is_number())
      near_critical = section["nearCriticalDays"].get<double>();
  }
  auto thresholds = health_thresholds_from_settings(service);
  if (!thresholds) return thresholds.take_error();
  auto overview =
      analytics::build_project_overview(*project->schedule, project->project_id, near_critical, *thresholds);
  if (!overview) return Error("project not found");
  return std::move(*overview);
}

Result<wire::ProgressForecast> project_progress(Service& service, const json& args, const std::stop_token& stop) {
  auto current = load_dataset_project(service, args);
  if (!current) return current.take_error();
  auto reference = base::arg_str(args, "baselineRef");
  if (!reference) return reference.take_error();
  auto baseline = load_with_baseline_ref(service, *reference);
  if (!baseline) return baseline.take_error();

  const int64_t dataset_id = current->dataset_id;
  auto project_key_text = project_key(service, *current);
  if (!project_key_text) return project_key_text.take_error();
  const std::string key = std::move(*project_key_text);
  // One listing labels the current project and every update of it.
  auto listed = stored_datasets(service);
  if (!listed) return listed.take_error();
  auto label = dataset_label(*listed, dataset_id, current->project_id);
  if (!label) return label.take_error();
  std::vector<planning::ProgressUpdate> updates;
  // The current project always comes first; the others follow in listing order and are not sorted
  // by date here.
  updates.push_back({current->schedule, current->project_id, std::move(*label)});

  for (const wire::DatasetRecord& d : *listed) {
    // The current dataset is skipped because its update is already in the list.
    if (d.kind != "original" || d.id == dataset_id) continue;
    // Checked once for each other original dataset, before its keys or payload are read.
    if (stop.stop_requested()) return Error(std::string(kStoppedMessage));
    // Only the keys are needed to pass over another project's datasets; they are remembered by the
    // dataset's write revision, so its payload is read only when it holds an update of this project.
    auto keys = dataset_project_keys(service, d.id);
    if (!keys) return keys.take_error();
    for (const wire::DatasetProjectRow& row : d.projects) {
      bool same = false;
      // The project id must match as well as the key, so a dataset with several projects adds just
      // the rows that belong to this one. If dataset 7 holds projects 1 and 2 and only 2 has the
      // key, one update is added, for 2.
      for (const auto& [id, other] : *keys) same = same || (id == row.project_id && other == key);
      if (!same) continue;
      auto schedule = load_dataset(service, d.id);
      if (!schedule) return schedule.take_error();
      auto other_label = dataset_label(*listed, d.id, row.project_id);
      if (!other_label) return other_label.take_error();
      updates.push_back({*schedule, row.project_id, std::move(*other_label)});
    }
  }

  auto forecast = planning::forecast_progress(*baseline->schedule, baseline->project_id, baseline->label, updates, 0);
  if (!forecast) return Error(planning::kNothingToMeasure);
  return std::move(*forecast);
}

Result<wire::LevelConfig> read_level_config(Service& service, const json& config) {
  auto parsed = wire::parse_level_config(config);
  if (!parsed) return Error("invalid levelling settings: " + parsed.error().text());
  auto edits = run_scenario_meta(service, config);
  if (!edits) return edits.take_error();
  // The edits come from run_scenario_meta, which is given the same config, and overwrite whatever
  // the parser left in that field.
  parsed->edits = std::move(*edits);
  return parsed;
}

Result<wire::ResourceLoading> project_resource_loading(Service& service, const json& args) {
  auto ids = arg_dataset_project_ids(args);
  if (!ids) return ids.take_error();
  const json* given = member(args, "config");
  // A missing config becomes an empty object and goes through the same reading as a given one. Bad
  // settings are refused here, before any scheduling starts.
  auto config = read_level_config(service, given ? *given : json::object());
  if (!config) return config.take_error();
  auto prepared = prepare_run_schedule(service, ids->dataset_id, ids->project_id);
  if (!prepared) return prepared.take_error();
  return planning::run_resource_loading(**prepared, ids->project_id, *config);
}

}  // namespace norvo::core
