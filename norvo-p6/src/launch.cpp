// Parsing of the command line into the launch record.
#include <sys/stat.h>

#include <string_view>

#include "norvo/p6/launch.hpp"
#include "norvo/text/ascii.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::p6 {

namespace {

// A value that P6 left as its macro, such as "$PROJECT_IDS".
bool is_unresolved_macro(std::string_view v) {
  // A "$" needs at least one character after it, and only capitals and underscores may follow:
  // "$USER" is a macro, while "$", "$User" and "$A1" are ordinary values.
  if (v.size() < 2 || v[0] != '$') return false;
  for (char c : v.substr(1))
    if (!((c >= 'A' && c <= 'Z') || c == '_')) return false;
  return true;
}

// None and Secret have no text member in the record. A new value needs its own case in
// parse_launch_args or an entry in single_field.
enum class Field {
  None,
  ProjectIds,
  ProjectCodes,
  SelectedProject,
  SelectedBaseline,
  Database,
  Alias,
  User,
  Language,
  Country,
  CallingApp,
  RunDir,
  TempDir,
  OpenFile,
  Module,
  Secret
};

// Expects the key in lower case and without its leading dashes or slashes; the match is exact.
Field field_for_key(std::string_view key) {
  struct Entry {
    std::string_view key;
    Field field;
  };
  // Hyphen and underscore spellings are not converted into each other, so each accepted form needs
  // its own row: "calling_app" is listed, but "temp-dir" would be unknown.
  static constexpr Entry kKeys[] = {
      {"project-ids", Field::ProjectIds},
      {"project_ids", Field::ProjectIds},
      {"project-codes", Field::ProjectCodes},
      {"project_codes", Field::ProjectCodes},
      {"selected-project", Field::SelectedProject},
      {"selected_project_id", Field::SelectedProject},
      {"selected-baseline", Field::SelectedBaseline},
      {"selected_baseline_id", Field::SelectedBaseline},
      {"db", Field::Database},
      {"current_dbname", Field::Database},
      {"alias", Field::Alias},
      {"aliasname", Field::Alias},
      {"user", Field::User},
      {"username", Field::User},
      {"lang", Field::Language},
      {"language", Field::Language},
      {"country", Field::Country},
      {"calling-app", Field::CallingApp},
      {"calling_app", Field::CallingApp},
      {"rundir", Field::RunDir},
      {"tempdir", Field::TempDir},
      {"open", Field::OpenFile},
      {"file", Field::OpenFile},
      {"module", Field::Module},
      {"password", Field::Secret},
      {"aespassword", Field::Secret},
      {"enc_password", Field::Secret},
  };
  for (const auto& e : kKeys)
    if (e.key == key) return e.field;
  return Field::None;
}

// Points into ctx, so the result is valid only as long as that record. It is null for fields that
// are not a plain text; the parser handles those in cases of their own and does not test for null
// in its default case.
std::optional<std::string>* single_field(LaunchContext& ctx, Field f) {
  switch (f) {
    case Field::SelectedProject:
      return &ctx.selectedProjectId;
    case Field::SelectedBaseline:
      return &ctx.selectedBaselineId;
    case Field::Database:
      return &ctx.databaseName;
    case Field::Alias:
      return &ctx.aliasName;
    case Field::User:
      return &ctx.user;
    case Field::Language:
      return &ctx.language;
    case Field::Country:
      return &ctx.country;
    case Field::CallingApp:
      return &ctx.callingApp;
    case Field::RunDir:
      return &ctx.runDir;
    case Field::TempDir:
      return &ctx.tempDir;
    case Field::OpenFile:
      return &ctx.openFile;
    default:
      return nullptr;
  }
}

// A name outside the catalogue gives none, so a stored module is always one of the listed ids:
// "Cost-Risk" becomes "cost-risk", while "costs" is dropped.
std::optional<std::string> known_module(const std::string& v) {
  auto cleaned = clean_launch_value(v);
  if (!cleaned) return std::nullopt;
  std::string id = ascii_lower(*cleaned);
  for (const auto& m : launch_module_ids())
    if (m == id) return id;
  return std::nullopt;
}

bool is_schedule_name(std::string_view piece) {
  const std::string lower = ascii_lower(piece);
  return lower.ends_with(".xer") || lower.ends_with(".xml");
}

// On this system a leading "/" starts an absolute path as often as one of P6's "/KEY=value" options.
// A piece is a path when it names an existing file, or ends in .xer or .xml and is not one of our
// "/key=value" options (as "/open=/home/u/plan.xer" is).
bool is_file_argument(const std::string& piece) {
#ifdef _WIN32
  (void)piece;
  return false;
#else
  if (piece.size() < 2 || piece[0] != '/') return false;
  struct stat st {};
  // An existing regular file wins over any reading as an option. stat follows links, so a link to
  // such a file counts too.
  if (::stat(piece.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
  if (!is_schedule_name(piece)) return false;
  std::string_view rest(piece);
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  // "/open=/home/u/plan.xer" has the known key "open" and is an option. In "/data/a=b.xer" the
  // text before "=" is "data/a", which is no key, so the whole piece is a path.
  const size_t eq = rest.find('=');
  return eq == std::string_view::npos || field_for_key(ascii_lower(rest.substr(0, eq))) == Field::None;
#endif
}

}  // namespace

const std::vector<std::string>& launch_module_ids() {
  static const std::vector<std::string> kIds = {
      "project-overview",     "schedule-explorer",
      "scenario-manager",     "project-simulator",
      "monte-carlo",          "delay-impact",
      "schedule-compression", "resource-optimization",
      "calendar-simulator",   "productivity-simulator",
      "weather-impact",       "procurement-risk",
      "schedule-health",      "critical-path",
      "schedule-comparison",  "change-detective",
      "baseline-manager",     "risk-register",
      "schedule-risk",        "cost-risk",
      "progress-forecasting", "recovery-plan",
      "turnaround-simulator", "emergent-work",
      "workforce-shift",      "production-loss",
      "portfolio-simulator",  "cross-project",
      "shared-resources",     "ai-assistant",
      "simulation-history",   "reports-export",
      "p6-connection",        "settings",
  };
  return kIds;
}

// All arguments are first cut into one flat list of pieces, then read from left to right, so an
// option's value may be the piece after it even when that came from another argument. The
// launchedFromP6 flag and the fallback for the selected project are worked out last, from the
// finished fields.
LaunchContext parse_launch_args(const std::vector<std::string>& args) {
  LaunchContext ctx;
  std::vector<std::string> pieces;
  for (const auto& a : args)
    for (auto& p : expand_launch_argument(a)) pieces.push_back(std::move(p));

  bool from_p6_flag = false;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const std::string& piece = pieces[i];
    // This must come before the slashes are stripped; otherwise a path would be taken for an
    // option key and could swallow the next piece as its value. The first file is opened and later
    // ones are kept as unknown.
    if (is_file_argument(piece)) {
      if (!ctx.openFile)
        ctx.openFile = piece;
      else
        ctx.unknownArgs.push_back(piece);
      continue;
    }
    std::string_view rest(piece);
    while (rest.substr(0, 2) == "--") rest.remove_prefix(2);
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);

    // Equal lengths mean that no prefix was removed. A single dash is not a prefix, so "-x" is
    // positional too.
    if (rest.size() == piece.size()) {  // positional
      if (!piece.empty() && !ctx.openFile && is_schedule_name(piece)) {
        ctx.openFile = piece;
        continue;
      }
      ctx.unknownArgs.push_back(piece);
      continue;
    }

    std::string key;
    std::string value;
    // Only the first "=" splits, so a value may itself contain "=".
    if (const size_t eq = rest.find('='); eq != std::string_view::npos) {
      key = ascii_lower(rest.substr(0, eq));
      value = std::string(rest.substr(eq + 1));
    } else {
      key = ascii_lower(rest);
      if (key == "from-p6") {
        from_p6_flag = true;
        continue;
      }
      // The next piece is the value unless it starts with "--". A leading "/" does not rule it
      // out, because a value such as "/tmp" starts that way. The index moves on so that the value
      // is not parsed again as a piece.
      if (i + 1 < pieces.size() && (pieces[i + 1].size() < 2 || pieces[i + 1].compare(0, 2, "--") != 0)) {
        value = pieces[++i];
      } else {
        ctx.unknownArgs.push_back(piece);
        continue;
      }
    }

    // The outer quotes have to go before the macro test, which expects "$" as the first character.
    std::string_view v = trim_white_space(value);
    while (!v.empty() && v.front() == '"') v.remove_prefix(1);
    while (!v.empty() && v.back() == '"') v.remove_suffix(1);
    const std::string val(v);

    // The macro is noted whatever its key, and the field keeps what an earlier option gave it.
    if (is_unresolved_macro(val)) {
      ctx.unresolvedTokens.push_back(val);
      continue;
    }

    const Field field = field_for_key(key);
    switch (field) {
      case Field::None:
        ctx.unknownArgs.push_back(piece);
        break;
      case Field::ProjectIds:
        // A repeated option replaces the earlier list instead of adding to it.
        ctx.projectIds = split_launch_list(val);
        break;
      case Field::ProjectCodes:
        ctx.projectCodes = split_launch_list(val);
        break;
      case Field::Module:
        ctx.module = known_module(val);
        break;
      case Field::Secret:
        ctx.discardedSecretParameter = true;
        break;
      // A value of "default" or an empty one clears the field. "--alias=default" therefore leaves
      // no alias and does not mark the start as coming from P6.
      default:
        *single_field(ctx, field) = clean_launch_value(val);
        break;
    }
  }

  // The database name, user and language do not count as signs of P6; without one of these four
  // the start is taken as an ordinary one.
  ctx.launchedFromP6 =
      from_p6_flag || ctx.callingApp.has_value() || !ctx.projectIds.empty() || ctx.aliasName.has_value();
  // A single project id is also the selection unless one was named: "A100" alone is selected,
  // while "A100;B200" leaves the choice open.
  if (!ctx.selectedProjectId && ctx.projectIds.size() == 1) ctx.selectedProjectId = ctx.projectIds.front();
  return ctx;
}

LaunchContext clone_launch_context(const LaunchContext& ctx) {
  return ctx;  // every member is a value type: the copy shares nothing
}

}  // namespace norvo::p6
