// P6 baseline projects as versions: the service's P6 baseline port finds or imports the baseline
// project as a dataset of its own, which is then loaded like any stored dataset.
#include "norvo/core/version_sources.hpp"

#include "norvo/core/cache.hpp"
#include "norvo/core/args.hpp"
#include "norvo/core/service.hpp"

namespace norvo::core {

Result<LoadedVersion> load_p6_baseline_version(Service& service, int64_t dataset_id, int64_t project_id,
                                               int64_t baseline_project_id) {
  auto baseline = service.ports.import_p6_baseline(service, dataset_id, project_id, baseline_project_id);
  if (!baseline) return baseline.take_error();
  auto schedule = load_dataset(service, baseline->dataset_id);
  if (!schedule) return schedule.take_error();
  auto label = dataset_label(service, baseline->dataset_id, baseline->project_id);
  if (!label) return label.take_error();
  return LoadedVersion{std::move(*schedule), baseline->project_id, std::move(*label)};
}

}  // namespace norvo::core
