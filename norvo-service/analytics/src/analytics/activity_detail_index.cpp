/*
 * Builds the lookup tables for activity details in three steps. The activity ids are indexed
 * first, because the links and other records are turned into activity positions through that
 * index; last, separate tasks group those records by position and index the named lists by id.
 * Long lists are split over the shared pool, where the stretches write separate slots and the
 * tasks separate members, so no lock is taken here.
 */
#include "activity_detail_index.hpp"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

#include "norvo/text/worker_pool.hpp"

namespace norvo::analytics {

namespace {

// Records ahead of the one read whose ids are asked for early: an activity's record spans many cache lines,
// so that the next one's id is not where the hardware looks.
constexpr size_t kAhead = 40;

// A long list is read in stretches on the pool: the reads wait on memory, and several threads wait at once.
constexpr size_t kStretch = 32768;

template <class Fn>
void over_stretches(size_t n, Fn&& fn) {
  // Rounded up: 70000 records make 3 stretches, the last from 65536 to 70000. An empty list still
  // gets one call, with an empty range. On the pool the calls can overlap, so `fn` may write only
  // what belongs to its own range.
  const size_t count = (n + kStretch - 1) / kStretch;
  if (count <= 1) return fn(size_t{0}, n);
  for_each_index_on_pool(count, WorkerPool::shared().threads(),
                         [&](size_t k) { fn(k * kStretch, std::min(n, (k + 1) * kStretch)); });
}

// The tasks at once on the pool when the lists are long, else one after another.
void run_all(bool on_pool, std::initializer_list<std::function<void()>> tasks) {
  // Copied into a vector because an initializer list has no access by index.
  const std::vector<std::function<void()>> list(tasks);
  for_each_index_on_pool(list.size(), on_pool ? WorkerPool::shared().threads() : 0, [&](size_t k) { list[k](); });
}

template <class T, class IdOf>
std::vector<int64_t> ids_of(const std::vector<T>& records, IdOf&& id_of) {
  // Sized up front so that the stretches fill separate slots and nothing is moved while they run.
  std::vector<int64_t> ids(records.size());
  over_stretches(records.size(), [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      // The look ahead stops at the stretch's end, so it stays inside the list.
      if (i + kAhead < end) __builtin_prefetch(&records[i + kAhead]);
      ids[i] = id_of(records[i]);
    }
  });
  return ids;
}

template <class T>
cpm::PositionIndex last_of_ids(const std::vector<T>& records) {
  cpm::PositionIndex index;
  index.build(ids_of(records, [](const T& r) { return r.id; }));
  return index;
}

// An unknown id gives kNoPosition, so the record keeps its slot in the list of positions and the
// slots still line up with the records.
uint32_t position_or_none(const FirstPositionIndex& index, int64_t id) {
  const std::optional<uint32_t> at = index.find(id);
  return at ? *at : kNoPosition;
}

// The records' indexes grouped by the position of the activity each names.
template <class T, class ActivityOf>
PositionGroups<uint32_t> by_activity(const std::vector<T>& records, const FirstPositionIndex& activities,
                                     size_t activity_count, ActivityOf&& activity_of) {
  std::vector<uint32_t> positions(records.size());
  over_stretches(records.size(), [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) positions[i] = position_or_none(activities, activity_of(records[i]));
  });
  return group_links(records.size(), activity_count, [&](size_t i) { return positions[i]; });
}

}  // namespace

std::shared_ptr<const ActivityDetailIndex> build_activity_detail_index(const Schedule& schedule) {
  auto index = std::make_shared<ActivityDetailIndex>();
  ActivityDetailIndex& x = *index;
  const std::vector<int64_t> activity_ids = ids_of(schedule.activities, [](const Activity& a) { return a.id; });
  // The threshold is two full stretches: 40000 activities and 30000 links make 70000, above 65536,
  // and go to the pool. The other lists are not counted.
  const bool on_pool = schedule.activities.size() + schedule.relationships.size() > 2 * kStretch;
  // This has to finish before the links are read, since `first_activity` serves the lookups below.
  run_all(on_pool, {[&] { x.first_activity.build(activity_ids); }, [&] { x.last_activity.build(activity_ids); }});
  const size_t n = schedule.activities.size();
  const FirstPositionIndex& first = x.first_activity;

  // Both ends of every link in one pass over the links.
  const std::vector<Relationship>& links = schedule.relationships;
  // Both ends are looked up in the index of first positions, so with a repeated id the links sit
  // at the earlier record, the one the detail opens.
  std::vector<uint32_t> successors(links.size()), predecessors(links.size());
  over_stretches(links.size(), [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      successors[i] = position_or_none(first, links[i].successor_id);
      predecessors[i] = position_or_none(first, links[i].predecessor_id);
    }
  });

  // Each task fills members no other task touches and only reads `first`, the link ends and the
  // schedule; a new task has to keep to that.
  run_all(on_pool, {
                       [&] { x.into = group_links(links.size(), n, [&](size_t i) { return successors[i]; }); },
                       [&] { x.out_of = group_links(links.size(), n, [&](size_t i) { return predecessors[i]; }); },
                       [&] {
                         x.assignments = by_activity(schedule.assignments, first, n,
                                                     [](const ResourceAssignment& as) { return as.activity_id; });
                       },
                       [&] {
                         x.code_assignments =
                             by_activity(schedule.code_assignments, first, n,
                                         [](const ActivityCodeAssignment& ca) { return ca.activity_id; });
                       },
                       [&] {
                         x.udf_values =
                             by_activity(schedule.udf_values, first, n, [](const UdfValue& v) { return v.foreign_id; });
                       },
                       [&] {
                         x.resources = last_of_ids(schedule.resources);
                         x.code_types = last_of_ids(schedule.code_types);
                         x.codes = last_of_ids(schedule.codes);
                         x.udf_types = last_of_ids(schedule.udf_types);
                         x.wbs = last_of_ids(schedule.wbs);
                         x.calendars.build(ids_of(schedule.calendars, [](const Calendar& c) { return c.id; }));
                         x.hours = calendar_hours_per_day(schedule);
                       },
                   });
  return index;
}

}  // namespace norvo::analytics
