/*
 * Builds the one-line text that names a project's dataset: the project's short name, where the
 * data came from and when it was imported, joined by middle dots.
 */
#include "norvo/core/labels.hpp"

#include "norvo/base/unicode_case.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/service.hpp"
#include "norvo/core/store.hpp"

namespace norvo::core {

namespace {

// A baseline shows its own name even when it has a source key, as its kind is tested first.
std::string source_part(const DatasetRecord& d) {
  if (d.kind == "baseline") return d.name;
  if (!d.source_key) {
    if (d.source_kind == "p6xml") return "P6 XML";
    return base::unicode_upper(d.source_kind);
  }
  std::string_view key = *d.source_key;
  // These starts match the keys made by eppm_source_prefix and java_source_prefix and must change
  // with them.
  if (key.starts_with("eppm:")) return "P6 EPPM";
  if (key.starts_with("javaapi:")) return "P6 Java API";
  return "P6 live";
}

}  // namespace

Result<std::string> dataset_label(Service& service, int64_t dataset_id, int64_t project_id) {
  auto datasets = stored_datasets(service);
  if (!datasets) return datasets.take_error();
  return dataset_label(*datasets, dataset_id, project_id);
}

// An unknown dataset is an error, but an unknown project only puts "?" in the label.
Result<std::string> dataset_label(const std::vector<DatasetRecord>& datasets, int64_t dataset_id, int64_t project_id) {
  for (const DatasetRecord& d : datasets) {
    if (d.id != dataset_id) continue;
    std::string project = "?";
    for (const DatasetProjectRow& p : d.projects)
      if (p.project_id == project_id) {
        project = p.short_name;
        break;
      }
    return project + " \u00B7 " + source_part(d) + " \u00B7 " + d.imported_at;
  }
  return Error("dataset " + int_text(dataset_id) + " not found");
}

// When the label cannot be built, the fixed opening is returned alone, with no error.
std::string run_label(Service& service, int64_t dataset_id, int64_t project_id) {
  std::string label = "Current (engine) \u00B7 ";
  if (auto d = dataset_label(service, dataset_id, project_id)) label += *d;
  return label;
}

}  // namespace norvo::core
