/*
 * Turns launch contexts, environment reports and launch targets into reply JSON. The Record
 * specializations tie each wire key to a member, and they stand before the functions that use them
 * because C++ needs a specialization declared before the use that instantiates it. Paths take two
 * routes: an environment report shows its folders and files in a display form that may replace
 * bytes, while a launch target goes through path_text, which returns an error rather than change a
 * byte.
 */
#include "norvo/wire/launch_json.hpp"

#include "norvo/text/path_text.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {
namespace {

Json path_display_json(const std::filesystem::path& path) { return Json(path_display_text(path)); }

// An absent path becomes JSON null; a present one gets the same display form as the required
// paths.
Json opt_path_display_json(const std::optional<std::filesystem::path>& path) {
  return path ? path_display_json(*path) : Json(nullptr);
}

}  // namespace
}  // namespace norvo::wire

namespace norvo::records {

template <>
struct Record<p6::LaunchContext> {
  using T = p6::LaunchContext;
  static constexpr std::string_view name = "LaunchContext";
  // Key and member are paired by hand, so a member can be renamed without touching the wire, while
  // changing a string changes what the other side sees.
  static constexpr auto fields = std::make_tuple(
      wire::required("launchedFromP6", &T::launchedFromP6), wire::optional("module", &T::module),
      wire::required("projectIds", &T::projectIds), wire::required("projectCodes", &T::projectCodes),
      wire::optional("selectedProjectId", &T::selectedProjectId),
      wire::optional("selectedBaselineId", &T::selectedBaselineId), wire::optional("databaseName", &T::databaseName),
      wire::optional("aliasName", &T::aliasName), wire::optional("user", &T::user),
      wire::optional("language", &T::language), wire::optional("country", &T::country),
      wire::optional("callingApp", &T::callingApp), wire::optional("runDir", &T::runDir),
      wire::optional("tempDir", &T::tempDir), wire::optional("openFile", &T::openFile),
      wire::required("unresolvedTokens", &T::unresolvedTokens), wire::required("unknownArgs", &T::unknownArgs),
      wire::required("discardedSecretParameter", &T::discardedSecretParameter));
};

template <>
struct Record<p6::DatabaseAlias> {
  using T = p6::DatabaseAlias;
  static constexpr std::string_view name = "DatabaseAlias";
  static constexpr auto fields =
      std::make_tuple(wire::required("alias", &T::alias), wire::required("isDefault", &T::is_default),
                      wire::optional("driver", &T::driver), wire::optional("sqlitePath", &T::sqlite_path),
                      wire::required("kind", &T::kind));
};

// A path that is not UTF-8 is shown with replacement characters: the report never fails.
template <>
struct Record<p6::P6EnvironmentReport> {
  using T = p6::P6EnvironmentReport;
  using Path = wire::ReplyBy<&wire::path_display_json>;
  static constexpr std::string_view name = "P6EnvironmentReport";
  // The function given to ReplyBy has to accept the member's type, which is why bootstrapFile uses
  // the variant taking an optional path and the two required paths use the Path alias.
  static constexpr auto fields = std::make_tuple(
      wire::required("version", &T::version), wire::required<Path>("settingsDir", &T::settings_dir),
      wire::required<Path>("configFile", &T::config_file), wire::required("configExists", &T::config_exists),
      wire::required("sections", &T::sections), wire::required("norvoEntries", &T::norvo_entries),
      wire::optional<wire::ReplyBy<&wire::opt_path_display_json>>("bootstrapFile", &T::bootstrap_file),
      wire::required("aliases", &T::aliases), wire::required("problems", &T::problems));
};

}  // namespace norvo::records

namespace norvo::wire {

Json launch_context_to_json(const p6::LaunchContext& c) { return wire_json(c); }

void write_launch_context(ReplyOut& out, const p6::LaunchContext& c) { write_reply(out, c); }

Result<std::string> path_text(const std::filesystem::path& path) {
  // Binding to std::string relies on a platform whose native path text is made of char, as on
  // POSIX. Nothing is converted, so the bytes checked are the bytes returned.
  const std::string& bytes = path.native();
  if (!is_valid_utf8(bytes)) return Error(kPathNotUtf8);
  return bytes;
}

Result<Json> p6_environment_report_to_json(const P6EnvironmentReport& r) { return wire_json(r); }

// An empty vector gives an empty array. The first report that fails ends the loop with its error,
// and the entries already converted are dropped.
Result<Json> p6_environment_report_to_json(const std::vector<P6EnvironmentReport>& reports) {
  Json out = Json::array();
  for (const auto& r : reports) {
    auto j = p6_environment_report_to_json(r);
    if (!j) return j.take_error();
    out.push_back(std::move(j).value());
  }
  return out;
}

// No target is a successful null, which callers can tell from an error. Both paths are checked
// before the object is built, so a failure never yields a half-filled one.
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
