#include "norvo/wire/launch_json.hpp"

#include "norvo/text/unicode.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {

Json launch_context_to_json(const p6::LaunchContext& c) {
  Json o = Json::object();
  json_field_bool(o, "launchedFromP6", c.launchedFromP6);
  json_field_opt_string(o, "module", c.module);
  json_field_string_list(o, "projectIds", c.projectIds);
  json_field_string_list(o, "projectCodes", c.projectCodes);
  json_field_opt_string(o, "selectedProjectId", c.selectedProjectId);
  json_field_opt_string(o, "selectedBaselineId", c.selectedBaselineId);
  json_field_opt_string(o, "databaseName", c.databaseName);
  json_field_opt_string(o, "aliasName", c.aliasName);
  json_field_opt_string(o, "user", c.user);
  json_field_opt_string(o, "language", c.language);
  json_field_opt_string(o, "country", c.country);
  json_field_opt_string(o, "callingApp", c.callingApp);
  json_field_opt_string(o, "runDir", c.runDir);
  json_field_opt_string(o, "tempDir", c.tempDir);
  json_field_opt_string(o, "openFile", c.openFile);
  json_field_string_list(o, "unresolvedTokens", c.unresolvedTokens);
  json_field_string_list(o, "unknownArgs", c.unknownArgs);
  json_field_bool(o, "discardedSecretParameter", c.discardedSecretParameter);
  return o;
}

Result<std::string> path_text(const std::filesystem::path& path) {
  const std::string& bytes = path.native();
  if (!is_valid_utf8(bytes)) return Error(kPathNotUtf8);
  return bytes;
}

Json database_alias_to_json(const DatabaseAlias& a) {
  Json o = Json::object();
  json_field_string(o, "alias", a.alias);
  json_field_bool(o, "isDefault", a.is_default);
  json_field_opt_string(o, "driver", a.driver);
  json_field_opt_string(o, "sqlitePath", a.sqlite_path);
  json_field_string(o, "kind", a.kind);
  return o;
}

Result<Json> p6_environment_report_to_json(const P6EnvironmentReport& r) {
  // A path that is not UTF-8 is shown with replacement characters: the report never fails.
  const std::string settings_dir = p6::path_display_text(r.settings_dir);
  const std::string config_file = p6::path_display_text(r.config_file);
  std::optional<std::string> bootstrap;
  if (r.bootstrap_file) bootstrap = p6::path_display_text(*r.bootstrap_file);
  Json o = Json::object();
  json_field_string(o, "version", r.version);
  json_field_string(o, "settingsDir", settings_dir);
  json_field_string(o, "configFile", config_file);
  json_field_bool(o, "configExists", r.config_exists);
  json_field_string_list(o, "sections", r.sections);
  json_field_string_list(o, "norvoEntries", r.norvo_entries);
  json_field_opt_string(o, "bootstrapFile", bootstrap);
  Json aliases = Json::array();
  for (const auto& a : r.aliases) aliases.push_back(database_alias_to_json(a));
  json_field_value(o, "aliases", std::move(aliases));
  json_field_string_list(o, "problems", r.problems);
  return o;
}

Result<Json> p6_environment_report_to_json(const std::vector<P6EnvironmentReport>& reports) {
  Json out = Json::array();
  for (const auto& r : reports) {
    auto j = p6_environment_report_to_json(r);
    if (!j) return j.take_error();
    out.push_back(std::move(j).value());
  }
  return out;
}

Result<Json> launch_target_to_json(const std::optional<LaunchTarget>& target) {
  if (!target) return Json(nullptr);
  auto exe = path_text(target->exe);
  if (!exe) return exe.take_error();
  auto dir = path_text(target->working_dir);
  if (!dir) return dir.take_error();
  Json o = Json::object();
  json_field_string(o, "exe", *exe);
  json_field_string(o, "workingDir", *dir);
  json_field_string(o, "method", target->method);
  return o;
}

}  // namespace norvo::wire
