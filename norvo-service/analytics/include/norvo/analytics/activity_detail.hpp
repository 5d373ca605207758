#pragma once
// Everything known about one activity of a dataset: the record, its calendar, WBS path, links,
// resource assignments, activity codes and user-defined fields.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "norvo/analytics/hours_per_day.hpp"
#include "norvo/model/schedule.hpp"

namespace norvo::analytics {

// The other end of one relationship of the focused activity.
struct DetailLinkRow {
  int64_t activity_id = 0;
  std::string code;  // "(external {id})" when no activity has the id
  std::string name;
  RelationshipKind kind = RelationshipKind::FS;
  double lag_days = 0.0;  // by the focused activity's hours per day
  std::optional<LocalDateTime> start, finish;
  std::optional<double> total_float_days;  // by the other activity's hours per day
  bool external = false;
};

struct DetailAssignmentRow {
  std::string resource;  // "(role / unassigned)" without a known resource
  std::string resource_code;
  std::optional<std::string> kind;
  double budgeted_units = 0.0;
  double actual_units = 0.0;
  double remaining_units = 0.0;
  double budgeted_cost = 0.0;
};

struct ActivityDetail {
  Activity activity;
  std::optional<std::string> calendar;
  std::vector<std::string> wbs_path;  // root first: "{code} {name}"
  std::vector<DetailLinkRow> predecessors;
  std::vector<DetailLinkRow> successors;
  std::vector<DetailAssignmentRow> assignments;
  std::vector<std::array<std::string, 3>> codes;  // type name, value, description
  std::vector<std::array<std::string, 2>> udfs;   // label, value text
};

// The WBS walk adds at most this many nodes, which also ends a cycle of parents.
inline constexpr std::size_t kMaxDetailWbsLevels = 101;

// The positions a detail finds its records by, so that it reads a few records of each list instead of
// every one: built once per loaded schedule, and used only with the schedule it was built from.
struct ActivityDetailIndex;
std::shared_ptr<const ActivityDetailIndex> build_activity_detail_index(const Schedule& schedule);

// The activity is sought over every project of the schedule; none when no activity has the id. Of two
// records with the focused id the first is shown; of two with the id at a link's other end, or of a
// resource, code, field type or WBS node, the later.
std::optional<ActivityDetail> build_activity_detail(const Schedule& schedule, const ActivityDetailIndex& index,
                                                    int64_t activity_id);
// The same with an index built for this one call.
std::optional<ActivityDetail> build_activity_detail(const Schedule& schedule, int64_t activity_id);

// One link row for the other activity of a relationship of `focused`: `other` is the activity with
// `other_id`, or none when no activity has it.
DetailLinkRow view_lookup_activity(const Activity* other, const HoursPerDayTable& hours, const Activity& focused,
                                   int64_t other_id, const Relationship& relationship);

// The value text of a user-defined field: its text, else its number (shortest, no exponent), else its
// date "2024-03-05 08:00:00" (a fraction only when not zero), else "".
std::string udf_value_text(const UdfValue& value);

}  // namespace norvo::analytics
