#pragma once
// Lookup tables over one project of one schedule version, built once per comparison so that both
// versions are measured by the same rules. Everything is kept in flat lists by the activity's position
// in `activities`; an id is turned into a position once, through `positions`.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/cpm/network.hpp"
#include "norvo/model/schedule.hpp"

namespace norvo::analytics {

using cpm::kNoPosition;

// One resource label's budgeted units on an activity.
struct LabelUnits {
  std::string_view label;  // the resource's short name, or "(role)"
  double units = 0.0;
};

// One activity code of an activity: the code type's name and the value.
struct CodeValue {
  std::string_view type;
  std::string_view value;
};

struct VersionIndex {
  std::vector<const Activity*> activities;  // the project's activities, in schedule order
  std::vector<int64_t> ids;                 // by position: the activity's id
  // Activity id -> position in `activities`; of two activities with one id, the later. What is kept per
  // id (amounts, resource units, codes) sits at that position, so both activities read the same.
  cpm::PositionIndex positions;
  std::vector<uint32_t> slots;        // by position: the position that holds what is kept for its id
  std::vector<double> hours_per_day;  // by position: hours per working day of the activity's calendar
  std::vector<double> cost;           // by position: budgeted cost (assignments, then expenses)
  std::vector<double> units;          // by position: budgeted units (assignments)
  // By position p: resource_units[resource_begin[p] .. resource_begin[p + 1]), one entry per label in
  // label order; likewise code_values[code_begin[p] .. code_begin[p + 1]), one per code type name.
  std::vector<uint32_t> resource_begin;
  std::vector<LabelUnits> resource_units;
  std::vector<uint32_t> code_begin;
  std::vector<CodeValue> code_values;
  cpm::PositionIndex wbs_positions;       // the project's WBS node ids; of equal ids the later
  std::vector<std::string> wbs_paths;     // by WBS position: "1.2.3" (no project node)
  cpm::PositionIndex calendar_positions;  // every calendar of the schedule; of equal ids the later
  std::vector<std::string_view> calendar_names;
  double critical_float_hrs = 0.0;

  // The position that holds what is kept for an activity id; none outside the project.
  std::optional<uint32_t> slot(int64_t activity_id) const { return positions.find(activity_id); }
  bool holds(int64_t activity_id) const { return slot(activity_id).has_value(); }

  // An activity's resource units and codes by the position that holds them (a `slot` or `slots` entry).
  std::span<const LabelUnits> resource_units_at(uint32_t slot) const;
  std::span<const CodeValue> code_values_at(uint32_t slot) const;
  // The path of a WBS node; empty for none or a node without path.
  const std::string& wbs_path_of(const std::optional<int64_t>& wbs_id) const;
  // The name of a calendar; empty for none or an unknown one.
  std::string_view calendar_name_of(const std::optional<int64_t>& calendar_id) const;
};

// WBS paths walk up at most this many codes, which also ends a cycle of parents.
inline constexpr std::size_t kMaxWbsPathCodes = 61;

// Never fails; a project id that names no project gives 8.0 hours per day and no critical float.
VersionIndex index_version(const Schedule& schedule, int64_t project_id);

}  // namespace norvo::analytics
