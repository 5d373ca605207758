// scenario_context: what the scenario editor needs to build and check edits for one project.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "norvo/analytics/hours_per_day.hpp"
#include "norvo/core/args.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/core/project_key_aliases.hpp"
#include "norvo/core/scenario_handlers.hpp"
#include "norvo/model/schedule_queries.hpp"
#include "norvo/planning/activity_costs.hpp"
#include "norvo/wire/model_json.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::core {

namespace {

using wire::Json;

std::optional<double> finite(double x) { return std::isfinite(x) ? std::optional<double>(x) : std::nullopt; }

std::optional<LocalDateTime> shown_start(const Activity& a) {
  return a.actual_start ? a.actual_start : a.early_start ? a.early_start : a.planned_start;
}
std::optional<LocalDateTime> shown_finish(const Activity& a) {
  return a.actual_finish ? a.actual_finish : a.early_finish ? a.early_finish : a.planned_finish;
}

// Resources by code: bytes compared, a prefix first; a missing or non-text code counts as empty.
bool json_code_order(const Json& a, const Json& b) {
  auto code = [](const Json& v) -> std::string {
    auto it = v.find("code");
    return it != v.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  return code(a) < code(b);
}

// The project's activities as the editor sees them, with the lookups the other lists share.
struct EditorProject {
  const Schedule& schedule;
  int64_t project_id;
  const analytics::HoursPerDayTable& hours;
  double project_hours = 8.0;  // the project calendar's hours per day
  std::unordered_set<int64_t> in_project{};
  std::unordered_map<int64_t, const Activity*> by_id{};
  std::unordered_map<int64_t, std::string> codes{};  // of every activity, for relationship ends

  double hours_of(const std::optional<int64_t>& calendar_id) const {
    if (calendar_id)
      if (auto it = hours.find(*calendar_id); it != hours.end()) return it->second;
    return project_hours;
  }
};

Json activities_json(EditorProject& ep, double critical_hrs) {
  Json activities = Json::array();
  for (const Activity& a : ep.schedule.activities) {
    ep.codes.insert_or_assign(a.id, a.code);
    if (a.project_id != ep.project_id) continue;
    ep.in_project.insert(a.id);
    ep.by_id.insert_or_assign(a.id, &a);
    const double h = ep.hours_of(a.calendar_id);
    Json o = Json::object();
    wire::json_field_i64(o, "id", a.id);
    wire::json_field_string(o, "code", a.code);
    wire::json_field_string(o, "name", a.name);
    wire::json_field_opt_i64(o, "wbsId", a.wbs_id);
    wire::json_field_string(o, "kind", wire::activity_kind_name(a.kind));
    wire::json_field_string(o, "status", wire::activity_status_name(a.status));
    wire::json_field_opt_f64(o, "originalDays", finite(a.original_duration_hrs / h));
    wire::json_field_opt_f64(o, "remainingDays", finite(a.remaining_duration_hrs / h));
    wire::json_field_opt_i64(o, "calendarId", a.calendar_id);
    wire::json_field_opt_datetime(o, "start", shown_start(a));
    wire::json_field_opt_datetime(o, "finish", shown_finish(a));
    wire::json_field_opt_f64(o, "totalFloatDays",
                             a.total_float_hrs ? finite(*a.total_float_hrs / h) : std::optional<double>());
    wire::json_field_bool(o, "critical", a.status != ActivityStatus::Completed && a.total_float_hrs &&
                                             *a.total_float_hrs <= critical_hrs);
    wire::json_field_opt_string(o, "constraint", a.primary_constraint
                                                     ? std::optional<std::string>(std::string(spelling(a.primary_constraint->kind)))
                                                     : std::nullopt);
    wire::json_field_opt_datetime(o, "constraintDate",
                                  a.primary_constraint ? a.primary_constraint->date : std::nullopt);
    activities.push_back(std::move(o));
  }
  return activities;
}

// Relationships with both ends in the project; the lag in the successor calendar's days.
Json relationships_json(const EditorProject& ep) {
  Json relationships = Json::array();
  for (const Relationship& r : ep.schedule.relationships) {
    if (!ep.in_project.contains(r.predecessor_id) || !ep.in_project.contains(r.successor_id)) continue;
    Json o = Json::object();
    auto code = [&](int64_t id) { auto it = ep.codes.find(id); return it != ep.codes.end() ? Json(it->second) : Json(); };
    o["pred"] = code(r.predecessor_id);
    o["succ"] = code(r.successor_id);
    wire::json_field_string(o, "kind", spelling(r.kind));
    auto succ = ep.by_id.find(r.successor_id);
    const double h = succ != ep.by_id.end() ? ep.hours_of(succ->second->calendar_id) : ep.project_hours;
    wire::json_field_opt_f64(o, "lagDays", finite(r.lag_hrs / h));
    relationships.push_back(std::move(o));
  }
  return relationships;
}

// Code types with the values the project's activities carry, and how many carry each.
Json code_types_json(const EditorProject& ep) {
  const Schedule& s = ep.schedule;
  std::unordered_map<int64_t, uint64_t> code_counts;
  for (const ActivityCodeAssignment& c : s.code_assignments)
    if (ep.in_project.contains(c.activity_id)) ++code_counts[c.code_id];
  Json code_types = Json::array();
  for (const ActivityCodeType& t : s.code_types) {
    Json values = Json::array();
    for (const ActivityCode& c : s.codes) {
      if (c.type_id != t.id) continue;
      auto it = code_counts.find(c.id);
      if (it == code_counts.end()) continue;
      Json v = Json::object();
      wire::json_field_i64(v, "id", c.id);
      wire::json_field_string(v, "value", c.value);
      wire::json_field_string(v, "description", c.description);
      wire::json_field_u64(v, "count", it->second);
      values.push_back(std::move(v));
    }
    if (values.empty()) continue;
    Json o = Json::object();
    wire::json_field_i64(o, "id", t.id);
    wire::json_field_string(o, "name", t.name);
    o["values"] = std::move(values);
    code_types.push_back(std::move(o));
  }
  return code_types;
}

// Every calendar with its week, the project's activities on it and its exceptions from the data date.
Json calendars_json(const EditorProject& ep, const Project* project) {
  Json calendars = Json::array();
  for (const Calendar& c : ep.schedule.calendars) {
    Json cal = Json::object();
    wire::json_field_i64(cal, "id", c.id);
    wire::json_field_string(cal, "name", c.name);
    auto h = ep.hours.find(c.id);
    wire::json_field_opt_f64(cal, "hoursPerDay", h != ep.hours.end() ? std::optional<double>(h->second) : std::nullopt);
    wire::json_field_opt_f64(cal, "hoursPerWeek", c.hours_per_week);
    wire::json_field_string(cal, "kind", c.kind);
    uint64_t on = 0;
    for (const Activity& a : ep.schedule.activities)
      if (a.project_id == ep.project_id && a.calendar_id == c.id) ++on;
    wire::json_field_u64(cal, "activities", on);
    cal["week"] = wire::week_to_json(c.week);
    wire::json_field_u64(cal, "exceptionCount", c.exceptions.size());
    Json upcoming = Json::array();
    for (const auto& [date, periods] : c.exceptions) {
      if (project && project->data_date && date < project->data_date->date()) continue;
      if (upcoming.size() >= 400) break;
      Json e = Json::object();
      wire::json_field_date(e, "date", date);
      e["periods"] = wire::work_periods_to_json(periods);
      upcoming.push_back(std::move(e));
    }
    cal["upcomingExceptions"] = std::move(upcoming);
    calendars.push_back(std::move(cal));
  }
  return calendars;
}

Json wbs_json(const Schedule& s, int64_t project_id) {
  Json wbs = Json::array();
  for (const WbsNode& n : s.wbs) {
    if (n.project_id != project_id) continue;
    Json w = Json::object();
    wire::json_field_i64(w, "id", n.id);
    wire::json_field_opt_i64(w, "parentId", n.parent_id);
    wire::json_field_string(w, "code", n.code);
    wire::json_field_string(w, "name", n.name);
    wire::json_field_i64(w, "seq", n.seq);
    wire::json_field_bool(w, "isProjectNode", n.is_project_node);
    wbs.push_back(std::move(w));
  }
  return wbs;
}

// Resources assigned in the project, by code, with how many of its assignments name each.
Json resources_json(const EditorProject& ep) {
  std::unordered_map<int64_t, uint64_t> resource_counts;
  for (const ResourceAssignment& a : ep.schedule.assignments)
    if (a.resource_id && ep.in_project.contains(a.activity_id)) ++resource_counts[*a.resource_id];
  std::vector<Json> resources;
  for (const Resource& r : ep.schedule.resources) {
    auto it = resource_counts.find(r.id);
    if (it == resource_counts.end()) continue;
    Json j = Json::object();
    wire::json_field_i64(j, "id", r.id);
    wire::json_field_string(j, "code", r.short_name);
    wire::json_field_string(j, "name", r.name);
    wire::json_field_string(j, "kind", r.kind);
    wire::json_field_u64(j, "activities", it->second);
    resources.push_back(std::move(j));
  }
  std::stable_sort(resources.begin(), resources.end(), json_code_order);
  return wire::json_array_from_values(resources);
}

Json costs_json(const Schedule& s, int64_t project_id, const std::optional<std::string>& currency) {
  double budget = 0, remaining = 0, labour = 0;
  for (const auto& [id, c] : planning::activity_cost_map(s, project_id)) {
    budget += c.budgeted_cost;
    remaining += c.remaining_cost;
    labour += c.labour_remaining_cost;
  }
  Json costs = Json::object();
  wire::json_field_f64(costs, "budget", budget);
  wire::json_field_f64(costs, "remaining", remaining);
  wire::json_field_f64(costs, "labourRemaining", labour);
  wire::json_field_opt_string(costs, "currency", currency);
  return costs;
}

}  // namespace

Result<Json> scenario_editor_context(Service& service, int64_t dataset_id, int64_t project_id) {
  auto prepared = prepare_run_schedule(service, dataset_id, project_id);
  if (!prepared) return prepared.take_error();
  const Schedule& stored = (*prepared)->stored_schedule;
  const Schedule& s = (*prepared)->engine_schedule;
  const auto hours = analytics::calendar_hours_per_day(s);
  const Project* project = find_project(s, project_id);
  EditorProject ep{.schedule = s, .project_id = project_id, .hours = hours};
  if (project && project->default_calendar_id)
    if (auto it = hours.find(*project->default_calendar_id); it != hours.end()) ep.project_hours = it->second;
  const double critical_hrs = project && project->critical_float_hrs ? *project->critical_float_hrs : 0.0;

  Json activities = activities_json(ep, critical_hrs);
  Json relationships = relationships_json(ep);
  Json code_types = code_types_json(ep);

  Json o = Json::object();
  auto key = resolve_project_key(service, make_project_key(stored, project_id));
  if (!key) return key.take_error();
  wire::json_field_string(o, "projectKey", *key);
  wire::json_field_opt_datetime(o, "dataDate", project ? project->data_date : std::nullopt);
  wire::json_field_opt_datetime(o, "baseFinish", (*prepared)->base_result.project_finish);
  const Project* stored_project = find_project(stored, project_id);
  wire::json_field_opt_datetime(o, "p6Finish", stored_project ? stored_project->scheduled_end : std::nullopt);
  o["calendars"] = calendars_json(ep, project);
  o["wbs"] = wbs_json(s, project_id);
  o["codeTypes"] = std::move(code_types);
  o["resources"] = resources_json(ep);
  o["costs"] = costs_json(s, project_id, stored.source.currency);
  o["activities"] = std::move(activities);
  o["relationships"] = std::move(relationships);
  return o;
}

}  // namespace norvo::core
