#pragma once
// Lookup tables over one project of one schedule version, built once per comparison so that both
// versions are measured by the same rules.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "norvo/model/schedule.hpp"

namespace norvo::analytics {

struct VersionIndex {
  std::vector<const Activity*> activities;              // the project's activities, in schedule order
  std::unordered_map<int64_t, double> hours_per_day;    // activity id -> hours per working day
  std::unordered_map<int64_t, std::string> wbs_paths;   // WBS node id -> "1.2.3" (no project node)
  std::unordered_map<int64_t, std::string> calendar_names;  // every calendar of the schedule
  std::unordered_map<int64_t, double> cost;             // activity id -> budgeted cost (assignments, expenses)
  std::unordered_map<int64_t, double> units;            // activity id -> budgeted units (assignments)
  std::unordered_map<int64_t, std::map<std::string, double>> resource_units;  // by resource label
  std::unordered_map<int64_t, std::map<std::string, std::string>> code_values;  // code type name -> value
  double critical_float_hrs = 0.0;

  // Readers with the fallbacks of a missing entry.
  double hours_per_day_of(int64_t activity_id) const;
  double cost_of(int64_t activity_id) const;
  double units_of(int64_t activity_id) const;
  const std::map<std::string, double>* resource_units_of(int64_t activity_id) const;
  const std::map<std::string, std::string>* code_values_of(int64_t activity_id) const;
  // The path of a WBS node; empty for none or a node without path.
  const std::string& wbs_path_of(const std::optional<int64_t>& wbs_id) const;
  bool holds(int64_t activity_id) const { return hours_per_day.contains(activity_id); }
};

// WBS paths walk up at most this many codes, which also ends a cycle of parents.
inline constexpr std::size_t kMaxWbsPathCodes = 61;

// Never fails; a project id that names no project gives 8.0 hours per day and no critical float.
VersionIndex index_version(const Schedule& schedule, int64_t project_id);

}  // namespace norvo::analytics
