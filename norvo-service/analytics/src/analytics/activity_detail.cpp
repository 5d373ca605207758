#include "norvo/analytics/activity_detail.hpp"

#include <algorithm>

#include "norvo/analytics/p6_dates.hpp"
#include "norvo/text/datetime_text.hpp"
#include "norvo/text/number.hpp"

namespace norvo::analytics {

namespace {

double hours_of(const HoursPerDayTable& hours, const std::optional<int64_t>& calendar_id) {
  if (!calendar_id) return 8.0;
  const auto it = hours.find(*calendar_id);
  return it == hours.end() ? 8.0 : it->second;
}

template <class T>
std::unordered_map<int64_t, const T*> index_by_id(const std::vector<T>& records) {
  std::unordered_map<int64_t, const T*> index;
  index.reserve(records.size());
  for (const T& r : records) index[r.id] = &r;
  return index;
}

template <class T>
const T* find(const std::unordered_map<int64_t, const T*>& index, int64_t id) {
  const auto it = index.find(id);
  return it == index.end() ? nullptr : it->second;
}

}  // namespace

std::string udf_value_text(const UdfValue& value) {
  if (value.text) return *value.text;
  if (value.number) return fixed_number_text(*value.number);
  if (value.date) {
    // The storage form, with the fraction of a second only when there is one.
    std::string s = storage_datetime_text(*value.date);
    if (value.date->nanosecond != 0) {
      std::string payload = payload_datetime_text(*value.date);
      s += payload.substr(payload.find('.'));
    }
    return s;
  }
  return {};
}

DetailLinkRow view_lookup_activity(const std::unordered_map<int64_t, const Activity*>& activities,
                                   const HoursPerDayTable& hours, const Activity& focused, int64_t other_id,
                                   const Relationship& relationship) {
  DetailLinkRow row;
  row.activity_id = other_id;
  const Activity* other = find(activities, other_id);
  if (other) {
    row.code = other->code;
    row.name = other->name;
    row.start = p6_start(*other);
    row.finish = p6_finish(*other);
    if (other->total_float_hrs) row.total_float_days = *other->total_float_hrs / hours_of(hours, other->calendar_id);
  } else {
    row.code = "(external " + int_text(other_id) + ")";
  }
  row.kind = relationship.kind;
  row.lag_days = relationship.lag_hrs / hours_of(hours, focused.calendar_id);
  row.external = !other || relationship.project_id != relationship.predecessor_project_id;
  return row;
}

std::optional<ActivityDetail> build_activity_detail(const Schedule& schedule, int64_t activity_id) {
  const auto found = std::find_if(schedule.activities.begin(), schedule.activities.end(),
                                  [&](const Activity& a) { return a.id == activity_id; });
  if (found == schedule.activities.end()) return std::nullopt;
  ActivityDetail detail;
  detail.activity = *found;
  const Activity& focused = detail.activity;

  const auto activities = index_by_id(schedule.activities);
  const auto resources = index_by_id(schedule.resources);
  const auto code_types = index_by_id(schedule.code_types);
  const auto codes = index_by_id(schedule.codes);
  const auto udf_types = index_by_id(schedule.udf_types);
  const auto wbs = index_by_id(schedule.wbs);
  const HoursPerDayTable hours = calendar_hours_per_day(schedule);

  for (const Relationship& r : schedule.relationships)
    if (r.successor_id == activity_id)
      detail.predecessors.push_back(view_lookup_activity(activities, hours, focused, r.predecessor_id, r));
  for (const Relationship& r : schedule.relationships)
    if (r.predecessor_id == activity_id)
      detail.successors.push_back(view_lookup_activity(activities, hours, focused, r.successor_id, r));

  for (const ResourceAssignment& as : schedule.assignments) {
    if (as.activity_id != activity_id) continue;
    const Resource* res = as.resource_id ? find(resources, *as.resource_id) : nullptr;
    DetailAssignmentRow row;
    row.resource = res ? res->name : "(role / unassigned)";
    if (res) row.resource_code = res->short_name;
    if (as.resource_kind) {
      row.kind = as.resource_kind;
    } else if (res) {
      row.kind = res->kind;
    }
    row.budgeted_units = as.budgeted_units;
    row.actual_units = as.actual_units;
    row.remaining_units = as.remaining_units;
    row.budgeted_cost = as.budgeted_cost;
    detail.assignments.push_back(std::move(row));
  }

  for (const ActivityCodeAssignment& ca : schedule.code_assignments) {
    if (ca.activity_id != activity_id) continue;
    const ActivityCodeType* type = find(code_types, ca.type_id);
    const ActivityCode* code = find(codes, ca.code_id);
    detail.codes.push_back({type ? type->name : std::string(), code ? code->value : std::string(),
                            code ? code->description : std::string()});
  }

  for (const UdfValue& v : schedule.udf_values) {
    if (v.foreign_id != activity_id) continue;
    const UdfType* type = find(udf_types, v.type_id);
    if (!type || type->table != "TASK") continue;
    detail.udfs.push_back({type->label, udf_value_text(v)});
  }

  std::optional<int64_t> current = focused.wbs_id;
  while (current && detail.wbs_path.size() < kMaxDetailWbsLevels) {
    const WbsNode* node = find(wbs, *current);
    if (!node) break;
    detail.wbs_path.push_back(node->code + " " + node->name);
    current = node->parent_id;
  }
  std::reverse(detail.wbs_path.begin(), detail.wbs_path.end());

  if (focused.calendar_id) {
    for (const Calendar& c : schedule.calendars) {
      if (c.id == *focused.calendar_id) {
        detail.calendar = c.name;
        break;
      }
    }
  }
  return detail;
}

}  // namespace norvo::analytics
