#pragma once
// The settings document: what the user saved, read merged over built-in defaults.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "norvo/core/store.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/thresholds.hpp"

namespace norvo::core {

struct Service;

// The settings as one JSON object (keys sorted).
using SettingsDocument = nlohmann::json;

// The built-in defaults of the document.
SettingsDocument settings_defaults();

// Merges source into target: objects key by key (recursively), anything else replaces.
void merge_json(nlohmann::json& target, const nlohmann::json& source);

// The saved JSON value of a settings key; none when absent or not valid JSON.
Result<std::optional<nlohmann::json>> store_setting_get(Store& store, std::string_view key);
// Saves the value under the key as compact JSON text.
Status store_setting_put(Store& store, std::string_view key, const nlohmann::json& value);

// The defaults with the saved "app" document merged over them.
Result<SettingsDocument> load_settings(Service& service);

// settings_get: the merged document.
Result<nlohmann::json> settings_get(Service& service);
// A settings change that sets a path ("/powerbi/root", "/p6/dbPath", "/p6/javaApi/home", "/p6/javaApi/java") to
// a text holding a NUL character: refused with "the setting 'powerbi.root' holds a NUL character, which no
// path can hold" (the setting named by its keys joined with dots).
Status check_settings_paths(const nlohmann::json& patch);

// settings_set: merges the argument `settings` into the saved document and answers the new
// merged document. An absent `settings`, one that is not an object, or one that check_settings_paths or
// pbi_check_settings_change refuses, is refused.
Result<nlohmann::json> settings_set(Service& service, const nlohmann::json& args);

// The schedule-health thresholds: the settings' `health` section when it reads as thresholds,
// else the defaults; fails only when the settings cannot be loaded.
Result<wire::Thresholds> health_thresholds_from_settings(Service& service);

// "/schedule/nearCriticalDays" as a number of days; 10.0 when missing, not a number, or
// when the settings cannot be read.
double near_critical_days(Service& service);

// The folder for generated Power BI projects: "/powerbi/root" when it is text that is not
// blank, else the default folder.
std::filesystem::path pbi_output_root(Service& service);

}  // namespace norvo::core
