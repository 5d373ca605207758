/*
 * Decides whether updates may run and, when they may not, gives the sentence shown as the reason.
 * The causes are tried in a fixed order: computer policy, user policy, environment, then the
 * build's key, and the first that applies wins. Both policy files go through read_update_policy,
 * where a missing, oversized or malformed file counts as no policy rather than as an error.
 */
#include "update/policy.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "norvo/text/ascii.hpp"
#include "norvo/text/unicode.hpp"
#include "update/minisign.hpp"

namespace norvo::app {

namespace {

constexpr std::uintmax_t kMaxPolicyBytes = 1u << 20;

bool environment_turns_off() {
  const char* v = std::getenv("NORVO_DISABLE_UPDATES");
  if (!v || !is_valid_utf8(v)) return false;  // a value that is not text counts as not set
  const std::string s = ascii_lower(trim_white_space(v));
  // " On " is trimmed and lowered to "on" and switches updates off; "0", "off" or an empty value
  // does not.
  return s == "1" || s == "on" || s == "yes" || s == "true";
}

}  // namespace

PolicyFiles default_policy_files(const std::string& identifier) {
  PolicyFiles f;
  f.computer = std::filesystem::path("/etc") / identifier / "policy.json";
  std::filesystem::path config_home;
  // A relative XDG_CONFIG_HOME is ignored and HOME is used. With neither, the user path stays
  // empty, which read_update_policy takes as no policy.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') {
    config_home = x;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    config_home = std::filesystem::path(home) / ".config";
  }
  if (!config_home.empty()) f.user = config_home / identifier / "policy.json";
  return f;
}

std::optional<uint32_t> read_update_policy(const std::filesystem::path& file) {
  if (file.empty()) return std::nullopt;
  std::error_code ec;
  // When the size cannot be read, file_size gives the largest possible value, which is over the
  // limit, so that failure also ends in none.
  if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) > kMaxPolicyBytes)
    return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return read_update_policy_text(text.str());
}

std::optional<uint32_t> read_update_policy_text(std::string_view text) {
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  const auto it = j.find("DisableUpdates");
  if (it == j.end()) return std::nullopt;
  if (it->is_boolean()) return it->get<bool>() ? 1u : 0u;
  // 4294967296 passes neither this range test nor the next one, and -1 fails the next, so both
  // give none. So do 1.0 and "1", which are not JSON integers.
  if (it->is_number_unsigned() && it->get<uint64_t>() <= 0xFFFFFFFFu) return static_cast<uint32_t>(it->get<uint64_t>());
  if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() <= 0xFFFFFFFF)
    return static_cast<uint32_t>(it->get<int64_t>());
  return std::nullopt;
}

std::optional<std::string> updates_disabled_reason(const AppConfig& config, const PolicyFiles& policy) {
  // A value of 0 does not force updates on; it only lets the later tests decide.
  if (auto v = read_update_policy(policy.computer); v && *v != 0)
    return "Turned off by your administrator (computer policy).";
  // The user's file is the user's own: on this system anyone may write it, so it is not an administrator's.
  if (auto v = read_update_policy(policy.user); v && *v != 0)
    return "Turned off by your own update policy (user policy).";
  if (environment_turns_off()) return "Turned off by the NORVO_DISABLE_UPDATES setting on this PC.";
  const std::string_view key = trim_white_space(config.updater_pubkey);
  if (key.empty() || key == kPlaceholderUpdateKey)
    return "This build of Norvo was made without an update key, so it can't check for updates.";
  // The updater's constructor reads the same setting with the same function, so a key accepted
  // here is one it can use.
  if (auto read = read_minisign_key(key); !read.ok())
    return "This build of Norvo can't check for updates: " + read.error().text() + ".";
  return std::nullopt;
}

std::optional<std::string> updates_disabled_reason(const AppConfig& config) {
  return updates_disabled_reason(config, default_policy_files(config.identifier));
}

}  // namespace norvo::app
