// p6_db_projects, p6_db_load, p6_live_source, p6_live_tree, p6_live_open and source_refresh: the
// P6 Professional standalone database and the live datasets opened from it.
#include <algorithm>
#include <chrono>

#include "handlers.hpp"
#include "norvo/base/args.hpp"
#include "norvo/base/p6_database_error.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/connectors/p6db.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/live_datasets.hpp"
#include "norvo/core/p6_database.hpp"
#include "norvo/core/service.hpp"
#include "norvo/text/number.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::commands::handlers {

namespace {

// A read of projects copied into a new dataset.
struct CopiedProjects {
  // The id the store gave the new dataset; the two counts below come from the schedule that was
  // read, not from the request.
  int64_t dataset_id = 0;
  int64_t projects = 0;
  int64_t activities = 0;
};

// The tree of a database that cannot be read: the choice (with its reason) and no nodes.
struct UnreadableTree {
  Json source;
  std::vector<connectors::P6DbTreeNode> nodes;
};

// The answer of p6_live_tree when the database can be read: its tree, together with which projects
// are already loaded here and which ones the launch context names.
struct ProjectTree {
  Json source;  // the database's choice, as p6_live_source answers
  std::vector<connectors::P6DbTreeNode> nodes;
  // Comes from mark_loaded_projects, asked with the prefix of this one database.
  Json loaded;  // the live datasets by project id
  std::vector<std::string> open_in_p6;
  std::optional<std::string> selected_in_p6;
  double elapsed_ms = 0;
};

}  // namespace
}  // namespace norvo::commands::handlers

namespace norvo::records {

// Lets p6_db_projects hand its whole list to record_reply; the quoted names are the JSON keys the
// caller sees.
template <>
struct Record<connectors::P6DbProject> {
  using T = connectors::P6DbProject;
  static constexpr std::string_view name = "P6DbProject";
  static constexpr auto fields = std::make_tuple(
      wire::required("id", &T::id), wire::required("shortName", &T::short_name), wire::required("name", &T::name));
};

template <>
struct Record<connectors::P6DbTreeNode> {
  using T = connectors::P6DbTreeNode;
  static constexpr std::string_view name = "P6DbTreeNode";
  static constexpr auto fields = std::make_tuple(
      wire::required("wbsId", &T::wbs_id), wire::required("parentWbsId", &T::parent_wbs_id),
      wire::required("kind", &T::kind), wire::required("projectId", &T::project_id), wire::required("code", &T::code),
      wire::required("name", &T::name), wire::required("seq", &T::seq), wire::required("activities", &T::activities),
      wire::required("dataDate", &T::data_date), wire::required("start", &T::start),
      wire::required("finish", &T::finish), wire::required("status", &T::status),
      wire::required("strategicPriority", &T::strategic_priority));
};

template <>
struct Record<commands::handlers::CopiedProjects> {
  using T = commands::handlers::CopiedProjects;
  static constexpr std::string_view name = "CopiedProjects";
  static constexpr auto fields =
      std::make_tuple(wire::required("datasetId", &T::dataset_id), wire::required("projects", &T::projects),
                      wire::required("activities", &T::activities));
};

// Shares the keys "source" and "nodes" with ProjectTree, so a caller can read those two without
// knowing which of the answers it got.
template <>
struct Record<commands::handlers::UnreadableTree> {
  using T = commands::handlers::UnreadableTree;
  static constexpr std::string_view name = "UnreadableTree";
  static constexpr auto fields =
      std::make_tuple(wire::required<wire::AsReply>("source", &T::source), wire::required("nodes", &T::nodes));
};

// "source" and "loaded" are JSON values already, so they are marked AsReply; the other members are
// written from their C++ types.
template <>
struct Record<commands::handlers::ProjectTree> {
  using T = commands::handlers::ProjectTree;
  static constexpr std::string_view name = "ProjectTree";
  static constexpr auto fields =
      std::make_tuple(wire::required<wire::AsReply>("source", &T::source), wire::required("nodes", &T::nodes),
                      wire::required<wire::AsReply>("loaded", &T::loaded), wire::required("openInP6", &T::open_in_p6),
                      wire::required("selectedInP6", &T::selected_in_p6), wire::required("elapsedMs", &T::elapsed_ms));
};

}  // namespace norvo::records

namespace norvo::commands::handlers {

// Needs a "path" argument and does not fall back on the settings or the launch, unlike the p6_live
// commands. It reads the database without touching the service.
Result<wire::Reply> p6_db_projects(Call&, const Json& args) {
  auto path = arg_path(args, "path");
  if (!path) return path.take_error();
  auto projects = connectors::p6db_list_projects(std::string(*path));
  if (!projects) return projects.take_error();
  return wire::record_reply(*projects);
}

// Reads the projects, checks that the requested ones came back, encodes the schedule and then
// stores it. A failure in the earlier steps returns before the store is touched, so no partial
// dataset is left.
Result<wire::Reply> p6_db_load(Call& call, const Json& args) {
  auto read_path = arg_path(args, "path");
  if (!read_path) return read_path.take_error();
  const std::string path(*read_path);
  std::vector<int64_t> ids;
  // A missing "projectIds", or one that is not a list, leaves ids empty. The check below then has
  // nothing to look for, and the connector is given the empty list.
  if (args.contains("projectIds") && args["projectIds"].is_array()) ids = base::json_int_list(args["projectIds"]);
  auto schedule = connectors::p6db_load_projects(path, ids);
  if (!schedule) return schedule.take_error();
  // Every project asked for must be there; a read that found none of them would store an empty dataset.
  for (const int64_t wanted : ids) {
    // With ids 12 and 40 and a read that returned just project 12, the search for 40 fails and the
    // call ends with an error naming 40.
    const bool found = std::any_of(schedule->projects.begin(), schedule->projects.end(),
                                   [&](const Project& p) { return p.id == wanted; });
    if (!found) return Error("project " + int_text(wanted) + " was not found in " + path);
  }
  // Short names are joined with a comma between them: projects "A1" and "B2" give "P6 live read
  // A1, B2".
  std::string name = "P6 live read ";
  for (std::size_t i = 0; i < schedule->projects.size(); ++i)
    name += (i ? ", " : "") + schedule->projects[i].short_name;
  // Encoded before the store is locked, so the lock is held for the insertion alone.
  auto payload = core::encode_schedule_payload(*schedule);
  if (!payload) return payload.take_error();
  int64_t id = 0;
  {
    auto store = call.service.store.lock();
    if (!store) return store.take_error();
    auto inserted = core::store_insert_dataset_encoded(**store, "original", name, *schedule, *payload, std::nullopt);
    if (!inserted) return inserted.take_error();
    id = *inserted;
  }
  return wire::record_reply(CopiedProjects{.dataset_id = id,
                                           .projects = static_cast<int64_t>(schedule->projects.size()),
                                           .activities = static_cast<int64_t>(schedule->activities.size())});
}

namespace {

// The database the optional "path" names, else the one the settings, the launch or P6's aliases name.
Result<Json> resolve_database(Call& call, const Json& args) {
  // An absent "path" is not an error here: the empty option is passed on, and
  // core::resolve_p6_database makes the choice.
  auto path = opt_path(args, "path");
  if (!path) return path.take_error();
  return core::resolve_p6_database(call.service, *path);
}

}  // namespace

// Returns the choice itself, the same value p6_live_tree puts under "source".
Result<Json> p6_live_source(Call& call, const Json& args) { return resolve_database(call, args); }

Result<wire::Reply> p6_live_tree(Call& call, const Json& args) {
  auto source = resolve_database(call, args);
  if (!source) return source.take_error();
  const Json& s = *source;
  // The path is tested first, so "exists" is not looked at when no database was chosen. Both cases
  // count as a successful call with no nodes, and the caller finds the reason in "source".
  if (!s["path"].is_string() || !s["exists"].get<bool>())
    return wire::record_reply(UnreadableTree{.source = s, .nodes = {}});
  const std::string path = s["path"].get<std::string>();
  // Started after the database was chosen, so elapsedMs covers reading the tree, looking up the
  // loaded datasets and copying the launch context, but not the choice.
  const auto started = std::chrono::steady_clock::now();
  auto tree = connectors::p6db_project_tree(path);
  if (!tree) return tree.take_error();
  // The path is closed by a bar so that one path cannot be the start of another:
  // "p6sqlite|C:\p6.db|" does not begin "p6sqlite|C:\p6.db2|", whereas without the last bar it
  // would.
  auto loaded = core::mark_loaded_projects(call.service, "p6sqlite|" + path + "|");
  if (!loaded) return loaded.take_error();
  p6::LaunchContext launch;
  {
    auto guard = call.service.launch.lock();
    if (!guard) return guard.take_error();
    // Copied under the lock, so the reply below is built from a private copy after the lock is
    // released.
    launch = **guard;
  }
  const double elapsed_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  return wire::record_reply(ProjectTree{.source = s,
                                        .nodes = std::move(*tree),
                                        .loaded = std::move(*loaded),
                                        .open_in_p6 = launch.projectIds,
                                        .selected_in_p6 = launch.selectedProjectId,
                                        .elapsed_ms = elapsed_ms});
}

// Chooses the database the same way as p6_live_tree, so without a "path" the project is looked for
// in the database that the settings, launch or aliases lead to.
Result<Json> p6_live_open(Call& call, const Json& args) {
  auto source = resolve_database(call, args);
  if (!source) return source.take_error();
  // Tests just that a path was chosen; the whole choice goes into the error, which is made from
  // it. The path must be known to be text before the get below, which throws on another type.
  if (!(*source)["path"].is_string()) return base::p6_database_missing_error(*source);
  const bool refresh = flag(args, "refresh");
  auto project_id = arg_int(args, "projectId");
  if (!project_id) return project_id.take_error();
  return core::open_p6db_project(call.service, (*source)["path"].get<std::string>(), *project_id, refresh);
}

// Needs just the dataset's id, with no path or project id: core::refresh_dataset_source is left to
// find where the dataset came from.
Result<Json> source_refresh(Call& call, const Json& args) {
  auto id = arg_int(args, "datasetId");
  if (!id) return id.take_error();
  return core::refresh_dataset_source(call.service, *id);
}

}  // namespace norvo::commands::handlers
