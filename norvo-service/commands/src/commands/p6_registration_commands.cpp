// p6_environment, p6_register and p6_unregister: the program's place in P6 Professional's Tools menu.
#include "handlers.hpp"
#include "norvo/p6/environment.hpp"
#include "norvo/p6/registration.hpp"
#include "norvo/wire/launch_json.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::commands::handlers {

namespace {

namespace fs = std::filesystem;

std::vector<p6::P6EnvironmentReport> installations() {
  const auto folders = p6::p6_settings_folders();
  if (!folders) return {};
  return p6::find_p6_installations(folders->appdata, folders->localappdata);
}

Json report_to_json(const p6::RegistrationReport& r) {
  Json o = Json::object();
  wire::json_field_string(o, "configFile", p6::path_display_text(r.config_file));
  wire::json_field_opt_string(o, "backupFile", r.backup_file ? std::optional(p6::path_display_text(*r.backup_file))
                                                             : std::nullopt);
  wire::json_field_string(o, "action", r.action);
  wire::json_field_string_list(o, "sectionsUpdated", r.sections_updated);
  wire::json_field_value(o, "entriesAdded", Json(static_cast<uint64_t>(r.entries_added)));
  wire::json_field_value(o, "entriesRemoved", Json(static_cast<uint64_t>(r.entries_removed)));
  wire::json_field_string_list(o, "preservedForeignEntries", r.preserved_foreign_entries);
  wire::json_field_bool(o, "dryRun", r.dry_run);
  return o;
}

Result<Json> registration(Call& call, const Json& args, bool registering) {
  const bool dry_run = args.is_object() && args.contains("dryRun") && args["dryRun"].is_boolean() &&
                       args["dryRun"].get<bool>();
  const p6::RegistrationTarget target =
      args.is_object() && args.contains("target") && args["target"].is_string()
          ? p6::registration_target_from(args["target"].get_ref<const std::string&>())
          : p6::RegistrationTarget::Auto;
  const auto& exe_path = call.service.exe_path;
  if (!exe_path) return Error("cannot determine executable path");
  const auto folders = p6::p6_settings_folders();
  const std::optional<fs::path> local = folders ? folders->localappdata : std::nullopt;
  std::optional<p6::LaunchTarget> launch;
  fs::path exe = *exe_path;
  if (registering && !dry_run) {
    auto prepared = p6::prepare_launch_target(exe, local);
    if (!prepared.ok()) return prepared.take_error();
    launch = *prepared;
    exe = launch->exe;
  }
  const std::string exe_text = p6::path_display_text(exe);
  const std::string dir_text = p6::path_display_text(exe.parent_path());
  Json results = Json::array();
  for (const auto& inst : installations()) {
    if (!inst.config_exists) continue;
    auto r = registering ? p6::register_tools_menu(inst.config_file, target, exe_text, dir_text, dry_run)
                         : p6::unregister_tools_menu(inst.config_file, dry_run);
    Json item = Json::object();
    wire::json_field_string(item, "version", inst.version);
    if (auto* err = std::get_if<p6::RegistrationError>(&r)) {
      wire::json_field_bool(item, "ok", false);
      wire::json_field_string(item, "error", p6::fmt_registration_error(*err));
    } else {
      wire::json_field_bool(item, "ok", true);
      wire::json_field_value(item, "report", report_to_json(std::get<p6::RegistrationReport>(r)));
    }
    results.push_back(std::move(item));
  }
  if (!registering && !dry_run) p6::remove_launcher_copy(local);
  auto launch_json = wire::launch_target_to_json(launch);
  if (!launch_json.ok()) return launch_json.take_error();
  Json out = Json::object();
  wire::json_field_value(out, "results", std::move(results));
  wire::json_field_value(out, "launchPath", std::move(launch_json).value());
  wire::json_field_string(out, "note", "Restart P6 Professional to see Tools-menu changes.");
  return out;
}

}  // namespace

Result<Json> p6_environment(Call&, const Json&) { return wire::p6_environment_to_json(installations()); }
Result<Json> p6_register(Call& call, const Json& args) { return registration(call, args, true); }
Result<Json> p6_unregister(Call& call, const Json& args) { return registration(call, args, false); }

}  // namespace norvo::commands::handlers
