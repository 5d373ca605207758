/*
 * Builds lookup tables over one project of a schedule: activity positions, hours per day, WBS
 * paths, cost and unit totals, and per-activity lists of resource units and code values. The id
 * indexes are built first because later steps resolve assignments and expenses through them. The
 * two per-activity lists are stored flat, with a table of group starts, and the accessors cut
 * spans from them. Activity pointers and text views point into the schedule, which must outlive
 * the index and stay unchanged.
 */
#include "norvo/analytics/version_index.hpp"

#include <algorithm>

#include "analytics/position_groups.hpp"
#include "norvo/analytics/hours_per_day.hpp"

namespace norvo::analytics {

namespace {

// wbs_path_of returns a reference, so its miss case needs a string that outlives the call.
const std::string kEmpty;
constexpr std::string_view kRoleLabel = "(role)";

template <class T>
cpm::PositionIndex index_ids(const std::vector<T>& records) {
  std::vector<int64_t> ids(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) ids[i] = records[i].id;
  cpm::PositionIndex index;
  index.build(ids);
  return index;
}

// The index must have been built from this same vector, as the position it gives is used
// unchecked.
template <class T>
const T* find_record(const std::vector<T>& records, const cpm::PositionIndex& index, int64_t id) {
  const auto at = index.find(id);
  return at ? &records[*at] : nullptr;
}

// Groups the entries by their activity position (in the order they came) into `entries` and `begin`,
// orders each group by `less` and folds each run of equal keys into its first entry, in order.
template <class Entry, class Less, class Fold>
void group_and_fold(const std::vector<uint32_t>& at, std::vector<Entry>& entries, std::size_t positions,
                    std::vector<uint32_t>& begin, Less less, Fold fold) {
  // With no entries begin stays empty, which group_of reads as an empty group for every position.
  if (entries.empty()) return;
  PositionGroups<Entry> groups = group_by_position<Entry>(
      entries.size(), positions, [&](std::size_t i) { return at[i]; }, [&](std::size_t i) { return entries[i]; });
  begin = std::move(groups.begin);
  std::vector<Entry>& grouped = groups.items;

  // Folding compacts in place: out never passes the entry being read, so nothing unread is
  // overwritten.
  std::size_t out = 0;
  for (std::size_t p = 0; p < positions; ++p) {
    const auto first = grouped.begin() + begin[p], last = grouped.begin() + begin[p + 1];
    // Both bounds of the group have been read by now, and begin[p + 1] keeps its old value until
    // the next round.
    begin[p] = static_cast<uint32_t>(out);
    // The sort must be stable, because the folds depend on arrival order among equal keys: B1, A,
    // B2 becomes A, B1, B2, and B2 is folded into B1.
    if (last - first > 1) std::stable_sort(first, last, less);
    for (auto it = first; it != last; ++it) {
      // After sorting, "not less" than the previous kept entry means an equal key. The test
      // against first stops a group from folding into the one before it.
      if (it != first && !less(grouped[out - 1], *it)) {
        fold(grouped[out - 1], *it);
      } else {
        grouped[out++] = *it;
      }
    }
  }
  begin[positions] = static_cast<uint32_t>(out);
  grouped.resize(out);
  entries = std::move(grouped);
}

template <class Entry>
std::span<const Entry> group_of(const std::vector<uint32_t>& begin, const std::vector<Entry>& entries,
                                std::optional<uint32_t> position) {
  // The position itself is not range checked; once begin is filled it must be below the activity
  // count.
  if (!position || begin.empty()) return {};
  return std::span<const Entry>(entries.data() + begin[*position], begin[*position + 1] - begin[*position]);
}

}  // namespace

std::span<const LabelUnits> VersionIndex::resource_units_at(uint32_t slot) const {
  return group_of(resource_begin, resource_units, std::optional<uint32_t>(slot));
}
std::span<const CodeValue> VersionIndex::code_values_at(uint32_t slot) const {
  return group_of(code_begin, code_values, std::optional<uint32_t>(slot));
}
const std::string& VersionIndex::wbs_path_of(const std::optional<int64_t>& wbs_id) const {
  if (!wbs_id) return kEmpty;
  const auto at = wbs_positions.find(*wbs_id);
  return at ? wbs_paths[*at] : kEmpty;
}
std::string_view VersionIndex::calendar_name_of(const std::optional<int64_t>& calendar_id) const {
  if (!calendar_id) return {};
  const auto at = calendar_positions.find(*calendar_id);
  return at ? calendar_names[*at] : std::string_view();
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

  index.calendar_positions = index_ids(schedule.calendars);
  index.calendar_names.reserve(schedule.calendars.size());
  for (const Calendar& c : schedule.calendars) index.calendar_names.push_back(c.name);
  // Empty when there is no calendar id or no such calendar, so that callers can choose the
  // fallback. An activity takes its own calendar's hours, then the project default's, then 8: with
  // no calendar and a 7.5-hour default it gets 7.5.
  auto calendar_hours = [&](const std::optional<int64_t>& calendar_id) -> std::optional<double> {
    if (!calendar_id) return std::nullopt;
    const Calendar* c = find_record(schedule.calendars, index.calendar_positions, *calendar_id);
    if (!c) return std::nullopt;
    return calendar_day_hours(*c);
  };
  double project_hours = 8.0;
  if (project) project_hours = calendar_hours(project->default_calendar_id).value_or(8.0);

  std::vector<int64_t>& ids = index.ids;
  ids.reserve(schedule.activities.size());
  index.activities.reserve(schedule.activities.size());
  index.hours_per_day.reserve(schedule.activities.size());
  for (const Activity& a : schedule.activities) {
    if (a.project_id != project_id) continue;
    index.activities.push_back(&a);
    ids.push_back(a.id);
    index.hours_per_day.push_back(calendar_hours(a.calendar_id).value_or(project_hours));
  }
  index.positions.build(ids);
  const std::size_t count = index.activities.size();
  index.slots.resize(count);
  // Activities that share an id get the same slot, so their totals and lists are found in one
  // place. The lookup cannot miss, as the index was built from these ids.
  for (std::size_t p = 0; p < count; ++p) index.slots[p] = *index.positions.find(ids[p]);

  // WBS paths, walking up through the project's own nodes only.
  std::vector<const WbsNode*> nodes;
  std::vector<int64_t> wbs_ids;
  for (const WbsNode& w : schedule.wbs) {
    if (w.project_id != project_id) continue;
    nodes.push_back(&w);
    wbs_ids.push_back(w.id);
  }
  index.wbs_positions.build(wbs_ids);
  index.wbs_paths.resize(nodes.size());
  std::vector<const std::string*> codes;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // Of nodes with one id, the later stands; an earlier one's path is never read.
    if (*index.wbs_positions.find(nodes[i]->id) != i) continue;
    codes.clear();
    const WbsNode* node = nodes[i];
    // Codes are gathered from the node upwards and joined in reverse: B under A under the project
    // node gives "A.B". The project node's own code is left out, so its path is empty.
    while (!node->is_project_node) {
      codes.push_back(&node->code);
      // The cap on codes also ends the climb when parents form a cycle.
      if (codes.size() >= kMaxWbsPathCodes || !node->parent_id) break;
      const auto parent = index.wbs_positions.find(*node->parent_id);
      if (!parent) break;
      node = nodes[*parent];
    }
    std::string& path = index.wbs_paths[i];
    for (auto c = codes.rbegin(); c != codes.rend(); ++c) {
      if (c != codes.rbegin()) path.push_back('.');
      path += **c;
    }
  }

  index.cost.assign(count, 0.0);
  index.units.assign(count, 0.0);
  const cpm::PositionIndex resources = index_ids(schedule.resources);
  std::vector<uint32_t> at;
  for (const ResourceAssignment& as : schedule.assignments) {
    const auto p = index.slot(as.activity_id);
    if (!p) continue;
    index.cost[*p] += as.budgeted_cost;
    index.units[*p] += as.budgeted_units;
    // An assignment without a resource, and one whose resource is not found, both keep this label
    // and so end in one entry.
    std::string_view label = kRoleLabel;
    if (as.resource_id) {
      if (const Resource* r = find_record(schedule.resources, resources, *as.resource_id)) label = r->short_name;
    }
    at.push_back(*p);
    // Adding to 0.0 turns a negative zero into plain zero, as a sum started from zero would.
    index.resource_units.push_back(LabelUnits{label, 0.0 + as.budgeted_units});
  }
  // Expenses add to cost only; they have no part in the unit totals.
  for (const Expense& e : schedule.expenses) {
    if (const auto p = index.slot(e.activity_id)) index.cost[*p] += e.budgeted_cost;
  }
  // One entry per label, its units summed in assignment order.
  group_and_fold(
      at, index.resource_units, count, index.resource_begin,
      [](const LabelUnits& x, const LabelUnits& y) { return x.label < y.label; },
      [](LabelUnits& kept, const LabelUnits& next) { kept.units += next.units; });

  const cpm::PositionIndex types = index_ids(schedule.code_types);
  const cpm::PositionIndex values = index_ids(schedule.codes);
  // The positions must run parallel to code_values, so those left from the resource entries are
  // dropped first.
  at.clear();
  for (const ActivityCodeAssignment& ca : schedule.code_assignments) {
    const auto p = index.slot(ca.activity_id);
    if (!p) continue;
    // Assignments whose type is not found share an empty type name, so an activity keeps one entry
    // for them all. An unknown value still takes part and can replace a known one.
    const ActivityCodeType* type = find_record(schedule.code_types, types, ca.type_id);
    const ActivityCode* value = find_record(schedule.codes, values, ca.code_id);
    at.push_back(*p);
    index.code_values.push_back(CodeValue{type ? std::string_view(type->name) : std::string_view(),
                                          value ? std::string_view(value->value) : std::string_view()});
  }
  // One entry per code type name: the last assignment's value stands.
  group_and_fold(
      at, index.code_values, count, index.code_begin,
      [](const CodeValue& x, const CodeValue& y) { return x.type < y.type; },
      [](CodeValue& kept, const CodeValue& next) { kept.value = next.value; });

  // Without a project threshold the index keeps the value it was constructed with.
  if (project && project->critical_float_hrs) index.critical_float_hrs = *project->critical_float_hrs;
  return index;
}

}  // namespace norvo::analytics
