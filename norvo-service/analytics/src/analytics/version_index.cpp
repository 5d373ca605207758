#include "norvo/analytics/version_index.hpp"

#include <algorithm>
#include <unordered_set>

#include "norvo/analytics/hours_per_day.hpp"

namespace norvo::analytics {

namespace {

const std::string kEmpty;

template <class Map>
auto find_or_null(const Map& map, int64_t key) -> const typename Map::mapped_type* {
  const auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

double VersionIndex::hours_per_day_of(int64_t activity_id) const {
  const double* v = find_or_null(hours_per_day, activity_id);
  return v ? *v : 8.0;
}
double VersionIndex::cost_of(int64_t activity_id) const {
  const double* v = find_or_null(cost, activity_id);
  return v ? *v : 0.0;
}
double VersionIndex::units_of(int64_t activity_id) const {
  const double* v = find_or_null(units, activity_id);
  return v ? *v : 0.0;
}
const std::map<std::string, double>* VersionIndex::resource_units_of(int64_t activity_id) const {
  return find_or_null(resource_units, activity_id);
}
const std::map<std::string, std::string>* VersionIndex::code_values_of(int64_t activity_id) const {
  return find_or_null(code_values, activity_id);
}
const std::string& VersionIndex::wbs_path_of(const std::optional<int64_t>& wbs_id) const {
  if (!wbs_id) return kEmpty;
  const std::string* path = find_or_null(wbs_paths, *wbs_id);
  return path ? *path : kEmpty;
}

VersionIndex index_version(const Schedule& schedule, int64_t project_id) {
  VersionIndex index;
  const Project* project = nullptr;
  for (const Project& p : schedule.projects) {
    if (p.id == project_id) {
      project = &p;
      break;
    }
  }

  const HoursPerDayTable calendar_hours = calendar_hours_per_day(schedule);
  double project_hours = 8.0;
  if (project && project->default_calendar_id) {
    if (auto it = calendar_hours.find(*project->default_calendar_id); it != calendar_hours.end()) project_hours = it->second;
  }

  index.hours_per_day.reserve(schedule.activities.size());
  index.calendar_names.reserve(schedule.calendars.size());
  index.wbs_paths.reserve(schedule.wbs.size());
  for (const Activity& a : schedule.activities) {
    if (a.project_id != project_id) continue;
    index.activities.push_back(&a);
    double hours = project_hours;
    if (a.calendar_id) {
      if (auto it = calendar_hours.find(*a.calendar_id); it != calendar_hours.end()) hours = it->second;
    }
    index.hours_per_day[a.id] = hours;
  }

  // WBS paths, walking up through the project's own nodes only.
  std::unordered_map<int64_t, const WbsNode*> nodes;
  for (const WbsNode& w : schedule.wbs) {
    if (w.project_id == project_id) nodes[w.id] = &w;
  }
  std::vector<const std::string*> codes;
  for (const WbsNode& w : schedule.wbs) {
    if (w.project_id != project_id) continue;
    codes.clear();
    const WbsNode* node = &w;
    while (true) {
      auto it = nodes.find(node->id);
      if (it == nodes.end()) break;
      node = it->second;
      if (node->is_project_node) break;
      codes.push_back(&node->code);
      if (codes.size() >= kMaxWbsPathCodes || !node->parent_id) break;
      auto parent = nodes.find(*node->parent_id);
      if (parent == nodes.end()) break;
      node = parent->second;
    }
    std::string path;
    for (auto c = codes.rbegin(); c != codes.rend(); ++c) {
      if (c != codes.rbegin()) path.push_back('.');
      path += **c;
    }
    index.wbs_paths[w.id] = std::move(path);
  }

  for (const Calendar& c : schedule.calendars) index.calendar_names[c.id] = c.name;

  std::unordered_map<int64_t, const Resource*> resources;
  for (const Resource& r : schedule.resources) resources[r.id] = &r;
  for (const ResourceAssignment& as : schedule.assignments) {
    if (!index.holds(as.activity_id)) continue;
    index.cost[as.activity_id] += as.budgeted_cost;
    index.units[as.activity_id] += as.budgeted_units;
    std::string label = "(role)";
    if (as.resource_id) {
      if (auto it = resources.find(*as.resource_id); it != resources.end()) label = it->second->short_name;
    }
    index.resource_units[as.activity_id][label] += as.budgeted_units;
  }
  for (const Expense& e : schedule.expenses) {
    if (index.holds(e.activity_id)) index.cost[e.activity_id] += e.budgeted_cost;
  }

  std::unordered_map<int64_t, const ActivityCodeType*> types;
  for (const ActivityCodeType& t : schedule.code_types) types[t.id] = &t;
  std::unordered_map<int64_t, const ActivityCode*> values;
  for (const ActivityCode& c : schedule.codes) values[c.id] = &c;
  for (const ActivityCodeAssignment& ca : schedule.code_assignments) {
    if (!index.holds(ca.activity_id)) continue;
    auto type = types.find(ca.type_id);
    auto value = values.find(ca.code_id);
    index.code_values[ca.activity_id][type == types.end() ? std::string() : type->second->name] =
        value == values.end() ? std::string() : value->second->value;
  }

  if (project && project->critical_float_hrs) index.critical_float_hrs = *project->critical_float_hrs;
  return index;
}

}  // namespace norvo::analytics
