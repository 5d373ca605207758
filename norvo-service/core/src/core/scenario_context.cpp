// scenario_context: what the scenario editor needs to build and check edits for one project.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "norvo/analytics/hours_per_day.hpp"
#include "norvo/analytics/view_wbs_row.hpp"
#include "norvo/base/project_key.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/core/project_key_aliases.hpp"
#include "norvo/core/scenario_handlers.hpp"
#include "norvo/model/schedule_queries.hpp"
#include "norvo/planning/activity_costs.hpp"
#include "norvo/wire/model_json.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::core {

namespace {

using wire::Json;

// The editor's rows, each written from its field table below.
struct EditorActivity {
  int64_t id = 0;
  std::string code;
  std::string name;
  // Copied as the activity has it; the rows it refers to are in EditorContext's wbs list.
  std::optional<int64_t> wbs_id;
  std::string kind;
  std::string status;
  // Durations and float are hours divided by the hours per day of the activity's own calendar, so
  // the same hours can show as different day counts on two activities.
  std::optional<double> original_days;
  std::optional<double> remaining_days;
  std::optional<int64_t> calendar_id;
  // An actual date when there is one, otherwise early, otherwise planned; see shown_start and
  // shown_finish.
  std::optional<LocalDateTime> start;
  std::optional<LocalDateTime> finish;
  // Empty when the schedule has no float for the activity, or when the division gives no finite
  // number.
  std::optional<double> total_float_days;
  // Judged here from total float against the project's threshold, and false for completed
  // activities.
  bool critical = false;
  std::optional<std::string> constraint;
  // Can be empty even when a constraint is named, if the constraint carries no date.
  std::optional<LocalDateTime> constraint_date;
};

struct EditorRelationship {
  std::optional<std::string> pred;  // the activity's code; none when no activity has the id
  std::optional<std::string> succ;
  std::string kind;
  // In days of the successor's calendar, not the predecessor's.
  std::optional<double> lag_days;
};

struct EditorCodeValue {
  int64_t id = 0;
  std::string value;
  std::string description;
  // Counts assignments of this value to activities of the project, never 0 in a reply because
  // unused values are dropped.
  uint64_t count = 0;
};

struct EditorCodeType {
  int64_t id = 0;
  std::string name;
  std::vector<EditorCodeValue> values;
};

struct EditorException {
  LocalDate date;
  std::vector<WorkPeriod> periods;
};

struct EditorCalendar {
  int64_t id = 0;
  std::string name;
  // Taken from the computed hours table and empty when the calendar isn't in it, while
  // hours_per_week is copied from the calendar itself.
  std::optional<double> hours_per_day;
  std::optional<double> hours_per_week;
  std::string kind;
  // Activities of this project only, though the calendar may serve others as well.
  uint64_t activities = 0;
  WorkWeek week;
  // All exceptions of the calendar, including those before the data date and those beyond the cap
  // on upcoming_exceptions, so it can exceed the length of that list.
  uint64_t exception_count = 0;
  std::vector<EditorException> upcoming_exceptions;
};

struct EditorResource {
  int64_t id = 0;
  std::string code;
  std::string name;
  std::string kind;
  // Counts assignments, so an activity with two assignments of the same resource adds 2.
  uint64_t activities = 0;
};

struct EditorCosts {
  double budget = 0;
  double remaining = 0;
  double labour_remaining = 0;
  // Comes from the stored schedule's source, while the amounts are summed from the engine
  // schedule.
  std::optional<std::string> currency;
};

struct EditorContext {
  std::string project_key;
  std::optional<LocalDateTime> data_date;
  // The finish calculated by the base run.
  std::optional<LocalDateTime> base_finish;
  // The scheduled end held in the stored schedule, given beside base_finish so the two can be
  // compared.
  std::optional<LocalDateTime> p6_finish;
  std::vector<EditorCalendar> calendars;
  std::vector<analytics::ViewWbsRow> wbs;
  std::vector<EditorCodeType> code_types;
  std::vector<EditorResource> resources;
  EditorCosts costs;
  std::vector<EditorActivity> activities;
  std::vector<EditorRelationship> relationships;
};

}  // namespace
}  // namespace norvo::core

namespace norvo::records {

// The strings in these tables are the keys of the reply, so renaming one changes what the editor
// receives, while a C++ member can be renamed freely as long as its pointer here follows.
template <>
struct Record<core::EditorActivity> {
  using T = core::EditorActivity;
  static constexpr std::string_view name = "EditorActivity";
  static constexpr auto fields = std::make_tuple(
      wire::required("id", &T::id), wire::required("code", &T::code), wire::required("name", &T::name),
      wire::required("wbsId", &T::wbs_id), wire::required("kind", &T::kind), wire::required("status", &T::status),
      wire::required("originalDays", &T::original_days), wire::required("remainingDays", &T::remaining_days),
      wire::required("calendarId", &T::calendar_id), wire::required("start", &T::start),
      wire::required("finish", &T::finish), wire::required("totalFloatDays", &T::total_float_days),
      wire::required("critical", &T::critical), wire::required("constraint", &T::constraint),
      wire::required("constraintDate", &T::constraint_date));
};

template <>
struct Record<core::EditorRelationship> {
  using T = core::EditorRelationship;
  static constexpr std::string_view name = "EditorRelationship";
  static constexpr auto fields =
      std::make_tuple(wire::required("pred", &T::pred), wire::required("succ", &T::succ),
                      wire::required("kind", &T::kind), wire::required("lagDays", &T::lag_days));
};

template <>
struct Record<core::EditorCodeValue> {
  using T = core::EditorCodeValue;
  static constexpr std::string_view name = "EditorCodeValue";
  static constexpr auto fields =
      std::make_tuple(wire::required("id", &T::id), wire::required("value", &T::value),
                      wire::required("description", &T::description), wire::required("count", &T::count));
};

template <>
struct Record<core::EditorCodeType> {
  using T = core::EditorCodeType;
  static constexpr std::string_view name = "EditorCodeType";
  static constexpr auto fields = std::make_tuple(wire::required("id", &T::id), wire::required("name", &T::name),
                                                 wire::required("values", &T::values));
};

template <>
struct Record<core::EditorException> {
  using T = core::EditorException;
  static constexpr std::string_view name = "EditorException";
  static constexpr auto fields =
      std::make_tuple(wire::required("date", &T::date), wire::required("periods", &T::periods));
};

// The week has no field table used here; it is written by the pair of work week functions named in
// its entry.
template <>
struct Record<core::EditorCalendar> {
  using T = core::EditorCalendar;
  static constexpr std::string_view name = "EditorCalendar";
  static constexpr auto fields = std::make_tuple(
      wire::required("id", &T::id), wire::required("name", &T::name), wire::required("hoursPerDay", &T::hours_per_day),
      wire::required("hoursPerWeek", &T::hours_per_week), wire::required("kind", &T::kind),
      wire::required("activities", &T::activities),
      wire::required<wire::ReplyBy<&wire::work_week_to_json, &wire::write_work_week>>("week", &T::week),
      wire::required("exceptionCount", &T::exception_count),
      wire::required("upcomingExceptions", &T::upcoming_exceptions));
};

template <>
struct Record<core::EditorResource> {
  using T = core::EditorResource;
  static constexpr std::string_view name = "EditorResource";
  static constexpr auto fields =
      std::make_tuple(wire::required("id", &T::id), wire::required("code", &T::code), wire::required("name", &T::name),
                      wire::required("kind", &T::kind), wire::required("activities", &T::activities));
};

template <>
struct Record<core::EditorCosts> {
  using T = core::EditorCosts;
  static constexpr std::string_view name = "EditorCosts";
  static constexpr auto fields = std::make_tuple(
      wire::required("budget", &T::budget), wire::required("remaining", &T::remaining),
      wire::required("labourRemaining", &T::labour_remaining), wire::required("currency", &T::currency));
};

template <>
struct Record<core::EditorContext> {
  using T = core::EditorContext;
  static constexpr std::string_view name = "EditorContext";
  static constexpr auto fields =
      std::make_tuple(wire::required("projectKey", &T::project_key), wire::required("dataDate", &T::data_date),
                      wire::required("baseFinish", &T::base_finish), wire::required("p6Finish", &T::p6_finish),
                      wire::required("calendars", &T::calendars), wire::required("wbs", &T::wbs),
                      wire::required("codeTypes", &T::code_types), wire::required("resources", &T::resources),
                      wire::required("costs", &T::costs), wire::required("activities", &T::activities),
                      wire::required("relationships", &T::relationships));
};

}  // namespace norvo::records

namespace norvo::core {

namespace {

// Guards the divisions by hours per day: with 0 hours per day, 40 / 0 is infinite and 0 / 0 is not
// a number, and both become an empty value.
std::optional<double> finite(double x) { return std::isfinite(x) ? std::optional<double>(x) : std::nullopt; }

// What has happened outranks what was calculated, and that outranks the plan. An activity with an
// actual start of 3 March and an early start of 5 March shows 3 March.
std::optional<LocalDateTime> shown_start(const Activity& a) {
  return a.actual_start ? a.actual_start : a.early_start ? a.early_start : a.planned_start;
}
// Chosen separately from the start, so an activity in progress can show an actual start with an
// early finish.
std::optional<LocalDateTime> shown_finish(const Activity& a) {
  return a.actual_finish ? a.actual_finish : a.early_finish ? a.early_finish : a.planned_finish;
}

// The project's activities as the editor sees them, with the lookups the other lists share.
struct EditorProject {
  // Held by reference, as is hours, so both must outlive this object. by_id also points into this
  // schedule's activities, which must not be moved or resized meanwhile.
  const Schedule& schedule;
  int64_t project_id;
  const analytics::HoursPerDayTable& hours;
  // Stays at 8 when the project has no default calendar or that calendar isn't in the hours table.
  double project_hours = 8.0;  // the project calendar's hours per day
  // This set, by_id and codes start empty and are filled by editor_activities; until then the
  // relationship, code and resource lists would come out empty.
  std::unordered_set<int64_t> in_project{};
  std::unordered_map<int64_t, const Activity*> by_id{};
  std::unordered_map<int64_t, std::string> codes{};  // of every activity, for relationship ends

  // Falls back to the project's hours both when no calendar is given and when the given one isn't
  // in the table, so callers get a divisor in every case.
  double hours_of(const std::optional<int64_t>& calendar_id) const {
    if (calendar_id)
      if (auto it = hours.find(*calendar_id); it != hours.end()) return it->second;
    return project_hours;
  }
};

// Builds the rows and, in the same pass, fills the lookups in ep, which is why ep is not const
// here as it is in the other builders.
std::vector<EditorActivity> editor_activities(EditorProject& ep, double critical_hrs) {
  std::vector<EditorActivity> activities;
  for (const Activity& a : ep.schedule.activities) {
    // Done before the project test, so codes covers activities of other projects too, while
    // in_project and by_id hold this project's only.
    ep.codes.insert_or_assign(a.id, a.code);
    if (a.project_id != ep.project_id) continue;
    ep.in_project.insert(a.id);
    ep.by_id.insert_or_assign(a.id, &a);
    // One divisor serves all three day values of the row. With 80 hours of original duration, an
    // 8-hour calendar shows 10 days and a 10-hour calendar shows 8.
    const double h = ep.hours_of(a.calendar_id);
    // The critical test includes the threshold itself: with critical_hrs at 0, a float of 0 or -8
    // is critical and 4 is not. An activity without a float value is never critical, because an
    // unknown float is not read as 0.
    activities.push_back({
        .id = a.id,
        .code = a.code,
        .name = a.name,
        .wbs_id = a.wbs_id,
        .kind = std::string(wire::activity_kind_name(a.kind)),
        .status = std::string(wire::activity_status_name(a.status)),
        .original_days = finite(a.original_duration_hrs / h),
        .remaining_days = finite(a.remaining_duration_hrs / h),
        .calendar_id = a.calendar_id,
        .start = shown_start(a),
        .finish = shown_finish(a),
        .total_float_days = a.total_float_hrs ? finite(*a.total_float_hrs / h) : std::nullopt,
        .critical = a.status != ActivityStatus::Completed && a.total_float_hrs && *a.total_float_hrs <= critical_hrs,
        .constraint = a.primary_constraint
                          ? std::optional<std::string>(std::string(spelling(a.primary_constraint->kind)))
                          : std::nullopt,
        .constraint_date = a.primary_constraint ? a.primary_constraint->date : std::nullopt,
    });
  }
  return activities;
}

// Relationships with both ends in the project; the lag in the successor calendar's days.
std::vector<EditorRelationship> editor_relationships(const EditorProject& ep) {
  // Gives nothing for an id without an activity, so a missing end shows as an absent code rather
  // than as an empty one.
  const auto code = [&](int64_t id) -> std::optional<std::string> {
    auto it = ep.codes.find(id);
    return it != ep.codes.end() ? std::optional<std::string>(it->second) : std::nullopt;
  };
  std::vector<EditorRelationship> relationships;
  for (const Relationship& r : ep.schedule.relationships) {
    // A link to an activity of another project is left out, since its other end would have no row
    // in the activities list.
    if (!ep.in_project.contains(r.predecessor_id) || !ep.in_project.contains(r.successor_id)) continue;
    auto succ = ep.by_id.find(r.successor_id);
    // A lag of 16 hours is 2 days when the successor works 8 hours a day and 1.6 days when it
    // works 10. The project's hours stand in if the successor isn't found.
    const double h = succ != ep.by_id.end() ? ep.hours_of(succ->second->calendar_id) : ep.project_hours;
    relationships.push_back({.pred = code(r.predecessor_id),
                             .succ = code(r.successor_id),
                             .kind = std::string(spelling(r.kind)),
                             .lag_days = finite(r.lag_hrs / h)});
  }
  return relationships;
}

// Code types with the values the project's activities carry, and how many carry each.
std::vector<EditorCodeType> editor_code_types(const EditorProject& ep) {
  const Schedule& s = ep.schedule;
  // Counted once up front, so the loops below only look counts up. Assignments on other projects'
  // activities don't count.
  std::unordered_map<int64_t, uint64_t> code_counts;
  for (const ActivityCodeAssignment& c : s.code_assignments)
    if (ep.in_project.contains(c.activity_id)) ++code_counts[c.code_id];
  std::vector<EditorCodeType> code_types;
  // Types and their values keep the schedule's order. Each type goes through the whole code list
  // and picks out its own values.
  for (const ActivityCodeType& t : s.code_types) {
    EditorCodeType type{.id = t.id, .name = t.name, .values = {}};
    for (const ActivityCode& c : s.codes) {
      if (c.type_id != t.id) continue;
      auto it = code_counts.find(c.id);
      // No count means no activity of the project carries the value, so the editor isn't offered
      // it.
      if (it == code_counts.end()) continue;
      type.values.push_back({.id = c.id, .value = c.value, .description = c.description, .count = it->second});
    }
    // A type whose values were all dropped is left out as a whole.
    if (!type.values.empty()) code_types.push_back(std::move(type));
  }
  return code_types;
}

// Every calendar with its week, the project's activities on it and its exceptions from the data date.
std::vector<EditorCalendar> editor_calendars(const EditorProject& ep, const Project* project) {
  std::vector<EditorCalendar> calendars;
  // Calendars no activity uses are kept, with a count of 0, unlike code values and resources,
  // which are listed only when used.
  for (const Calendar& c : ep.schedule.calendars) {
    // Looked up directly instead of through hours_of, so a calendar without an entry shows no
    // value rather than the project's fallback.
    auto h = ep.hours.find(c.id);
    EditorCalendar cal{.id = c.id,
                       .name = c.name,
                       .hours_per_day = h != ep.hours.end() ? std::optional<double>(h->second) : std::nullopt,
                       .hours_per_week = c.hours_per_week,
                       .kind = c.kind,
                       .activities = 0,
                       .week = c.week,
                       .exception_count = c.exceptions.size(),
                       .upcoming_exceptions = {}};
    // Matches the calendar id exactly; an activity without a calendar is counted under none, even
    // though its days are worked out with the project's hours.
    for (const Activity& a : ep.schedule.activities)
      if (a.project_id == ep.project_id && a.calendar_id == c.id) ++cal.activities;
    for (const auto& [date, periods] : c.exceptions) {
      // An exception on the data date itself is kept. Without a project or a data date nothing is
      // skipped, and the list starts at the calendar's first exception.
      if (project && project->data_date && date < project->data_date->date()) continue;
      // The limit counts kept exceptions, not skipped ones: with 300 past and 500 later ones, the
      // first 400 of the later ones are sent. exception_count still says 800.
      if (cal.upcoming_exceptions.size() >= 400) break;
      cal.upcoming_exceptions.push_back({.date = date, .periods = periods});
    }
    calendars.push_back(std::move(cal));
  }
  return calendars;
}

// Resources assigned in the project, by code (bytes compared, a prefix first), with how many of its
// assignments name each.
std::vector<EditorResource> editor_resources(const EditorProject& ep) {
  std::unordered_map<int64_t, uint64_t> resource_counts;
  // Assignments without a resource are passed over, as are those on other projects' activities.
  for (const ResourceAssignment& a : ep.schedule.assignments)
    if (a.resource_id && ep.in_project.contains(a.activity_id)) ++resource_counts[*a.resource_id];
  std::vector<EditorResource> resources;
  for (const Resource& r : ep.schedule.resources) {
    auto it = resource_counts.find(r.id);
    if (it == resource_counts.end()) continue;
    resources.push_back({.id = r.id, .code = r.short_name, .name = r.name, .kind = r.kind, .activities = it->second});
  }
  // Stable, so resources with equal codes stay in the schedule's order. Comparison is by
  // characters, which puts R10 before R2.
  std::stable_sort(resources.begin(), resources.end(),
                   [](const EditorResource& a, const EditorResource& b) { return a.code < b.code; });
  return resources;
}

// Adds up the per-activity costs for the project; with no activities in the map, all three amounts
// stay 0.
EditorCosts editor_costs(const Schedule& s, int64_t project_id, const std::optional<std::string>& currency) {
  EditorCosts costs{.currency = currency};
  for (const auto& [id, c] : planning::activity_cost_map(s, project_id)) {
    costs.budget += c.budgeted_cost;
    costs.remaining += c.remaining_cost;
    costs.labour_remaining += c.labour_remaining_cost;
  }
  return costs;
}

}  // namespace

// Builds the whole reply from one prepared schedule. Preparing it and resolving the project key
// are the two steps that can fail, and either error is returned in place of a partial context.
Result<wire::Reply> scenario_editor_context(Service& service, int64_t dataset_id, int64_t project_id) {
  auto prepared = prepare_run_schedule(service, dataset_id, project_id);
  if (!prepared) return prepared.take_error();
  // Two schedules are in play: the stored one supplies the project key, the currency and the
  // scheduled end, the engine one supplies the activities and everything derived from them.
  const Schedule& stored = (*prepared)->stored_schedule;
  const Schedule& s = (*prepared)->engine_schedule;
  const auto hours = analytics::calendar_hours_per_day(s);
  const Project* project = find_project(s, project_id);
  // ep refers to s and hours, which live until the end of this function. Its lookups are still
  // empty at this point.
  EditorProject ep{.schedule = s, .project_id = project_id, .hours = hours};
  // Must come before editor_activities, which divides by these hours for activities whose own
  // calendar gives none.
  if (project && project->default_calendar_id)
    if (auto it = hours.find(*project->default_calendar_id); it != hours.end()) ep.project_hours = it->second;
  // Without a project or a threshold of its own, critical means a total float of 0 hours or less.
  const double critical_hrs = project && project->critical_float_hrs ? *project->critical_float_hrs : 0.0;
  const Project* stored_project = find_project(stored, project_id);

  EditorContext context;
  // The key is made from the stored schedule and then resolved through the service, so the reply
  // carries the resolved key, which need not equal the one made here.
  auto key = resolve_project_key(service, base::make_project_key(stored, project_id));
  if (!key) return key.take_error();
  context.project_key = *key;
  context.data_date = project ? project->data_date : std::nullopt;
  context.base_finish = (*prepared)->base_result.project_finish;
  context.p6_finish = stored_project ? stored_project->scheduled_end : std::nullopt;
  // The activities first: they fill the lookups the relationships and code types read.
  context.activities = editor_activities(ep, critical_hrs);
  context.relationships = editor_relationships(ep);
  context.code_types = editor_code_types(ep);
  context.calendars = editor_calendars(ep, project);
  context.wbs = analytics::view_wbs_rows(s, project_id);
  context.resources = editor_resources(ep);
  context.costs = editor_costs(s, project_id, stored.source.currency);
  return wire::record_reply(context);
}

}  // namespace norvo::core
