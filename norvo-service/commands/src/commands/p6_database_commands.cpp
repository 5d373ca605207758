// p6_db_projects, p6_db_load, p6_live_source, p6_live_tree, p6_live_open and source_refresh: the
// P6 Professional standalone database and the live datasets opened from it.
#include <algorithm>
#include <chrono>

#include "handlers.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/connectors/p6db.hpp"
#include "norvo/core/args.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/live_datasets.hpp"
#include "norvo/core/p6_database.hpp"
#include "norvo/core/service.hpp"
#include "norvo/text/number.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::commands::handlers {

namespace {

Json tree_node_to_json(const connectors::P6DbTreeNode& n) {
  Json o = Json::object();
  wire::json_field_value(o, "wbsId", n.wbs_id);
  wire::json_field_value(o, "parentWbsId", wire::json_opt_i64(n.parent_wbs_id));
  wire::json_field_string(o, "kind", n.kind);
  wire::json_field_value(o, "projectId", n.project_id);
  wire::json_field_opt_string(o, "code", n.code);
  wire::json_field_opt_string(o, "name", n.name);
  wire::json_field_value(o, "seq", n.seq);
  wire::json_field_value(o, "activities", n.activities);
  wire::json_field_opt_string(o, "dataDate", n.data_date);
  wire::json_field_opt_string(o, "start", n.start);
  wire::json_field_opt_string(o, "finish", n.finish);
  wire::json_field_opt_string(o, "status", n.status);
  wire::json_field_value(o, "strategicPriority", wire::json_opt_i64(n.strategic_priority));
  return o;
}

}  // namespace

Result<Json> p6_db_projects(Call&, const Json& args) {
  auto path = arg_str(args, "path");
  if (!path) return path.take_error();
  auto projects = connectors::p6db_list_projects(std::string(*path));
  if (!projects) return projects.take_error();
  Json out = Json::array();
  for (const auto& p : *projects) {
    Json o = Json::object();
    wire::json_field_value(o, "id", p.id);
    wire::json_field_string(o, "shortName", p.short_name);
    wire::json_field_opt_string(o, "name", p.name);
    out.push_back(std::move(o));
  }
  return out;
}

Result<Json> p6_db_load(Call& call, const Json& args) {
  auto path = opt_str(args, "path");
  if (!path) return Error("missing argument 'path'");
  std::vector<int64_t> ids;
  if (args.contains("projectIds") && args["projectIds"].is_array()) ids = core::json_int_list(args["projectIds"]);
  auto schedule = connectors::p6db_load_projects(*path, ids);
  if (!schedule) return schedule.take_error();
  // Every project asked for must be there; a read that found none of them would store an empty dataset.
  for (const int64_t wanted : ids) {
    const bool found = std::any_of(schedule->projects.begin(), schedule->projects.end(),
                                   [&](const Project& p) { return p.id == wanted; });
    if (!found) return Error("project " + int_text(wanted) + " was not found in " + *path);
  }
  std::string name = "P6 live read ";
  for (std::size_t i = 0; i < schedule->projects.size(); ++i)
    name += (i ? ", " : "") + schedule->projects[i].short_name;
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
  Json o = Json::object();
  wire::json_field_value(o, "datasetId", id);
  wire::json_field_value(o, "projects", static_cast<int64_t>(schedule->projects.size()));
  wire::json_field_value(o, "activities", static_cast<int64_t>(schedule->activities.size()));
  return o;
}

Result<Json> p6_live_source(Call& call, const Json& args) {
  return core::resolve_p6_database(call.service, opt_str(args, "path"));
}

Result<Json> p6_live_tree(Call& call, const Json& args) {
  auto source = core::resolve_p6_database(call.service, opt_str(args, "path"));
  if (!source) return source.take_error();
  Json out = Json::object();
  const Json& s = *source;
  if (!s["path"].is_string() || !s["exists"].get<bool>()) {
    wire::json_field_value(out, "source", s);
    wire::json_field_value(out, "nodes", Json::array());
    return out;
  }
  const std::string path = s["path"].get<std::string>();
  const auto started = std::chrono::steady_clock::now();
  auto tree = connectors::p6db_project_tree(path);
  if (!tree) return tree.take_error();
  auto loaded = core::mark_loaded_projects(call.service, "p6sqlite|" + path + "|");
  if (!loaded) return loaded.take_error();
  p6::LaunchContext launch;
  {
    auto guard = call.service.launch.lock();
    if (!guard) return guard.take_error();
    launch = **guard;
  }
  Json nodes = Json::array();
  for (const auto& n : *tree) nodes.push_back(tree_node_to_json(n));
  wire::json_field_value(out, "source", s);
  wire::json_field_value(out, "nodes", std::move(nodes));
  wire::json_field_value(out, "loaded", std::move(*loaded));
  wire::json_field_string_list(out, "openInP6", launch.projectIds);
  wire::json_field_opt_string(out, "selectedInP6", launch.selectedProjectId);
  wire::json_field_value(
      out, "elapsedMs",
      wire::json_number(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count()));
  return out;
}

Result<Json> p6_live_open(Call& call, const Json& args) {
  auto source = core::resolve_p6_database(call.service, opt_str(args, "path"));
  if (!source) return source.take_error();
  if (!(*source)["path"].is_string()) return core::p6_database_missing_error(*source);
  const bool refresh = flag(args, "refresh");
  auto project_id = arg_int(args, "projectId");
  if (!project_id) return project_id.take_error();
  return core::open_p6db_project(call.service, (*source)["path"].get<std::string>(), *project_id, refresh);
}

Result<Json> source_refresh(Call& call, const Json& args) {
  auto id = arg_int(args, "datasetId");
  if (!id) return id.take_error();
  return core::refresh_dataset_source(call.service, *id);
}

}  // namespace norvo::commands::handlers
