/*
 * Gives the key of each project in a dataset, remembered per dataset together with the revision it
 * was made from. A matching revision avoids reading the payload; otherwise the keys are made
 * afresh and the entry is replaced. Either way they pass through alias resolution before being
 * returned.
 */
#include "norvo/core/project_keys.hpp"

#include "norvo/base/project_key.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/core/project_key_aliases.hpp"
#include "norvo/core/service.hpp"

namespace norvo::core {

namespace {

// The memo keeps the keys the payload gives; an alias may be recorded later without the dataset being
// written again, so aliases are resolved on every call.
Result<ProjectKeys> resolved(Service& service, ProjectKeys keys) {
  // One lock covers the whole list, hence the call to the variant that takes an already locked
  // store.
  auto store = service.store.lock();
  if (!store) return store.take_error();
  for (auto& [id, key] : keys) {
    auto resolved_key = store_resolve_project_key(**store, std::move(key));
    if (!resolved_key) return resolved_key.take_error();
    key = std::move(*resolved_key);
  }
  return keys;
}

}  // namespace

Result<ProjectKeys> dataset_project_keys(Service& service, int64_t dataset_id) {
  if (auto revision = current_dataset_revision(service, dataset_id)) {
    std::optional<ProjectKeys> remembered;
    {
      // The keys are copied out and this lock is released before resolved takes the store lock.
      auto memo = service.project_keys.lock();
      if (!memo) return memo.take_error();
      if (auto it = (*memo)->find(dataset_id); it != (*memo)->end() && it->second.revision == *revision)
        remembered = it->second.keys;
    }
    if (remembered) return resolved(service, std::move(*remembered));
  }
  auto loaded = load_dataset_revision(service, dataset_id);
  if (!loaded) return loaded.take_error();
  ProjectKeys keys;
  for (const Project& p : loaded->schedule->projects)
    keys.emplace_back(p.id, base::make_project_key(*loaded->schedule, p.id));
  {
    auto memo = service.project_keys.lock();
    if (!memo) return memo.take_error();
    (**memo)[dataset_id] = ProjectKeyEntry{loaded->revision, keys};
  }
  return resolved(service, std::move(keys));
}

}  // namespace norvo::core
