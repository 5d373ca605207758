#pragma once
// P6 Professional on this machine: its settings folders (one per installed version), the database
// aliases of their bootstrap files, and where those folders are looked for.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvo::p6 {

// One database alias of PrmBootStrapV2.xml.
struct DatabaseAlias {
  std::string alias;
  bool is_default = false;
  std::optional<std::string> driver;
  std::optional<std::string> sqlite_path;  // the database file of a standalone (SQLite) alias
  std::string kind;                        // "standalone-sqlite", "cloud-connect", "enterprise-database" or "unknown"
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

// The two application-data folders P6 keeps its settings under.
struct SettingsFolders {
  std::filesystem::path appdata;                      // roaming
  std::optional<std::filesystem::path> localappdata;  // local
};

// The folders from the environment: APPDATA and LOCALAPPDATA; where APPDATA is unset, the Wine prefix
// (WINEPREFIX, else ~/.wine) when drive_c/users/$USER/AppData/Roaming exists there (with its Local
// beside it when that exists). None when neither gives a roaming folder.
std::optional<SettingsFolders> p6_settings_folders();

// base/Oracle/Primavera P6/P6 Professional.
std::filesystem::path p6_professional_dir(const std::filesystem::path& base);

// The installations below appdata, highest version first. Never fails: what cannot be read ends as a
// missing report, an empty field or a problem sentence.
std::vector<P6EnvironmentReport> find_p6_installations(const std::filesystem::path& appdata,
                                                       const std::optional<std::filesystem::path>& localappdata);

// The numbers in a version folder's name, in order (pieces too large for 64 bits are dropped).
std::vector<uint64_t> version_sort_key(std::string_view version);

// The aliases of a bootstrap file's text, in document order; text that is not XML gives none.
std::vector<DatabaseAlias> read_database_aliases(std::string_view text);

// The text without any U+FEFF at its start.
std::string_view strip_leading_boms(std::string_view text);

}  // namespace norvo::p6
