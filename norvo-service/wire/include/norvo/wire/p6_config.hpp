#pragma once
// The connection details of the live P6 sources as the page sends them: `EppmConfig` (eppm_connect) and
// `JavaConfig` (java_connect, java_detect). The secret (password or access token) is never part of either
// record: it comes in an argument of its own (secret_argument) and is neither stored nor written back.
#include <optional>
#include <string>
#include <string_view>

#include "norvo/text/result.hpp"
#include "norvo/wire/json.hpp"

namespace norvo::wire {

struct EppmConfig {
  std::string url;  // as typed; the sign-in normalises it
  std::optional<std::string> database;
  std::optional<std::string> username;
  std::string auth;  // "token": the secret is an OAuth access token; else a password
  bool operator==(const EppmConfig&) const = default;
};

struct JavaConfig {
  std::string home;                 // the P6 Integration API folder
  std::optional<std::string> java;  // the Java executable; none lets the program choose
  std::optional<std::string> database;
  std::optional<std::string> username;
  std::optional<std::string> rmi_url;
  bool operator==(const JavaConfig&) const = default;
};

// Whether the secret is an access token (`auth` exactly "token").
inline bool uses_token(const EppmConfig& config) { return config.auth == "token"; }

// Every field has a default: an object (unknown keys ignored) or an array of up to 4 (EppmConfig) or 5
// (JavaConfig) elements; `url`, `auth` and `home` must be strings (null included fails, "a string"),
// the optional texts take null as none. Anything else fails "struct EppmConfig" / "struct JavaConfig"; a
// JavaConfig whose `home` or `java` holds a NUL character fails as base::check_path_text refuses it.
Result<EppmConfig> deserialize_eppm_config(const Json& value);
Result<JavaConfig> deserialize_java_config(const Json& value);

// The `config` argument of a connection command: its value, or an empty object when it is absent.
const Json& config_argument(const Json& args);

// The secret argument (`secret`, `password`): its text when it is a JSON string, else the empty text.
std::string secret_argument(const Json& args, std::string_view key);

// What a successful sign-in merges into the settings document; never the secret.
// {"p6": {"eppm": {"url", "database", "username", "auth"}}} with the session's server address as url.
Json eppm_settings_patch(std::string_view session_url, const EppmConfig& config);
// {"p6": {"javaApi": {"home", "java", "database", "username", "rmiUrl"}}}
Json java_settings_patch(const JavaConfig& config);

// java_detect without `config`: the document's /p6/javaApi read as a JavaConfig; the defaults when that
// value is missing or does not read.
JavaConfig java_config_from_settings(const Json& settings_document);

}  // namespace norvo::wire
