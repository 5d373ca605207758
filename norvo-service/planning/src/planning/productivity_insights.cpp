#include "norvo/planning/productivity_insights.hpp"

#include <set>
#include <unordered_set>

#include "norvo/planning/productivity_run.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::planning {

namespace {

void add_insight_group(const Schedule& schedule, int64_t project_id, wire::Json& out, const char* group,
                       std::string label, wire::Scope scope) {
  wire::ProductivityFactor factor;
  factor.scope = std::move(scope);
  const auto observed = observed_productivity(schedule, project_id, factor);
  if (!observed) return;
  wire::Json row = wire::Json::object();
  wire::json_field_string(row, "group", group);
  wire::json_field_string(row, "label", label);
  wire::json_field_value(row, "scope", wire::scope_to_json(factor.scope));
  wire::json_field_value(row, "observed", wire::observed_productivity_to_json(*observed));
  out.push_back(std::move(row));
}

}  // namespace

wire::Json productivity_insights_report(const Schedule& schedule, int64_t project_id) {
  wire::Json out = wire::Json::array();
  std::unordered_set<int64_t> activities;
  for (const Activity& a : schedule.activities)
    if (a.project_id == project_id) activities.insert(a.id);
  add_insight_group(schedule, project_id, out, "Project", "All completed work", wire::Scope{"all", {}, {}, {}, {}, {}});

  std::set<int64_t> resources;
  for (const ResourceAssignment& a : schedule.assignments)
    if (a.resource_id && activities.count(a.activity_id)) resources.insert(*a.resource_id);
  for (const Resource& r : schedule.resources)
    if (resources.count(r.id))
      add_insight_group(schedule, project_id, out, "Resource", r.short_name + " " + r.name,
                        wire::Scope{"resource", {}, {}, {}, r.id, {}});

  std::set<int64_t> codes;
  for (const ActivityCodeAssignment& a : schedule.code_assignments)
    if (activities.count(a.activity_id)) codes.insert(a.code_id);
  for (const ActivityCode& c : schedule.codes) {
    if (!codes.count(c.id)) continue;
    std::string type_name;
    for (const ActivityCodeType& t : schedule.code_types)
      if (t.id == c.type_id) {
        type_name = t.name;
        break;
      }
    add_insight_group(schedule, project_id, out, "Activity code", type_name + ": " + c.value + " " + c.description,
                      wire::Scope{"code", {}, c.id, {}, {}, {}});
  }

  const WbsNode* root = nullptr;
  for (const WbsNode& n : schedule.wbs)
    if (n.project_id == project_id && n.is_project_node) {
      root = &n;
      break;
    }
  if (root)
    for (const WbsNode& n : schedule.wbs)
      if (n.project_id == project_id && n.parent_id == root->id)
        add_insight_group(schedule, project_id, out, "WBS", n.code + " " + n.name, wire::Scope{"wbs", n.id, {}, {}, {}, {}});
  return out;
}

}  // namespace norvo::planning
