#pragma once
// P6 Professional standalone databases (SQLite files whose tables carry P6's XER names), read only:
// the connection, the project list, the EPS and project tree, the baselines of a project, and the load
// of chosen projects into a schedule. Every operation opens its own connection and closes it again.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/base/sqlite.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/text/result.hpp"
#include "norvo/xer/table.hpp"

namespace norvo::connectors {

struct P6DbProject {
  int64_t id = 0;
  std::string short_name;
  std::optional<std::string> name;
  bool operator==(const P6DbProject&) const = default;
};

struct P6DbTreeNode {
  int64_t wbs_id = 0;
  std::optional<int64_t> parent_wbs_id;
  std::string kind;  // "project" or "eps"
  int64_t project_id = 0;
  std::optional<std::string> code;
  std::optional<std::string> name;
  int64_t seq = 0;
  int64_t activities = 0;
  std::optional<std::string> data_date;
  std::optional<std::string> start;
  std::optional<std::string> finish;
  std::optional<std::string> status;
  std::optional<int64_t> strategic_priority;
  bool operator==(const P6DbTreeNode&) const = default;
};

struct P6DbBaseline {
  int64_t project_id = 0;
  std::string short_name;
  std::optional<std::string> name;
  std::optional<std::string> baseline_type;
  std::optional<std::string> data_date;
  std::optional<std::string> finish;
  int64_t activities = 0;
  bool is_project_baseline = false;
  bool operator==(const P6DbBaseline&) const = default;
};

// A read-only connection: no mutex, a 5 s busy time-out, defensive, untrusted schema, no extensions.
// A path whose metadata cannot be read fails with "P6 database file not found: {path}".
Result<base::Db> open_p6_standalone_db(const std::string& path);

// " AND delete_session_id IS NULL" when the table has that column (any case), else empty.
std::string p6db_undeleted_filter(base::Db& db, std::string_view table);

// One cell as text: NULL empty, integers in decimal, reals in the shortest plain form, text and blobs
// as UTF-8 with invalid sequences replaced.
std::string sql_value_text(const base::Statement& statement, int column);

Result<std::vector<P6DbProject>> p6db_list_projects(const std::string& path);
Result<std::vector<P6DbTreeNode>> p6db_project_tree(const std::string& path);
Result<std::vector<P6DbBaseline>> p6db_list_baselines(const std::string& path, int64_t project_id);

// One table with the extra filter (appended to "WHERE 1=1" after the undeleted filter); none when the
// database has no such table.
Result<std::optional<XerTable>> p6db_read_table(base::Db& db, std::string_view table, const std::string& filter);

// The chosen projects as a schedule, through the same builder as an XER file.
Result<Schedule> p6db_load_projects(const std::string& path, const std::vector<int64_t>& project_ids);

}  // namespace norvo::connectors
