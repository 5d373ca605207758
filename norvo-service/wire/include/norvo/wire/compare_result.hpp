#pragma once
// The comparison of one project in two schedule versions, A and B. Variances are B minus A.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "norvo/model/activity.hpp"

namespace norvo::wire {

// One difference between the versions, with its impact rating.
struct CompareChange {
  std::string category;
  std::string activity_code;
  std::string activity_name;
  std::string field;
  std::string before;  // the value in A; empty when A has none
  std::string after;   // the value in B; empty when B has none
  std::optional<double> finish_impact_days;
  bool critical_in_b = false;
  std::string impact = "low";  // "low", "medium" or "high"
};

struct CompareSide {
  std::string label;
  int64_t project_id = 0;
  std::string short_name;
  std::optional<LocalDateTime> data_date;
  std::optional<LocalDateTime> finish;
  uint64_t activities = 0;
};

struct CompareSummary {
  uint64_t matched = 0, added = 0, deleted = 0, matched_by_guid = 0;
  uint64_t finish_later = 0, finish_earlier = 0, duration_changed = 0;
  uint64_t entered_critical = 0, left_critical = 0;
  uint64_t relationships_added = 0, relationships_deleted = 0, relationships_modified = 0;
  std::optional<double> project_finish_var_days;
  uint64_t milestones_slipped = 0;
  double a_cost = 0.0, b_cost = 0.0, a_units = 0.0, b_units = 0.0;
  std::map<std::string, uint64_t> changes_by_category;
};

struct CompareRow {
  std::string key;  // the reference activity's GUID, else its Activity ID
  std::string code;
  std::string name;
  std::string wbs;
  std::string state;  // "matched", "added" or "deleted"
  ActivityKind kind = ActivityKind::Task;
  bool milestone = false;
  std::optional<int64_t> a_id, b_id;
  std::optional<LocalDateTime> a_start, a_finish, b_start, b_finish;
  std::optional<double> start_var_days, finish_var_days;
  std::optional<double> a_duration_days, b_duration_days, duration_var_days;
  std::optional<double> a_float_days, b_float_days;
  bool a_critical = false, b_critical = false;
  std::optional<ActivityStatus> a_status, b_status;
  double a_cost = 0.0, b_cost = 0.0, a_units = 0.0, b_units = 0.0;
  uint64_t changes = 0;
};

struct CompareResult {
  CompareSide a;
  CompareSide b;
  CompareSummary summary;
  std::vector<CompareRow> activities;
  std::vector<CompareChange> changes;
  std::optional<LocalDateTime> data_date_b;
};

}  // namespace norvo::wire

// The comparison fills these records under its own names.
namespace norvo::analytics {
using wire::CompareChange;
using wire::CompareResult;
using wire::CompareRow;
using wire::CompareSide;
using wire::CompareSummary;
}  // namespace norvo::analytics
