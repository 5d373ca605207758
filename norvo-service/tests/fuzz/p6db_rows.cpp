// The rows of a P6 Professional standalone database, made by any SQL text run into a fresh database
// file: its tables, their column names and types, and their values are what the reader meets in a
// file from outside. Listing the projects, the tree, the baselines and loading every listed project
// never crash.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "norvo/connectors/p6db.hpp"
#include "norvo/test_support/temp_dir.hpp"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16 * 1024) return 0;
  static const norvo::test_support::TempDir folder;
  static const std::string path = (folder.path() / "rows.db").string();
  fs::remove(path);
  const std::string sql(reinterpret_cast<const char*>(data), size);
  if (sql.find('\0') != std::string::npos) return 0;
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return 0;
  }
  // Our own file: no outside file is attached and nothing runs long.
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 16);
  sqlite3_progress_handler(
      db, 10000, [](void*) { return 1; }, nullptr);
  (void)sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);

  using namespace norvo::connectors;
  auto projects = p6db_list_projects(path);
  (void)p6db_project_tree(path);
  if (projects.ok()) {
    std::vector<int64_t> ids;
    for (const auto& p : *projects) {
      ids.push_back(p.id);
      (void)p6db_list_baselines(path, p.id);
      if (ids.size() == 3) break;
    }
    if (!ids.empty()) (void)p6db_load_projects(path, ids);
  }
  return 0;
}
