/*
 * Gathers what the detail of one activity shows: its record, links in both directions,
 * assignments, codes, field values, WBS path and calendar name. The index turns the activity id
 * into a position, the position picks groups of record indexes, and the ids in those records lead
 * to the names. Only an unknown focused activity gives no detail. The index has to come from the
 * same schedule, since its positions are used without a range check.
 */
#include "norvo/analytics/activity_detail.hpp"

#include <algorithm>

#include "activity_detail_index.hpp"

#include "norvo/analytics/p6_dates.hpp"
#include "norvo/text/datetime_text.hpp"
#include "norvo/text/number.hpp"

namespace norvo::analytics {

namespace {

// Without a calendar, or with one the table lacks, a working day counts as 8 hours, so 20 hours
// then read as 2.5 days.
double hours_of(const HoursPerDayTable& hours, const std::optional<int64_t>& calendar_id) {
  if (!calendar_id) return 8.0;
  const auto it = hours.find(*calendar_id);
  return it == hours.end() ? 8.0 : it->second;
}

// The pointer leads into the schedule's own list and holds only while that list is unchanged.
template <class T, class Index>
const T* record_of(const std::vector<T>& records, const Index& index, int64_t id) {
  const std::optional<uint32_t> at = index.find(id);
  return at ? &records[*at] : nullptr;
}

}  // namespace

std::string udf_value_text(const UdfValue& value) {
  // The first form present wins, in the order text, number, date; a text that is set but empty
  // still ends the search.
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

// Float is divided by the other activity's hours per day, the lag by the focused one's. With 10
// hours on the other calendar and 8 on the focused one, 20 hours of float and 16 hours of lag are
// 2 days each.
DetailLinkRow view_lookup_activity(const Activity* other, const HoursPerDayTable& hours, const Activity& focused,
                                   int64_t other_id, const Relationship& relationship) {
  DetailLinkRow row;
  row.activity_id = other_id;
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
  // A link between two projects counts as external even when the other activity was found and its
  // row is full.
  row.external = !other || relationship.project_id != relationship.predecessor_project_id;
  return row;
}

std::optional<ActivityDetail> build_activity_detail(const Schedule& schedule, const ActivityDetailIndex& index,
                                                    int64_t activity_id) {
  const std::optional<uint32_t> at = index.first_activity.find(activity_id);
  if (!at) return std::nullopt;
  ActivityDetail detail;
  detail.activity = schedule.activities[*at];
  const Activity& focused = detail.activity;
  const auto activity_of = [&](int64_t id) { return record_of(schedule.activities, index.last_activity, id); };
  for (uint32_t i : index.into.of(*at)) {
    const Relationship& r = schedule.relationships[i];
    detail.predecessors.push_back(
        view_lookup_activity(activity_of(r.predecessor_id), index.hours, focused, r.predecessor_id, r));
  }
  for (uint32_t i : index.out_of.of(*at)) {
    const Relationship& r = schedule.relationships[i];
    detail.successors.push_back(
        view_lookup_activity(activity_of(r.successor_id), index.hours, focused, r.successor_id, r));
  }

  for (uint32_t i : index.assignments.of(*at)) {
    const ResourceAssignment& as = schedule.assignments[i];
    const Resource* res = as.resource_id ? record_of(schedule.resources, index.resources, *as.resource_id) : nullptr;
    DetailAssignmentRow row;
    row.resource = res ? res->name : "(role / unassigned)";
    if (res) row.resource_code = res->short_name;
    // The assignment's own kind goes before the resource's; with neither, the kind stays as it
    // was.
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

  for (uint32_t i : index.code_assignments.of(*at)) {
    const ActivityCodeAssignment& ca = schedule.code_assignments[i];
    const ActivityCodeType* type = record_of(schedule.code_types, index.code_types, ca.type_id);
    const ActivityCode* code = record_of(schedule.codes, index.codes, ca.code_id);
    // A code whose type or value is unknown still gets its row, with empty texts in the missing
    // places.
    detail.codes.push_back({type ? type->name : std::string(), code ? code->value : std::string(),
                            code ? code->description : std::string()});
  }

  for (uint32_t i : index.udf_values.of(*at)) {
    const UdfValue& v = schedule.udf_values[i];
    const UdfType* type = record_of(schedule.udf_types, index.udf_types, v.type_id);
    // Values are filed by foreign id alone, so a record of another table with the same number can
    // turn up here; the type's table sorts it out.
    if (!type || type->table != "TASK") continue;
    detail.udfs.push_back({type->label, udf_value_text(v)});
  }

  std::optional<int64_t> current = focused.wbs_id;
  // The walk goes from the activity's node upward, and the cap ends it when parents form a cycle.
  // On a path deeper than the cap, the levels nearest the activity are kept.
  while (current && detail.wbs_path.size() < kMaxDetailWbsLevels) {
    const WbsNode* node = record_of(schedule.wbs, index.wbs, *current);
    if (!node) break;
    detail.wbs_path.push_back(node->code + " " + node->name);
    current = node->parent_id;
  }
  std::reverse(detail.wbs_path.begin(), detail.wbs_path.end());

  if (focused.calendar_id) {
    if (const std::optional<uint32_t> c = index.calendars.find(*focused.calendar_id))
      detail.calendar = schedule.calendars[*c].name;
  }
  return detail;
}

// Builds a whole index for one lookup; a caller with several activities saves work by building it
// once and using the other overload.
std::optional<ActivityDetail> build_activity_detail(const Schedule& schedule, int64_t activity_id) {
  return build_activity_detail(schedule, *build_activity_detail_index(schedule), activity_id);
}

}  // namespace norvo::analytics
