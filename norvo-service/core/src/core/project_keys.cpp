#include "norvo/core/project_keys.hpp"

#include "norvo/core/args.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/core/service.hpp"

namespace norvo::core {

Result<ProjectKeys> dataset_project_keys(Service& service, int64_t dataset_id) {
  if (auto revision = current_dataset_revision(service, dataset_id)) {
    auto memo = service.project_keys.lock();
    if (!memo) return memo.take_error();
    if (auto it = (*memo)->find(dataset_id); it != (*memo)->end() && it->second.revision == *revision)
      return it->second.keys;
  }
  auto loaded = load_dataset_revision(service, dataset_id);
  if (!loaded) return loaded.take_error();
  ProjectKeys keys;
  for (const Project& p : loaded->schedule->projects) keys.emplace_back(p.id, make_project_key(loaded->schedule->projects, p.id));
  {
    auto memo = service.project_keys.lock();
    if (!memo) return memo.take_error();
    (**memo)[dataset_id] = ProjectKeyEntry{loaded->revision, keys};
  }
  return keys;
}

}  // namespace norvo::core
