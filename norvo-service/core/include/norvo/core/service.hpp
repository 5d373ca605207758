#pragma once
// The service state that every command shares, and the rules of its locks.
//
// Each part below has its own lock (see Locked), with its rank in the lock order (LockRank, checked
// in debug and sanitizer builds). As a rule one lock is held at a time; they nest only in these orders:
//   a Monte Carlo job's record lock -> store -> launch record;
//   an EPPM or bridge session -> store;
//   store -> launch record (naming the user while recording).
// The launch record's lock is never held while another is taken; the job map's lock is
// released before a job's own locks are taken; the dataset cache's lock and the store's
// lock are never held together.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "norvo/base/locked.hpp"
#include "norvo/core/ports.hpp"
#include "norvo/core/project_keys.hpp"
#include "norvo/core/store.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/p6/launch.hpp"
#include "norvo/text/result.hpp"

namespace norvo::connectors {
// The signed-in P6 EPPM session and the running Integration API bridge; the P6 connector
// commands define, fill and empty them. The service only keeps the slots.
struct EppmSession;
struct BridgeSession;
}  // namespace norvo::connectors

namespace norvo::analytics {
struct ActivityDetailIndex;  // see activity_detail.hpp
}  // namespace norvo::analytics

namespace norvo::wire {
struct PreparedRun;    // see prepared_run.hpp
struct ReconciledRun;  // see prepared_run.hpp
}  // namespace norvo::wire

namespace norvo::core {

struct McJob;  // a background Monte Carlo job

// The last prepared project of one kind. Its key is the dataset, the project and the store's
// write revision of the payload it was computed from (see Store::dataset_revision; unlike the
// dataset's imported_at text it changes with every write, also within one second).
template <class V>
struct ScheduleMemo {
  int64_t dataset_id = 0;
  int64_t project_id = 0;
  uint64_t revision = 0;
  std::shared_ptr<const V> value;
};

// The activity detail's index of one cached schedule: built by the first detail asked of the entry (the
// others wait for it), then shared by every later one.
struct DetailIndexSlot {
  std::once_flag built;
  std::shared_ptr<const analytics::ActivityDetailIndex> index;
};

// A loaded schedule with the store's write revision of the payload it was read from.
struct CachedSchedule {
  std::shared_ptr<const Schedule> schedule;
  uint64_t revision = 0;
  std::shared_ptr<DetailIndexSlot> detail_index;
};

// At most three loaded schedules, shared read-only with whoever loaded them.
struct DatasetCache {
  std::map<int64_t, CachedSchedule> entries;
  // Counts removals per dataset id, so that a load that read the store before a removal
  // does not put the old schedule back.
  std::unordered_map<int64_t, uint64_t> removals;
};

// The running and recently finished Monte Carlo jobs (mc_jobs.hpp). Ids come from the counter, so a
// pruned id is never handed out again.
struct JobMap {
  std::map<uint64_t, std::shared_ptr<McJob>> jobs;
  uint64_t next_id = 1;
};

// The merged settings document as of a settings revision of the store.
struct SettingsMemo {
  uint64_t revision = 0;
  std::shared_ptr<const nlohmann::json> document;
};

struct Service {
  explicit Service(std::filesystem::path dir, Store opened_store, p6::LaunchContext launch_record);
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;
  // Cancels the running Monte Carlo jobs and waits until each has ended.
  ~Service();

  const std::filesystem::path data_dir;
  // The data folder with its links resolved when the service was built: the folder the program wrote,
  // still where it was when the folder, or one above it, has since been swapped for a link.
  const std::filesystem::path data_dir_at_start;
  // The store's dataset write revisions, readable without the store's lock.
  const std::shared_ptr<const DatasetRevisions> dataset_revisions;
  // The store's count of settings writes, readable without the store's lock.
  const std::shared_ptr<const std::atomic<uint64_t>> settings_revision;
  // The libraries above the core (ports.hpp): bound by the program before the first call.
  Ports ports;
  std::optional<std::filesystem::path> exe_path;
  base::Locked<std::optional<ScheduleMemo<wire::PreparedRun>>> run_memo{"run memo", base::LockRank::Memo};
  base::Locked<std::optional<ScheduleMemo<wire::ReconciledRun>>> critical_memo{"critical-path memo",
                                                                               base::LockRank::Memo};
  base::Locked<ProjectKeyMemo> project_keys{"project-key memo", base::LockRank::Memo};
  base::Locked<SettingsMemo> settings_memo{"settings memo", base::LockRank::Memo};
  base::Locked<JobMap> jobs{"job map", base::LockRank::JobMap};
  base::Locked<Store> store;
  base::Locked<DatasetCache> dataset_cache{"dataset cache", base::LockRank::DatasetCache};
  base::Locked<p6::LaunchContext> launch;
  base::Locked<std::shared_ptr<connectors::EppmSession>> eppm{"P6 EPPM session", base::LockRank::P6SessionSlot};
  base::Locked<std::shared_ptr<connectors::BridgeSession>> bridge{"P6 Integration API session",
                                                                  base::LockRank::P6SessionSlot};
};

// Creates the data folder, opens norvo.db in it and builds the service around it.
Result<std::shared_ptr<Service>> service_open(const std::filesystem::path& data_dir, p6::LaunchContext launch);

// Replaces the held launch record.
Status set_launch_context(Service& service, p6::LaunchContext launch);

// The user recorded with runs, baselines, scenarios and risks: the launch record's user
// (even an empty one), else USERNAME, else USER, each only when valid Unicode; else none.
// Takes the launch record's lock; a broken launch lock gives none.
std::optional<std::string> current_user(Service& service);

}  // namespace norvo::core
