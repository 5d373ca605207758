#pragma once
// The program's own store norvo.db: opening, schema, migration and shared conventions.
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "norvo/core/sqlite.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/result.hpp"

namespace norvo::core {

// The one connection to norvo.db, used under the service's store lock.
//
// Besides the connection it counts payload writes per dataset in this process, so that
// memos of prepared projects can tell a dataset that was rewritten within the same second
// (imported_at has whole seconds only).
struct Store {
  Db db;

  // The write revision of a dataset: 0 until this process rewrites its payload.
  uint64_t dataset_revision(int64_t dataset_id) const;
  void note_dataset_written(int64_t dataset_id);

 private:
  uint64_t next_revision_ = 0;
  std::unordered_map<int64_t, uint64_t> revisions_;
};

// The schema batch that runs at every opening.
extern const char* const kSchemaSql;
inline constexpr const char* kSchemaVersion = "3";

// Opens (creating when missing) the store at the path: folder, connection flags, busy
// time-out, schema, source_key migration and the schema version mark.
Result<Store> store_open(const std::filesystem::path& path);

// The current local time as "%Y-%m-%d %H:%M:%S".
std::string now_text();
// The current local time as "%Y-%m-%d %H:%M".
std::string now_minute_text();
// The decimal text of a signed integer, as the store writes integers into SQL and files ("-42",
// no leading zeros); the text core's integer form.
inline std::string int_to_string(int64_t value) { return int_text(value); }

}  // namespace norvo::core
