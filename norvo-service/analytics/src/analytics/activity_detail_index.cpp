#include "activity_detail_index.hpp"

#include <vector>

namespace norvo::analytics {

namespace {

// Records ahead of the one read whose ids are asked for early: an activity's record spans many cache lines,
// so that the next one's id is not where the hardware looks.
constexpr size_t kAhead = 40;

template <class T, class IdOf>
std::vector<int64_t> ids_of(const std::vector<T>& records, IdOf&& id_of) {
  std::vector<int64_t> ids(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    if (i + kAhead < records.size()) __builtin_prefetch(&records[i + kAhead]);
    ids[i] = id_of(records[i]);
  }
  return ids;
}

template <class T>
cpm::PositionIndex last_of_ids(const std::vector<T>& records) {
  cpm::PositionIndex index;
  index.build(ids_of(records, [](const T& r) { return r.id; }));
  return index;
}

uint32_t position_or_none(const FirstPositionIndex& index, int64_t id) {
  const std::optional<uint32_t> at = index.find(id);
  return at ? *at : kNoPosition;
}

// The records' indexes grouped by the position of the activity each names.
template <class T, class ActivityOf>
PositionGroups<uint32_t> by_activity(const std::vector<T>& records, const FirstPositionIndex& activities,
                                     size_t activity_count, ActivityOf&& activity_of) {
  std::vector<uint32_t> positions(records.size());
  for (size_t i = 0; i < records.size(); ++i) positions[i] = position_or_none(activities, activity_of(records[i]));
  return group_links(records.size(), activity_count, [&](size_t i) { return positions[i]; });
}

}  // namespace

std::shared_ptr<const ActivityDetailIndex> build_activity_detail_index(const Schedule& schedule) {
  auto index = std::make_shared<ActivityDetailIndex>();
  const std::vector<int64_t> activity_ids = ids_of(schedule.activities, [](const Activity& a) { return a.id; });
  index->first_activity.build(activity_ids);
  index->last_activity.build(activity_ids);
  const size_t n = schedule.activities.size();
  const FirstPositionIndex& first = index->first_activity;

  // Both ends of every link in one pass over the links.
  const std::vector<Relationship>& links = schedule.relationships;
  std::vector<uint32_t> successors(links.size()), predecessors(links.size());
  for (size_t i = 0; i < links.size(); ++i) {
    successors[i] = position_or_none(first, links[i].successor_id);
    predecessors[i] = position_or_none(first, links[i].predecessor_id);
  }
  index->into = group_links(links.size(), n, [&](size_t i) { return successors[i]; });
  index->out_of = group_links(links.size(), n, [&](size_t i) { return predecessors[i]; });

  index->assignments =
      by_activity(schedule.assignments, first, n, [](const ResourceAssignment& as) { return as.activity_id; });
  index->code_assignments =
      by_activity(schedule.code_assignments, first, n, [](const ActivityCodeAssignment& ca) { return ca.activity_id; });
  index->udf_values = by_activity(schedule.udf_values, first, n, [](const UdfValue& v) { return v.foreign_id; });

  index->resources = last_of_ids(schedule.resources);
  index->code_types = last_of_ids(schedule.code_types);
  index->codes = last_of_ids(schedule.codes);
  index->udf_types = last_of_ids(schedule.udf_types);
  index->wbs = last_of_ids(schedule.wbs);
  index->calendars.build(ids_of(schedule.calendars, [](const Calendar& c) { return c.id; }));
  index->hours = calendar_hours_per_day(schedule);
  return index;
}

}  // namespace norvo::analytics
