#pragma once
// Registering the program in one installation's Tools menu and taking it out again, and the
// executable that the menu entry starts.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "norvo/p6/tools_menu.hpp"
#include "norvo/text/result.hpp"

namespace norvo::p6 {

struct ConfigText {
  std::string text;  // UTF-8, without the byte-order mark
  bool had_bom = false;
};

struct RegistrationReport {
  std::filesystem::path config_file;
  std::optional<std::filesystem::path> backup_file;
  std::string action;  // "registered", "updated", "unregistered" or "nothing to remove"
  std::vector<std::string> sections_updated;
  std::size_t entries_added = 0;
  std::size_t entries_removed = 0;
  std::vector<std::string> preserved_foreign_entries;
  bool dry_run = false;
};

RegResult<ConfigText> read_config_text(const std::filesystem::path& path);
// Copies the file beside itself, named after it and the local time; an existing backup is never
// replaced (a second one within the same second gets "-2", "-3", … after the time).
RegResult<std::filesystem::path> backup_config_file(const std::filesystem::path& path);
// Replaces the file through its ".xml.norvo-tmp" file, which is flushed, read back and parsed first;
// the file keeps its permission bits.
RegResult<std::monostate> write_config_atomically(const std::filesystem::path& path, const std::string& text,
                                                  bool had_bom);
RegResult<RegistrationReport> register_tools_menu(const std::filesystem::path& config_file, RegistrationTarget target,
                                                  const std::string& exe, const std::string& working_dir, bool dry_run);
RegResult<RegistrationReport> unregister_tools_menu(const std::filesystem::path& config_file, bool dry_run);

// The executable that the Tools-menu entry starts.
struct LaunchTarget {
  std::filesystem::path exe;
  std::filesystem::path working_dir;
  std::string method;  // "direct", "short-name" or "launcher-copy"
  bool operator==(const LaunchTarget&) const = default;
};

// The folder of the launcher copy: localappdata/Norvo/p6-launcher.
std::filesystem::path launcher_folder(const std::filesystem::path& localappdata);
// The executable itself when its path has no blank, else a copy of it in the launcher folder (this
// system has no 8.3 short names).
Result<LaunchTarget> prepare_launch_target(const std::filesystem::path& exe,
                                           const std::optional<std::filesystem::path>& localappdata);
// Where `exe` would be copied to when its path has a blank; none when it would be started directly or
// LOCALAPPDATA is not known. Touches nothing.
std::optional<LaunchTarget> planned_launch_target(const std::filesystem::path& exe,
                                                  const std::optional<std::filesystem::path>& localappdata);
// The 8.3 short form of a path: none on this system.
std::optional<std::filesystem::path> short_path_name(const std::filesystem::path& path);
// Deletes the launcher folder; every failure is ignored.
void remove_launcher_copy(const std::optional<std::filesystem::path>& localappdata);
// At start: when a launcher copy exists and differs from the running program, copies the program over
// it (so P6 does not start an old version after an update). True when the copy was refreshed.
bool refresh_launcher_copy(const std::filesystem::path& exe, const std::optional<std::filesystem::path>& localappdata);

}  // namespace norvo::p6
