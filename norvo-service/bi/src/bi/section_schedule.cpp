/*
 * Builds the seven tables that describe a project's schedule and writes them through the shared
 * write context. The work breakdown positions are computed once and passed to both the breakdown
 * and the activity tables, so their paths agree. The other builders read the same input and filter
 * it to the project, either by project id or by membership in the activity code lookup. Rows are
 * positional lists of values, so the order inside each builder is what ties a value to its column.
 * Writing stops at the first table that fails.
 */
#include "norvo/bi/section_schedule.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "norvo/bi/value_texts.hpp"
#include "norvo/model/schedule_queries.hpp"
#include "norvo/planning/activity_costs.hpp"

namespace norvo::bi {

// Joins the two names with a separator, then strips separators left at the end. An empty name
// therefore yields just the short name, and a name that itself ends in separators loses those as
// well.
std::string bi_project_label(std::string_view short_name, std::string_view name) {
  std::string label(short_name);
  label += " \xE2\x80\x94 ";
  label += name;
  const std::string_view tail = " \xE2\x80\x94 ";
  while (label.size() >= tail.size() && std::string_view(label).substr(label.size() - tail.size()) == tail)
    label.resize(label.size() - tail.size());
  return label;
}

namespace {

// Position of one breakdown node: codes joined from the top down, code and name of the topmost
// node, and the number of nodes on the path.
struct WbsPlace {
  std::string path;
  std::string top;
  int64_t level = 0;
};

// Bounds the climb towards the root, which also ends it when parent links form a cycle.
constexpr size_t kMaxWbsDepth = 65;

// Climbs from each node to its topmost ancestor, then reverses the walk to build the path. For
// nodes coded A, B and C, each the parent of the next, C gets the path "A.B.C", level 3 and a top
// made of A's code and name.
std::unordered_map<int64_t, WbsPlace> wbs_places(const Schedule& schedule, int64_t project_id) {
  std::unordered_map<int64_t, const WbsNode*> nodes;
  for (const auto& node : schedule.wbs)
    if (node.project_id == project_id) nodes[node.id] = &node;
  std::unordered_map<int64_t, WbsPlace> out;
  for (const auto& entry : nodes) {
    const int64_t id = entry.first;
    std::vector<const WbsNode*> walk;
    std::optional<int64_t> current = id;
    while (current) {
      auto it = nodes.find(*current);
      // A parent that is absent from this project ends the walk just as the project node does. The
      // project node is left out of paths, so its own entry has an empty path and level 0.
      if (it == nodes.end() || it->second->is_project_node) break;
      walk.push_back(it->second);
      // In a chain deeper than the limit the nodes nearest the starting one are kept, so top is
      // then the highest node reached rather than the real root.
      if (walk.size() == kMaxWbsDepth) break;
      current = it->second->parent_id;
    }
    std::reverse(walk.begin(), walk.end());
    WbsPlace place;
    for (size_t i = 0; i < walk.size(); ++i) {
      if (i) place.path += '.';
      place.path += walk[i]->code;
    }
    place.level = static_cast<int64_t>(walk.size());
    if (!walk.empty()) place.top = walk.front()->code + " " + walk.front()->name;
    out[id] = std::move(place);
  }
  return out;
}

// There is no default case; Unknown and any value outside the enumeration end up as "Other".
std::string_view kind_text(ActivityKind kind) {
  switch (kind) {
    case ActivityKind::Task:
      return "Task Dependent";
    case ActivityKind::ResourceDependent:
      return "Resource Dependent";
    case ActivityKind::StartMilestone:
      return "Start Milestone";
    case ActivityKind::FinishMilestone:
      return "Finish Milestone";
    case ActivityKind::LevelOfEffort:
      return "Level of Effort";
    case ActivityKind::WbsSummary:
      return "WBS Summary";
    case ActivityKind::Unknown:
      break;
  }
  return "Other";
}

std::string_view status_text(ActivityStatus status) {
  switch (status) {
    case ActivityStatus::InProgress:
      return "In Progress";
    case ActivityStatus::Completed:
      return "Completed";
    case ActivityStatus::NotStarted:
      break;
  }
  return "Not Started";
}

// An unrecognised kind is returned unchanged. The result may then view the caller's string, so it
// must not outlive that string.
std::string_view resource_type_text(std::string_view kind) {
  if (kind == "RT_Labor") return "Labor";
  if (kind == "RT_Equip") return "Nonlabor";
  if (kind == "RT_Mat") return "Material";
  return kind;
}

// Picks the first date that is set, in argument order, and falls back to c even when c is empty.
// It returns a reference to one of its arguments, so pass fields that outlive the use, not
// temporaries.
template <class T>
const std::optional<T>& first_of(const std::optional<T>& a, const std::optional<T>& b, const std::optional<T>& c) {
  return a ? a : (b ? b : c);
}

// A null pointer means no health result is available and gives a null cell instead of a score of
// zero.
BiValue projects_health_score(const nlohmann::json* health) {
  if (!health) return BiNull{};
  return real_cell_from_json(json_field(*health, "score"));
}

std::vector<BiRow> project_rows(const ScheduleSectionInput& in) {
  const Project& p = *in.project;
  const std::string label = bi_project_label(p.short_name, p.name.value_or(""));
  BiRow row{in.dataset_id,
            p.id,
            text_cell(p.short_name),
            text_cell(p.name.value_or("")),
            in.source ? text_cell(*in.source) : BiValue(BiNull{}),
            date_cell(p.data_date),
            date_cell(p.plan_start),
            date_cell(p.scheduled_end),
            date_cell(p.must_finish_by),
            projects_health_score(in.health),
            in.synced_at,
            text_cell(label)};
  return {std::move(row)};
}

std::vector<BiRow> wbs_rows(const ScheduleSectionInput& in, const std::unordered_map<int64_t, WbsPlace>& places) {
  std::vector<BiRow> rows;
  for (const auto& node : in.schedule->wbs) {
    if (node.project_id != in.project->id || node.is_project_node) continue;
    // The lookup cannot miss, because places was built from the same schedule with the same
    // project filter.
    const WbsPlace& place = places.at(node.id);
    rows.push_back({node.id, optional_cell(node.parent_id), text_cell(node.code), text_cell(node.name),
                    text_cell(place.path), text_cell(place.top), place.level});
  }
  return rows;
}

// Produces one row per activity of the project. References that do not resolve, such as an
// unlisted calendar or breakdown node, leave null cells and do not drop the activity.
std::vector<BiRow> activity_rows(const ScheduleSectionInput& in, const std::unordered_map<int64_t, WbsPlace>& places) {
  const Schedule& s = *in.schedule;
  const PublishLookups& lookups = *in.lookups;
  // The small addition absorbs floating-point noise at the limit. With a project critical float of
  // 16 hours, an activity with exactly 16 hours is still critical. Without a project value the
  // limit is practically zero.
  const double critical_limit = 0.000001 + in.project->critical_float_hrs.value_or(0.0);
  // Near-critical days convert at a fixed eight hours, whatever calendar the activity uses: 5 days
  // gives 40 hours.
  const double near_limit = in.near_critical_days * 8.0;
  std::unordered_map<int64_t, std::string_view> calendar_names;
  // The views point into the schedule's calendar names, so the schedule must stay unchanged while
  // the rows are built.
  for (const auto& c : s.calendars) calendar_names[c.id] = c.name;
  const auto costs = planning::activity_cost_map(s, in.project->id);

  std::vector<BiRow> rows;
  for (const auto& a : s.activities) {
    if (a.project_id != in.project->id) continue;
    BiValue path = BiNull{}, top = BiNull{};
    if (a.wbs_id) {
      if (auto it = places.find(*a.wbs_id); it != places.end()) {
        path = text_cell(it->second.path);
        top = text_cell(it->second.top);
      }
    }
    BiValue calendar = BiNull{};
    if (a.calendar_id)
      if (auto it = calendar_names.find(*a.calendar_id); it != calendar_names.end()) calendar = text_cell(it->second);
    // Converts hours with the activity's own calendar and keeps missing float as null, so it
    // cannot be mistaken for zero float.
    auto float_days = [&](const std::optional<double>& hrs) -> BiValue {
      if (!hrs) return BiNull{};
      return real_cell(lookups.days(*hrs, a.calendar_id));
    };
    // These three values feed both criticality flags. A completed activity or one without float
    // gets false for both, and the zero default for tf is never taken as real float. With limits
    // of 16 and 40 hours, 10 is critical, 24 is near-critical and 48 is neither, so both flags
    // cannot be true together.
    const bool open = a.status != ActivityStatus::Completed;
    const bool has_float = a.total_float_hrs.has_value();
    const double tf = a.total_float_hrs.value_or(0.0);
    BiValue pct = BiNull{};
    if (a.physical_percent_complete) pct = real_cell(*a.physical_percent_complete);
    BiValue budget = BiNull{}, actual = BiNull{}, remaining = BiNull{}, eac = BiNull{};
    // An activity without a cost entry keeps null costs, which differ from a real cost of zero.
    // The last figure is actual plus remaining: 400 spent and 600 to go give 1000.
    if (auto it = costs.find(a.id); it != costs.end()) {
      budget = real_cell(it->second.budgeted_cost);
      actual = real_cell(it->second.actual_cost);
      remaining = real_cell(it->second.remaining_cost);
      eac = real_cell(it->second.actual_cost + it->second.remaining_cost);
    }
    BiValue constraint_type = BiNull{}, constraint_date = BiNull{};
    if (a.primary_constraint) {
      constraint_type = std::string(spelling(a.primary_constraint->kind));
      constraint_date = date_cell(a.primary_constraint->date);
    }
    rows.push_back({a.id,
                    text_cell(a.code),
                    text_cell(a.name),
                    optional_cell(a.wbs_id),
                    std::move(path),
                    std::move(top),
                    std::string(kind_text(a.kind)),
                    std::string(status_text(a.status)),
                    std::move(calendar),
                    real_cell(lookups.days(a.original_duration_hrs, a.calendar_id)),
                    real_cell(lookups.days(a.remaining_duration_hrs, a.calendar_id)),
                    std::move(pct),
                    date_cell(first_of(a.actual_start, a.remaining_early_start, a.early_start)),
                    date_cell(first_of(a.actual_finish, a.remaining_early_finish, a.early_finish)),
                    date_cell(a.actual_start),
                    date_cell(a.actual_finish),
                    date_cell(a.early_start),
                    date_cell(a.early_finish),
                    date_cell(a.late_start),
                    date_cell(a.late_finish),
                    date_cell(a.planned_start),
                    date_cell(a.planned_finish),
                    float_days(a.total_float_hrs),
                    float_days(a.free_float_hrs),
                    open && has_float && tf <= critical_limit,
                    open && has_float && tf > critical_limit && tf <= near_limit,
                    a.driving_path,
                    is_milestone(a.kind),
                    std::move(constraint_type),
                    std::move(constraint_date),
                    std::move(budget),
                    std::move(actual),
                    std::move(remaining),
                    std::move(eac)});
  }
  return rows;
}

// An id absent from the lookup gives a null cell, which is how relationship_rows shows an end it
// has no code for.
BiValue code_cell(const PublishLookups& lookups, int64_t id) {
  auto it = lookups.code_of_activity.find(id);
  return it == lookups.code_of_activity.end() ? BiValue(BiNull{}) : text_cell(it->second);
}

std::vector<BiRow> relationship_rows(const ScheduleSectionInput& in) {
  const PublishLookups& lookups = *in.lookups;
  std::vector<BiRow> rows;
  if (lookups.code_of_activity.empty()) return rows;
  for (const auto& r : in.schedule->relationships) {
    // One known end is enough to keep a link, so links to activities outside the lookup still
    // appear, with a null code on that side.
    if (!lookups.code_of_activity.count(r.predecessor_id) && !lookups.code_of_activity.count(r.successor_id)) continue;
    // Lag is converted at eight hours a day without regard to calendars, so 12 hours becomes 1.5
    // days and a negative lag stays negative.
    rows.push_back({r.id, r.predecessor_id, r.successor_id, code_cell(lookups, r.predecessor_id),
                    code_cell(lookups, r.successor_id), std::string(spelling(r.kind)),
                    real_cell(round_two_decimals(r.lag_hrs / 8.0))});
  }
  return rows;
}

// Collects the resource ids that the project's assignments use, then filters the resource list by
// them. A resource assigned many times still gets one row per list entry, and resources the
// project does not use are left out.
std::vector<BiRow> resource_rows(const ScheduleSectionInput& in) {
  std::unordered_set<int64_t> used;
  for (const auto& a : in.schedule->assignments)
    if (a.project_id == in.project->id && a.resource_id) used.insert(*a.resource_id);
  std::vector<BiRow> rows;
  if (used.empty()) return rows;
  for (const auto& r : in.schedule->resources) {
    if (!used.count(r.id)) continue;
    rows.push_back({r.id, text_cell(r.short_name), text_cell(r.name), text_cell(resource_type_text(r.kind))});
  }
  return rows;
}

std::vector<BiRow> assignment_rows(const ScheduleSectionInput& in) {
  std::vector<BiRow> rows;
  for (const auto& a : in.schedule->assignments) {
    if (a.project_id != in.project->id) continue;
    rows.push_back({a.id, a.activity_id, optional_cell(a.resource_id), a.budgeted_units, a.actual_units,
                    a.remaining_units, a.budgeted_cost, a.actual_cost, a.remaining_cost});
  }
  return rows;
}

// Joins each code assignment with its type and value through two id maps, so the lists are scanned
// once instead of once per assignment. The maps refer into the schedule and do not copy it.
std::vector<BiRow> activity_code_rows(const ScheduleSectionInput& in) {
  const Schedule& s = *in.schedule;
  std::vector<BiRow> rows;
  if (in.lookups->code_of_activity.empty()) return rows;
  std::unordered_map<int64_t, std::string_view> type_names;
  for (const auto& t : s.code_types) type_names[t.id] = t.name;
  std::unordered_map<int64_t, const ActivityCode*> values;
  for (const auto& c : s.codes) values[c.id] = &c;
  for (const auto& a : s.code_assignments) {
    // This lookup limits the table to the project's activities, as the assignments are tested here
    // by activity id alone.
    if (!in.lookups->code_of_activity.count(a.activity_id)) continue;
    BiValue type = BiNull{}, value = BiNull{}, description = BiNull{};
    if (auto it = type_names.find(a.type_id); it != type_names.end()) type = text_cell(it->second);
    // Type and value are resolved separately, so a row can carry a type name with a null value, or
    // the reverse.
    if (auto it = values.find(a.code_id); it != values.end()) {
      value = text_cell(it->second->value);
      description = text_cell(it->second->description);
    }
    rows.push_back({a.activity_id, std::move(type), std::move(value), std::move(description)});
  }
  return rows;
}

}  // namespace

// Each table is built just before it is written, and an error returns at once. Tables written
// before the failure are not undone here, so the caller has to deal with a partial section.
Status write_schedule_section(BiWriteContext& context, const ScheduleSectionInput& in) {
  const auto places = wbs_places(*in.schedule, in.project->id);
  if (auto st = bi_write_table_rows(context, "projects", project_rows(in)); !st) return st;
  if (auto st = bi_write_table_rows(context, "wbs", wbs_rows(in, places)); !st) return st;
  if (auto st = bi_write_table_rows(context, "activities", activity_rows(in, places)); !st) return st;
  if (auto st = bi_write_table_rows(context, "relationships", relationship_rows(in)); !st) return st;
  if (auto st = bi_write_table_rows(context, "resources", resource_rows(in)); !st) return st;
  if (auto st = bi_write_table_rows(context, "assignments", assignment_rows(in)); !st) return st;
  return bi_write_table_rows(context, "activity_codes", activity_code_rows(in));
}

}  // namespace norvo::bi
