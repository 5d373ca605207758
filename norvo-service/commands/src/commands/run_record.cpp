#include "norvo/commands/run_record.hpp"

#include "norvo/core/runs.hpp"

namespace norvo::commands {

Result<int64_t> record_run(core::Service& service, const RunToRecord& run) {
  auto store = service.store.lock();
  if (!store) return store.take_error();
  // Store first, then the launch record: the one nesting these two locks allow.
  const std::optional<std::string> user = core::current_user(service);
  return core::store_insert_run(**store, run.run_type, run.dataset_id, run.project_id, user, run.engine_version,
                                run.elapsed_ms, run.params, run.summary);
}

}  // namespace norvo::commands
