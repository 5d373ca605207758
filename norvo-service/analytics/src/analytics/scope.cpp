/*
 * Turns a requested scope into the indices in s.activities that it selects. The id sets a scope
 * may need are gathered first, then the kind text is settled to one test, and a single pass over
 * the activities applies the project, status and kind filters before that test. Indices come out
 * in schedule order and mean something only while that activity list keeps its order and size. A
 * second function gives pointers to a project's activities without those filters, and these also
 * die with the list.
 */
#include "norvo/analytics/scope.hpp"

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "norvo/model/schedule_queries.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::analytics {

namespace {

// The node and every node below it among the project's WBS nodes. Walks down from the node through a
// child table, so a deep tree listed child first costs one pass.
std::unordered_set<int64_t> wbs_branch(const Schedule& s, int64_t project_id, int64_t root) {
  std::unordered_multimap<int64_t, int64_t> children;
  for (const WbsNode& n : s.wbs)
    if (n.project_id == project_id && n.parent_id) children.emplace(*n.parent_id, n.id);
  // The root goes in without a lookup, so activities carrying its id match even when the project
  // has no such node.
  std::unordered_set<int64_t> branch{root};
  std::vector<int64_t> pending{root};
  while (!pending.empty()) {
    const int64_t id = pending.back();
    pending.pop_back();
    auto [first, last] = children.equal_range(id);
    // Insert reports whether the id is new, so a parent cycle or a repeated node id is queued once
    // and the walk ends.
    for (auto it = first; it != last; ++it)
      if (branch.insert(it->second).second) pending.push_back(it->second);
  }
  return branch;
}

}  // namespace

std::vector<std::size_t> resolve_scope(const Schedule& s, int64_t project_id, const wire::Scope& scope,
                                       bool include_milestones, bool include_completed) {
  const Project* project = find_project(s, project_id);
  // Without a project or a threshold of its own, only float of zero or less counts as critical.
  const double critical_hrs = project ? project->critical_float_hrs.value_or(0.0) : 0.0;
  std::unordered_set<int64_t> branch, coded, resourced;
  if (scope.wbs_id) branch = wbs_branch(s, project_id, *scope.wbs_id);
  if (scope.code_id)
    for (const ActivityCodeAssignment& a : s.code_assignments)
      if (a.code_id == *scope.code_id) coded.insert(a.activity_id);
  // scope.resource_id is set here, so an assignment without a resource never equals it.
  if (scope.resource_id)
    for (const ResourceAssignment& a : s.assignments)
      if (a.resource_id == scope.resource_id) resourced.insert(a.activity_id);
  std::unordered_set<std::string_view> texts;
  // Only the requested texts are trimmed; an activity's code is compared as it stands.
  for (const std::string& t : scope.activities) texts.insert(trim_white_space(t));

  enum class Test { None, All, Critical, Wbs, Code, Resource, Calendar, Activities };
  // An unknown kind, or one whose id is absent, stays None and selects nothing: "wbs" without
  // wbs_id gives an empty list, not the whole project.
  Test test = Test::None;
  const std::string& k = scope.kind;
  if (k == "all")
    test = Test::All;
  else if (k == "critical")
    test = Test::Critical;
  else if (k == "wbs" && scope.wbs_id)
    test = Test::Wbs;
  else if (k == "code" && scope.code_id)
    test = Test::Code;
  else if (k == "resource" && scope.resource_id)
    test = Test::Resource;
  else if (k == "calendar" && scope.calendar_id)
    test = Test::Calendar;
  else if (k == "activities")
    test = Test::Activities;

  std::vector<std::size_t> out;
  if (test == Test::None) return out;
  for (std::size_t i = 0; i < s.activities.size(); ++i) {
    const Activity& a = s.activities[i];
    if (a.project_id != project_id) continue;
    if (a.status == ActivityStatus::Completed && !include_completed) continue;
    // These two kinds are dropped under every test, "all" included, and no flag brings them back.
    if (a.kind == ActivityKind::LevelOfEffort || a.kind == ActivityKind::WbsSummary) continue;
    if (is_milestone(a.kind) && !include_milestones) continue;
    bool keep = false;
    switch (test) {
      case Test::All:
        keep = true;
        break;
      case Test::Critical:
        // The threshold is inclusive: at 8 hours, a float of 8 is kept and 8.5 is not. An activity
        // without a total float is not kept.
        keep = a.total_float_hrs && *a.total_float_hrs <= critical_hrs;
        break;
      case Test::Wbs:
        keep = a.wbs_id && branch.contains(*a.wbs_id);
        break;
      case Test::Code:
        keep = coded.contains(a.id);
        break;
      case Test::Resource:
        keep = resourced.contains(a.id);
        break;
      case Test::Calendar:
        keep = a.calendar_id && *a.calendar_id == *scope.calendar_id;
        break;
      case Test::Activities:
        keep = texts.contains(a.code);
        break;
      case Test::None:
        break;
    }
    if (keep) out.push_back(i);
  }
  return out;
}

std::vector<const Activity*> project_activities(const Schedule& s, int64_t project_id) {
  std::vector<const Activity*> out;
  for (const Activity& a : s.activities)
    if (a.project_id == project_id) out.push_back(&a);
  return out;
}

}  // namespace norvo::analytics
