/*
 * Measures how completed work in one project went against plan, for the whole project and then by
 * resource, activity code and top-level WBS branch. One function picks the candidate scopes, a
 * helper measures each and keeps only those with a reading, and the rows are then written to the
 * reply in that order.
 */
#include "norvo/planning/productivity_insights.hpp"

#include <set>
#include <unordered_set>

#include "norvo/planning/productivity_run.hpp"
#include "norvo/wire/productivity_result.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"
#include "norvo/wire/scope.hpp"

namespace norvo::planning {
namespace {

struct InsightRow {
  std::string group;
  std::string label;
  wire::Scope scope;
  wire::ObservedProductivity observed;
};

}  // namespace
}  // namespace norvo::planning

namespace norvo::records {

// The specialisation must be declared before the reply writer is first used with this row type,
// which is why the planning namespace is closed and reopened around it. The strings are the field
// names in the reply.
template <>
struct Record<planning::InsightRow> {
  using T = planning::InsightRow;
  static constexpr std::string_view name = "InsightRow";
  static constexpr auto fields =
      std::make_tuple(wire::required("group", &T::group), wire::required("label", &T::label),
                      wire::required<wire::ReplyBy<&wire::scope_to_json>>("scope", &T::scope),
                      wire::required<wire::ReplyBy<&wire::observed_productivity_to_json>>("observed", &T::observed));
};

}  // namespace norvo::records

namespace norvo::planning {

namespace {

void add_insight_group(const Schedule& schedule, int64_t project_id, std::vector<InsightRow>& out, const char* group,
                       std::string label, wire::Scope scope) {
  // The factor is only a carrier for the scope, the one part of it that observed_productivity
  // reads. The scope is moved in, measured, then moved on into the row.
  wire::ProductivityFactor factor;
  factor.scope = std::move(scope);
  const auto observed = observed_productivity(schedule, project_id, factor);
  // Too little measurable work gives no reading, and then the group gets no row at all.
  if (!observed) return;
  out.push_back(InsightRow{group, std::move(label), std::move(factor.scope), *observed});
}

std::vector<InsightRow> insight_rows(const Schedule& schedule, int64_t project_id) {
  std::vector<InsightRow> out;
  // Assignments are matched to the project through these activity ids, so they must be gathered
  // first.
  std::unordered_set<int64_t> activities;
  for (const Activity& a : schedule.activities)
    if (a.project_id == project_id) activities.insert(a.id);
  add_insight_group(schedule, project_id, out, "Project", "All completed work", wire::Scope{"all", {}, {}, {}, {}, {}});

  // The set collapses repeat assignments to one entry per resource. Rows still follow the
  // schedule's own resource order, because the loop below walks that list and uses the set only as
  // a filter.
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
  // Codes work the same way: only those assigned to an activity of this project are measured, in
  // schedule order.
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

  // Only direct children of the project node get rows; deeper nodes are not listed separately.
  // With no project node there are no WBS rows.
  const WbsNode* root = nullptr;
  for (const WbsNode& n : schedule.wbs)
    if (n.project_id == project_id && n.is_project_node) {
      root = &n;
      break;
    }
  if (root)
    for (const WbsNode& n : schedule.wbs)
      if (n.project_id == project_id && n.parent_id == root->id)
        add_insight_group(schedule, project_id, out, "WBS", n.code + " " + n.name,
                          wire::Scope{"wbs", n.id, {}, {}, {}, {}});
  return out;
}

}  // namespace

void write_productivity_insights(wire::ReplyOut& out, const Schedule& schedule, int64_t project_id) {
  wire::write_reply(out, insight_rows(schedule, project_id));
}

}  // namespace norvo::planning
