#pragma once
// Whether update checks are allowed: the administrator's and the user's policy files, the
// NORVO_DISABLE_UPDATES setting and the build's update key.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app_config.hpp"

namespace norvo::app {

// Where the two policies live. Each is a JSON object whose "DisableUpdates" number switches checks off
// when it is not 0.
struct PolicyFiles {
  std::filesystem::path computer;  // the administrator's: /etc/com.brantel.norvo/policy.json
  std::filesystem::path user;      // the user's: $XDG_CONFIG_HOME/com.brantel.norvo/policy.json
};

// The policy files of this program (the user's folder from XDG_CONFIG_HOME, else ~/.config).
PolicyFiles default_policy_files(const std::string& identifier);

// The value of "DisableUpdates" in the file: none when the file, the object or a whole number from
// 0 to 4294967295 is missing (a JSON true counts as 1, false as 0).
std::optional<uint32_t> read_update_policy(const std::filesystem::path& file);
// The same for the file's text.
std::optional<uint32_t> read_update_policy_text(std::string_view text);

// The placeholder that stands for "no key" in a build's settings.
inline constexpr const char* kPlaceholderUpdateKey = "REPLACE_WITH_UPDATER_PUBLIC_KEY";

// Why update checks are off, or none; reads the policies, the environment and the key on every call.
// A key that is not a minisign public key switches checks off as a missing one does, with its cause.
std::optional<std::string> updates_disabled_reason(const AppConfig& config, const PolicyFiles& policy);
std::optional<std::string> updates_disabled_reason(const AppConfig& config);

}  // namespace norvo::app
