#pragma once
// The program's own store norvo.db: opening, schema, migration and shared conventions.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "norvo/base/clock.hpp"
#include "norvo/base/sqlite.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/result.hpp"

namespace norvo::core {

// The write revisions of the datasets in this process: a dataset's revision changes with every
// write of its payload (insert, replace, delete), so that the dataset cache and the memos of
// prepared projects can tell a dataset that was rewritten, also within the same second (imported_at
// has whole seconds only). 0 until this process writes the dataset.
//
// Read without the store's lock (the cache compares revisions on every hit): its own lock is a
// leaf, held for a lookup only.
class DatasetRevisions {
 public:
  uint64_t current(int64_t dataset_id) const;
  void note_written(int64_t dataset_id);

 private:
  mutable std::mutex lock_;
  uint64_t next_ = 0;
  std::unordered_map<int64_t, uint64_t> revisions_;
};

class WalCheckpoints;

// The one connection to norvo.db, used under the service's store lock, and the datasets'
// write revisions, shared with the service.
struct Store {
  // Copies the log into the database file on a thread of its own, so that a commit waits for its own
  // log pages only (none for a store in memory). Declared before the connection, which closes first.
  std::shared_ptr<WalCheckpoints> checkpoints;
  base::Db db;
  std::shared_ptr<DatasetRevisions> revisions = std::make_shared<DatasetRevisions>();
  // Counts writes of the settings table (store_setting_put), so that readers of the settings keep
  // the merged document until it changes; read without the store's lock.
  std::shared_ptr<std::atomic<uint64_t>> settings_revision = std::make_shared<std::atomic<uint64_t>>(0);

  uint64_t dataset_revision(int64_t dataset_id) const { return revisions->current(dataset_id); }
  void note_dataset_written(int64_t dataset_id) { revisions->note_written(dataset_id); }
};

// The schema batch that runs at every opening.
extern const char* const kSchemaSql;
inline constexpr const char* kSchemaVersion = "3";

// Opens (creating when missing) the store at the path: folder, connection flags, busy
// time-out, schema, source_key migration and the schema version mark.
Result<Store> store_open(const std::filesystem::path& path);

// The decimal text of a signed integer, as the store writes integers into SQL and files ("-42",
// no leading zeros); the text core's integer form.
inline std::string int_to_string(int64_t value) { return int_text(value); }

}  // namespace norvo::core
