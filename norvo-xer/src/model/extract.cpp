/*
 * Copies out of a schedule what belongs to one project. The steps build on each other: the kept
 * activities give the id set that selects relationships, assignments, codes and expenses, and the
 * kept assignments then give the set that selects resources and rates. Calendars, code types,
 * codes, UDF types and `tables` are copied whole, even when no project has the id `p`.
 */
#include "norvo/model/extract.hpp"

#include <unordered_set>

namespace norvo {

namespace {

template <class T, class Keep>
std::vector<T> filtered(const std::vector<T>& list, Keep keep) {
  std::vector<T> out;
  for (const T& item : list)
    if (keep(item)) out.push_back(item);
  return out;
}

}  // namespace

Schedule extract_project_schedule(const Schedule& s, int64_t p) {
  Schedule out;
  out.source = s.source;
  out.projects = filtered(s.projects, [&](const Project& x) { return x.id == p; });
  out.schedule_options = filtered(s.schedule_options, [&](const ScheduleOptions& x) { return x.project_id == p; });
  out.calendars = s.calendars;
  out.wbs = filtered(s.wbs, [&](const WbsNode& x) { return x.project_id == p; });
  out.activities = filtered(s.activities, [&](const Activity& x) { return x.project_id == p; });
  std::unordered_set<int64_t> acts;
  for (const Activity& a : out.activities) acts.insert(a.id);
  // One end inside the project is enough, so a kept relationship may name an activity that is
  // absent from `out.activities`.
  out.relationships = filtered(s.relationships, [&](const Relationship& r) {
    return acts.contains(r.successor_id) || acts.contains(r.predecessor_id);
  });
  out.assignments = filtered(s.assignments, [&](const ResourceAssignment& x) { return acts.contains(x.activity_id); });
  // Must follow the assignments, since a resource is kept only if one of them names it.
  std::unordered_set<int64_t> used;
  for (const ResourceAssignment& a : out.assignments)
    if (a.resource_id) used.insert(*a.resource_id);
  out.resources = filtered(s.resources, [&](const Resource& r) { return used.contains(r.id); });
  out.resource_rates = filtered(s.resource_rates, [&](const ResourceRate& r) { return used.contains(r.resource_id); });
  out.code_types = s.code_types;
  out.codes = s.codes;
  out.code_assignments =
      filtered(s.code_assignments, [&](const ActivityCodeAssignment& x) { return acts.contains(x.activity_id); });
  out.udf_types = s.udf_types;
  // Values are matched by activity id or by their own project id, which may be absent.
  out.udf_values = filtered(s.udf_values, [&](const UdfValue& v) {
    return acts.contains(v.foreign_id) || (v.project_id && *v.project_id == p);
  });
  out.expenses = filtered(s.expenses, [&](const Expense& e) { return acts.contains(e.activity_id); });
  out.tables = s.tables;
  return out;
}

}  // namespace norvo
