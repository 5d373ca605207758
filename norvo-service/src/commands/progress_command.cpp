// progress_forecast: earned value of a project against a baseline version, with the other loaded
// updates of the same project (every other "original" dataset holding a project of the same key).
#include "norvo/core/dataset_project.hpp"
#include "handlers.hpp"
#include "norvo/analytics/progress_forecast.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/core/args.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/project_keys.hpp"
#include "norvo/core/service.hpp"
#include "norvo/core/version_ref.hpp"
#include "norvo/wire/progress_result.hpp"

namespace norvo::commands::handlers {

Result<Json> progress_forecast(Call& call, const Json& args) {
  auto current = core::load_dataset_project(call.service, args);
  if (!current) return current.take_error();
  auto reference = arg_str(args, "baselineRef");
  if (!reference) return reference.take_error();
  auto baseline = core::load_with_baseline_ref(call.service, *reference);
  if (!baseline) return baseline.take_error();

  const int64_t dataset_id = current->dataset_id;
  const std::string key = core::project_key(*current);
  auto label = core::dataset_label(call.service, dataset_id, current->project_id);
  if (!label) return label.take_error();
  std::vector<analytics::ProgressUpdate> updates;
  updates.push_back({current->schedule, current->project_id, std::move(*label)});

  std::vector<wire::DatasetRecord> listed;
  {
    auto store = call.service.store.lock();
    if (!store) return store.take_error();
    auto read = core::store_list_datasets(**store);
    if (!read) return read.take_error();
    listed = std::move(*read);
  }
  for (const wire::DatasetRecord& d : listed) {
    if (d.kind != "original" || d.id == dataset_id) continue;
    if (call.stop_requested()) return Error(std::string(kStoppedMessage));
    // Only the keys are needed to pass over another project's datasets; they are remembered by the
    // dataset's write revision, so its payload is read only when it holds an update of this project.
    auto keys = core::dataset_project_keys(call.service, d.id);
    if (!keys) return keys.take_error();
    for (const wire::DatasetProjectRow& row : d.projects) {
      bool same = false;
      for (const auto& [id, other] : *keys) same = same || (id == row.project_id && other == key);
      if (!same) continue;
      auto schedule = core::load_dataset(call.service, d.id);
      if (!schedule) return schedule.take_error();
      auto other_label = core::dataset_label(call.service, d.id, row.project_id);
      if (!other_label) return other_label.take_error();
      updates.push_back({*schedule, row.project_id, std::move(*other_label)});
    }
  }

  auto forecast = analytics::forecast_progress(*baseline->schedule, baseline->project_id, baseline->label, updates, 0);
  if (!forecast) return Error(analytics::kNothingToMeasure);
  return wire::progress_forecast_to_json(*forecast);
}

}  // namespace norvo::commands::handlers
