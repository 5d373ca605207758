#include "norvo/analytics/activity_detail.hpp"

#include <algorithm>

#include "norvo/analytics/p6_dates.hpp"
#include "norvo/cpm/network.hpp"
#include "norvo/text/datetime_text.hpp"
#include "norvo/text/number.hpp"

namespace norvo::analytics {

namespace {

double hours_of(const HoursPerDayTable& hours, const std::optional<int64_t>& calendar_id) {
  if (!calendar_id) return 8.0;
  const auto it = hours.find(*calendar_id);
  return it == hours.end() ? 8.0 : it->second;
}

// The last record of each wanted id, found in one pass over the records from the end that stops once
// every wanted id is found: one activity's detail wants a few records of each list, never a map of all.
// Records ahead of a scan that are asked for early: an activity's record spans many cache lines, so
// that the next one's id is not where the hardware looks.
constexpr std::ptrdiff_t kAhead = 40;

template <class T>
class LastOfIds {
 public:
  LastOfIds(const std::vector<T>& records, std::vector<int64_t> wanted) : ids_(std::move(wanted)) {
    std::sort(ids_.begin(), ids_.end());
    ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
    found_.assign(ids_.size(), nullptr);
    std::size_t left = ids_.size();
    for (auto it = records.rbegin(); left != 0 && it != records.rend(); ++it) {
      if (records.rend() - it > kAhead) __builtin_prefetch(&(it + kAhead)->id);
      const auto at = std::lower_bound(ids_.begin(), ids_.end(), it->id);
      if (at == ids_.end() || *at != it->id) continue;
      const T*& slot = found_[static_cast<std::size_t>(at - ids_.begin())];
      if (slot) continue;
      slot = &*it;
      --left;
    }
  }
  const T* find(int64_t id) const {
    const auto at = std::lower_bound(ids_.begin(), ids_.end(), id);
    return at == ids_.end() || *at != id ? nullptr : found_[static_cast<std::size_t>(at - ids_.begin())];
  }

 private:
  std::vector<int64_t> ids_;
  std::vector<const T*> found_;
};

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
  row.external = !other || relationship.project_id != relationship.predecessor_project_id;
  return row;
}

std::optional<ActivityDetail> build_activity_detail(const Schedule& schedule, int64_t activity_id) {
  auto found = schedule.activities.begin();
  for (; found != schedule.activities.end() && found->id != activity_id; ++found) {
    if (schedule.activities.end() - found > kAhead) __builtin_prefetch(&(found + kAhead)->id);
  }
  if (found == schedule.activities.end()) return std::nullopt;
  ActivityDetail detail;
  detail.activity = *found;
  const Activity& focused = detail.activity;
  const HoursPerDayTable hours = calendar_hours_per_day(schedule);

  // The focused activity's links, then the activities at their other ends (of equal ids the later).
  std::vector<const Relationship*> into, out_of;
  std::vector<int64_t> wanted;
  for (const Relationship& r : schedule.relationships) {
    if (r.successor_id == activity_id) {
      into.push_back(&r);
      wanted.push_back(r.predecessor_id);
    }
    if (r.predecessor_id == activity_id) {
      out_of.push_back(&r);
      wanted.push_back(r.successor_id);
    }
  }
  const LastOfIds<Activity> others(schedule.activities, std::move(wanted));
  for (const Relationship* r : into)
    detail.predecessors.push_back(
        view_lookup_activity(others.find(r->predecessor_id), hours, focused, r->predecessor_id, *r));
  for (const Relationship* r : out_of)
    detail.successors.push_back(
        view_lookup_activity(others.find(r->successor_id), hours, focused, r->successor_id, *r));

  std::vector<const ResourceAssignment*> assignments;
  wanted.clear();
  for (const ResourceAssignment& as : schedule.assignments) {
    if (as.activity_id != activity_id) continue;
    assignments.push_back(&as);
    if (as.resource_id) wanted.push_back(*as.resource_id);
  }
  const LastOfIds<Resource> resources(schedule.resources, std::move(wanted));
  for (const ResourceAssignment* as : assignments) {
    const Resource* res = as->resource_id ? resources.find(*as->resource_id) : nullptr;
    DetailAssignmentRow row;
    row.resource = res ? res->name : "(role / unassigned)";
    if (res) row.resource_code = res->short_name;
    if (as->resource_kind) {
      row.kind = as->resource_kind;
    } else if (res) {
      row.kind = res->kind;
    }
    row.budgeted_units = as->budgeted_units;
    row.actual_units = as->actual_units;
    row.remaining_units = as->remaining_units;
    row.budgeted_cost = as->budgeted_cost;
    detail.assignments.push_back(std::move(row));
  }

  std::vector<const ActivityCodeAssignment*> code_assignments;
  std::vector<int64_t> wanted_codes;
  wanted.clear();
  for (const ActivityCodeAssignment& ca : schedule.code_assignments) {
    if (ca.activity_id != activity_id) continue;
    code_assignments.push_back(&ca);
    wanted.push_back(ca.type_id);
    wanted_codes.push_back(ca.code_id);
  }
  const LastOfIds<ActivityCodeType> code_types(schedule.code_types, std::move(wanted));
  const LastOfIds<ActivityCode> codes(schedule.codes, std::move(wanted_codes));
  for (const ActivityCodeAssignment* ca : code_assignments) {
    const ActivityCodeType* type = code_types.find(ca->type_id);
    const ActivityCode* code = codes.find(ca->code_id);
    detail.codes.push_back({type ? type->name : std::string(), code ? code->value : std::string(),
                            code ? code->description : std::string()});
  }

  std::vector<const UdfValue*> udf_values;
  wanted.clear();
  for (const UdfValue& v : schedule.udf_values) {
    if (v.foreign_id != activity_id) continue;
    udf_values.push_back(&v);
    wanted.push_back(v.type_id);
  }
  const LastOfIds<UdfType> udf_types(schedule.udf_types, std::move(wanted));
  for (const UdfValue* v : udf_values) {
    const UdfType* type = udf_types.find(v->type_id);
    if (!type || type->table != "TASK") continue;
    detail.udfs.push_back({type->label, udf_value_text(*v)});
  }

  // The WBS walk looks a node up per level, through the positions of the nodes' ids.
  std::vector<int64_t> wbs_ids(schedule.wbs.size());
  for (std::size_t i = 0; i < schedule.wbs.size(); ++i) wbs_ids[i] = schedule.wbs[i].id;
  cpm::PositionIndex wbs;
  wbs.build(wbs_ids);
  std::optional<int64_t> current = focused.wbs_id;
  while (current && detail.wbs_path.size() < kMaxDetailWbsLevels) {
    const auto at = wbs.find(*current);
    if (!at) break;
    const WbsNode* node = &schedule.wbs[*at];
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
