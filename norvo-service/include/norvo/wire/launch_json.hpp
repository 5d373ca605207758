#pragma once
// The launch record and the P6 desktop integration records in replies: launch_context, the `launch` and
// `installations` keys of connection_status, p6_environment, and `launchPath` of p6_register and
// p6_unregister.
//
// A file-system path is written as text; one that is not valid UTF-8 cannot be, and the writing fails
// with "path contains invalid UTF-8 characters". Nothing else of these records can fail.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "norvo/p6/launch.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/json.hpp"

namespace norvo::wire {

// One database alias of a P6 Professional bootstrap file.
struct DatabaseAlias {
  std::string alias;
  bool is_default = false;
  std::optional<std::string> driver;
  std::optional<std::string> sqlite_path;  // the database file of a standalone (SQLite) alias
  std::string kind;  // "standalone-sqlite", "cloud-connect", "enterprise-database" or "unknown"
  bool operator==(const DatabaseAlias&) const = default;
};

// One P6 Professional installation (one settings folder).
struct P6EnvironmentReport {
  std::string version;
  std::filesystem::path settings_dir;
  std::filesystem::path config_file;
  bool config_exists = false;
  std::vector<std::string> sections;       // "P6Professional", "P6EPPM"
  std::vector<std::string> norvo_entries;  // the program's own Tools-menu entries
  std::optional<std::filesystem::path> bootstrap_file;
  std::vector<DatabaseAlias> aliases;
  std::vector<std::string> problems;
  bool operator==(const P6EnvironmentReport&) const = default;
};

// The executable that the Tools-menu entry starts.
struct LaunchTarget {
  std::filesystem::path exe;
  std::filesystem::path working_dir;
  std::string method;  // "direct", "short-name" or "launcher-copy"
  bool operator==(const LaunchTarget&) const = default;
};

inline constexpr const char* kPathNotUtf8 = "path contains invalid UTF-8 characters";

// The 18 keys of the launch record; absent texts null, lists [] when empty.
Json launch_context_to_json(const p6::LaunchContext& launch);

Json database_alias_to_json(const DatabaseAlias& alias);
Result<Json> p6_environment_report_to_json(const P6EnvironmentReport& report);
// The list in the order given (the survey sorts it).
Result<Json> p6_environment_report_to_json(const std::vector<P6EnvironmentReport>& reports);
// The answer of p6_environment.
inline Result<Json> p6_environment_to_json(const std::vector<P6EnvironmentReport>& reports) {
  return p6_environment_report_to_json(reports);
}
// The 3 keys, or null when there is no target.
Result<Json> launch_target_to_json(const std::optional<LaunchTarget>& target);

// A path as text, or the error above.
Result<std::string> path_text(const std::filesystem::path& path);

}  // namespace norvo::wire
