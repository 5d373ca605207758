// p6_environment, p6_register and p6_unregister: the program's place in P6 Professional's Tools menu.
#include "handlers.hpp"
#include "norvo/p6/environment.hpp"
#include "norvo/p6/registration.hpp"
#include "norvo/text/path_text.hpp"
#include "norvo/wire/launch_json.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::commands::handlers {

namespace {

// These two are named as template arguments in the RegistrationReport record below, which is how
// its paths become display text. A report without a backup file gets null for it.
Json path_json(const std::filesystem::path& path) { return Json(path_display_text(path)); }
Json opt_path_json(const std::optional<std::filesystem::path>& path) { return path ? path_json(*path) : Json(nullptr); }

// One installation's registration: its report, or why it failed.
struct RegisteredIn {
  std::string version;
  bool ok = true;
  p6::RegistrationReport report;
};

// Has the same "version" and "ok" keys as RegisteredIn, so a caller reads "ok" first and then
// looks for "report" or "error".
struct NotRegisteredIn {
  std::string version;
  bool ok = false;
  std::string error;
};

// The one answer for both registering and unregistering.
struct RegistrationReply {
  Json results;  // RegisteredIn and NotRegisteredIn, one per installation with a configuration file
  Json launch_path;
  std::string note;
};

}  // namespace
}  // namespace norvo::commands::handlers

namespace norvo::records {

// Stands before the record of RegisteredIn, which contains a report: a specialization has to be
// declared before the first use that would instantiate it.
template <>
struct Record<p6::RegistrationReport> {
  using T = p6::RegistrationReport;
  static constexpr std::string_view name = "RegistrationReport";
  static constexpr auto fields = std::make_tuple(
      wire::required<wire::ReplyBy<&commands::handlers::path_json>>("configFile", &T::config_file),
      wire::required<wire::ReplyBy<&commands::handlers::opt_path_json>>("backupFile", &T::backup_file),
      wire::required("action", &T::action), wire::required("sectionsUpdated", &T::sections_updated),
      wire::required("entriesAdded", &T::entries_added), wire::required("entriesRemoved", &T::entries_removed),
      wire::required("preservedForeignEntries", &T::preserved_foreign_entries), wire::required("dryRun", &T::dry_run));
};

template <>
struct Record<commands::handlers::RegisteredIn> {
  using T = commands::handlers::RegisteredIn;
  static constexpr std::string_view name = "RegisteredIn";
  static constexpr auto fields = std::make_tuple(wire::required("version", &T::version), wire::required("ok", &T::ok),
                                                 wire::required("report", &T::report));
};

template <>
struct Record<commands::handlers::NotRegisteredIn> {
  using T = commands::handlers::NotRegisteredIn;
  static constexpr std::string_view name = "NotRegisteredIn";
  static constexpr auto fields = std::make_tuple(wire::required("version", &T::version), wire::required("ok", &T::ok),
                                                 wire::required("error", &T::error));
};

// "results" mixes two record types in one list, so its entries are turned to JSON one by one in
// registration and written here as they are.
template <>
struct Record<commands::handlers::RegistrationReply> {
  using T = commands::handlers::RegistrationReply;
  static constexpr std::string_view name = "RegistrationReply";
  static constexpr auto fields =
      std::make_tuple(wire::required<wire::AsReply>("results", &T::results),
                      wire::required<wire::AsReply>("launchPath", &T::launch_path), wire::required("note", &T::note));
};

}  // namespace norvo::records

namespace norvo::commands::handlers {

namespace {

namespace fs = std::filesystem;

// When the settings folders cannot be found the list is empty, not an error. p6_environment then
// reports on no installations, and registration answers with empty results.
std::vector<p6::P6EnvironmentReport> installations() {
  const auto folders = p6::p6_settings_folders();
  if (!folders) return {};
  return p6::find_p6_installations(folders->appdata, folders->localappdata);
}

// Does the work of p6_register and p6_unregister. Problems with the executable or the launch
// target end the whole call, while a failure in one installation becomes an entry in the results.
Result<wire::Reply> registration(Call& call, const Json& args, bool registering) {
  // Just a JSON true counts as a dry run. A missing value, the number 1 or the text "true" gives
  // false, and the configuration files are then changed.
  const bool dry_run =
      args.is_object() && args.contains("dryRun") && args["dryRun"].is_boolean() && args["dryRun"].get<bool>();
  // Falls back to Auto when "target" is missing or not text. The value is used for registering;
  // unregister_tools_menu does not receive it.
  const p6::RegistrationTarget target = args.is_object() && args.contains("target") && args["target"].is_string()
                                            ? p6::registration_target_from(args["target"].get_ref<const std::string&>())
                                            : p6::RegistrationTarget::Auto;
  const auto& exe_path = call.service.exe_path;
  // Checked for unregistering too, since the texts made from the path are built for both
  // directions.
  if (!exe_path) return Error("cannot determine executable path");
  const auto folders = p6::p6_settings_folders();
  const std::optional<fs::path> local = folders ? folders->localappdata : std::nullopt;
  std::optional<p6::LaunchTarget> launch;
  fs::path exe = *exe_path;
  // The launch target is prepared for a real registration alone. A dry run and an unregistration
  // leave launch empty and keep the program's own path in exe.
  if (registering && !dry_run) {
    auto prepared = p6::prepare_launch_target(exe, local);
    if (!prepared.ok()) return prepared.take_error();
    launch = *prepared;
    exe = launch->exe;
  }
  // Has to follow the block above, which may have replaced exe: the menu entry must name the
  // prepared executable, and the folder is taken from that same path.
  const std::string exe_text = path_display_text(exe);
  const std::string dir_text = path_display_text(exe.parent_path());
  Json results = Json::array();
  for (const auto& inst : installations()) {
    // An installation without a configuration file has nothing to edit and is left out of the
    // results altogether.
    if (!inst.config_exists) continue;
    // A failure does not stop the loop. With two installations where the first fails, the results
    // hold an entry with ok false and then the second one's own outcome.
    auto r = registering ? p6::register_tools_menu(inst.config_file, target, exe_text, dir_text, dry_run)
                         : p6::unregister_tools_menu(inst.config_file, dry_run);
    if (auto* err = std::get_if<p6::RegistrationError>(&r))
      results.push_back(wire::wire_json(
          NotRegisteredIn{.version = inst.version, .ok = false, .error = p6::fmt_registration_error(*err)}));
    else
      results.push_back(wire::wire_json(
          RegisteredIn{.version = inst.version, .ok = true, .report = std::move(std::get<p6::RegistrationReport>(r))}));
  }
  // Comes after the loop, so the launcher copy is still in place while the menu entries are being
  // taken out. A dry run leaves it alone.
  if (!registering && !dry_run) p6::remove_launcher_copy(local);
  // For a dry run or an unregistration this converts the empty option, as no target was prepared.
  auto launch_json = wire::launch_target_to_json(launch);
  if (!launch_json.ok()) return launch_json.take_error();
  return wire::record_reply(RegistrationReply{.results = std::move(results),
                                              .launch_path = std::move(launch_json).value(),
                                              .note = "Restart P6 Professional to see Tools-menu changes."});
}

}  // namespace

// Looks for the installations anew on each call and changes nothing in them.
Result<Json> p6_environment(Call&, const Json&) { return wire::p6_environment_to_json(installations()); }
Result<wire::Reply> p6_register(Call& call, const Json& args) { return registration(call, args, true); }
Result<wire::Reply> p6_unregister(Call& call, const Json& args) { return registration(call, args, false); }

}  // namespace norvo::commands::handlers
