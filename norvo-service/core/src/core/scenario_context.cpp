// scenario_context: what the scenario editor needs to build and check edits for one project.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "norvo/analytics/hours_per_day.hpp"
#include "norvo/core/args.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/core/scenario_handlers.hpp"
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

}  // namespace

Result<Json> scenario_editor_context(Service& service, int64_t dataset_id, int64_t project_id) {
  auto prepared = prepare_run_schedule(service, dataset_id, project_id);
  if (!prepared) return prepared.take_error();
  const Schedule& stored = (*prepared)->stored_schedule;
  const Schedule& s = (*prepared)->engine_schedule;
  const auto hours = analytics::calendar_hours_per_day(s);
  const Project* project = nullptr;
  for (const Project& p : s.projects)
    if (p.id == project_id) {
      project = &p;
      break;
    }
  double project_h = 8.0;
  if (project && project->default_calendar_id)
    if (auto it = hours.find(*project->default_calendar_id); it != hours.end()) project_h = it->second;
  const double critical_hrs = project && project->critical_float_hrs ? *project->critical_float_hrs : 0.0;
  auto hours_of = [&](const std::optional<int64_t>& cal) {
    if (cal)
      if (auto it = hours.find(*cal); it != hours.end()) return it->second;
    return project_h;
  };

  Json activities = Json::array();
  std::unordered_set<int64_t> in_project;
  std::unordered_map<int64_t, const Activity*> by_id;
  std::unordered_map<int64_t, std::string> codes;
  for (const Activity& a : s.activities) {
    codes.insert_or_assign(a.id, a.code);
    if (a.project_id != project_id) continue;
    in_project.insert(a.id);
    by_id.insert_or_assign(a.id, &a);
    const double h = hours_of(a.calendar_id);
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

  Json relationships = Json::array();
  for (const Relationship& r : s.relationships) {
    if (!in_project.contains(r.predecessor_id) || !in_project.contains(r.successor_id)) continue;
    Json o = Json::object();
    auto code = [&](int64_t id) { auto it = codes.find(id); return it != codes.end() ? Json(it->second) : Json(); };
    o["pred"] = code(r.predecessor_id);
    o["succ"] = code(r.successor_id);
    wire::json_field_string(o, "kind", spelling(r.kind));
    auto succ = by_id.find(r.successor_id);
    const double h = succ != by_id.end() ? hours_of(succ->second->calendar_id) : project_h;
    wire::json_field_opt_f64(o, "lagDays", finite(r.lag_hrs / h));
    relationships.push_back(std::move(o));
  }

  std::unordered_map<int64_t, uint64_t> code_counts;
  for (const ActivityCodeAssignment& c : s.code_assignments)
    if (in_project.contains(c.activity_id)) ++code_counts[c.code_id];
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

  Json o = Json::object();
  wire::json_field_string(o, "projectKey", make_project_key(stored.projects, project_id));
  wire::json_field_opt_datetime(o, "dataDate", project ? project->data_date : std::nullopt);
  wire::json_field_opt_datetime(o, "baseFinish", (*prepared)->base_result.project_finish);
  std::optional<LocalDateTime> p6_finish;
  for (const Project& p : stored.projects)
    if (p.id == project_id) {
      p6_finish = p.scheduled_end;
      break;
    }
  wire::json_field_opt_datetime(o, "p6Finish", p6_finish);

  Json calendars = Json::array();
  for (const Calendar& c : s.calendars) {
    Json cal = Json::object();
    wire::json_field_i64(cal, "id", c.id);
    wire::json_field_string(cal, "name", c.name);
    auto h = hours.find(c.id);
    wire::json_field_opt_f64(cal, "hoursPerDay", h != hours.end() ? std::optional<double>(h->second) : std::nullopt);
    wire::json_field_opt_f64(cal, "hoursPerWeek", c.hours_per_week);
    wire::json_field_string(cal, "kind", c.kind);
    uint64_t on = 0;
    for (const Activity& a : s.activities)
      if (a.project_id == project_id && a.calendar_id == c.id) ++on;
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
  o["calendars"] = std::move(calendars);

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
  o["wbs"] = std::move(wbs);
  o["codeTypes"] = std::move(code_types);

  std::unordered_map<int64_t, uint64_t> resource_counts;
  for (const ResourceAssignment& a : s.assignments)
    if (a.resource_id && in_project.contains(a.activity_id)) ++resource_counts[*a.resource_id];
  std::vector<Json> resources;
  for (const Resource& r : s.resources) {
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
  o["resources"] = wire::json_array_from_values(resources);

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
  wire::json_field_opt_string(costs, "currency", stored.source.currency);
  o["costs"] = std::move(costs);
  o["activities"] = std::move(activities);
  o["relationships"] = std::move(relationships);
  return o;
}

}  // namespace norvo::core
