/*
 * Maps schedule records to JSON at compile time: a specialization of Record pairs JSON keys with
 * pointers to the members that hold the values. The tables hold no schedule data, only names,
 * flags and member pointers, so code working on a Record<T> needs an object of type T beside them.
 * Record<Schedule> is the root, and its lists hold records that refer to one another by id instead
 * of being nested. Renaming, moving or re-flagging an entry changes the JSON even when no struct
 * changes. A specialization must be declared before anything instantiates Record for its type, so
 * converting code needs this header first.
 */
#pragma once
// The JSON form of every record of the schedule model, as field tables of the record engine
// (record_engine.hpp). Each table lists the record's keys in declaration order, which is the order
// written and the order of the array form.
#include <string_view>
#include <tuple>

#include "norvo/model/record_engine.hpp"
#include "norvo/model/schedule.hpp"

namespace norvo::records {

// Only kind is required, so a source that carries no file name, export user or currency can still
// be described.
template <>
struct Record<SourceInfo> {
  static constexpr std::string_view name = "SourceInfo";
  // A tuple is needed because a member pointer's type includes the member's type, so the entries
  // cannot share one array type. As a static constexpr member the table is implicitly inline,
  // which lets many source files include this header without duplicate definitions.
  static constexpr auto fields = std::make_tuple(  //
      required_field("kind", &SourceInfo::kind), optional_field("fileName", &SourceInfo::file_name),
      optional_field("p6Version", &SourceInfo::p6_version), optional_field("exportDate", &SourceInfo::export_date),
      optional_field("exportUser", &SourceInfo::export_user),
      optional_field("databaseName", &SourceInfo::database_name), optional_field("currency", &SourceInfo::currency),
      optional_field("sha256", &SourceInfo::sha256));
};

// Only id and shortName are required. Code that shows a project's name must cope with a project
// that has just the short one, and the dates may be absent too.
template <>
struct Record<Project> {
  static constexpr std::string_view name = "Project";
  static constexpr auto fields = std::make_tuple(  //
      required_field("id", &Project::id), required_field("shortName", &Project::short_name),
      optional_field("name", &Project::name), optional_field("defaultCalendarId", &Project::default_calendar_id),
      optional_field("dataDate", &Project::data_date), optional_field("planStart", &Project::plan_start),
      optional_field("planEnd", &Project::plan_end), optional_field("scheduledEnd", &Project::scheduled_end),
      optional_field("mustFinishBy", &Project::must_finish_by),
      optional_field("baselineProjectId", &Project::baseline_project_id),
      optional_field("criticalPathType", &Project::critical_path_type),
      optional_field("criticalFloatHrs", &Project::critical_float_hrs), optional_field("guid", &Project::guid));
};

template <>
struct Record<ScheduleOptions> {
  static constexpr std::string_view name = "ScheduleOptions";
  // The typed options are all optional, while projectId and raw must be there. An absent option
  // therefore means that no value is known, which differs from a stored false.
  static constexpr auto fields = std::make_tuple(  //
      required_field("projectId", &ScheduleOptions::project_id),
      optional_field("retainedLogic", &ScheduleOptions::retained_logic),
      optional_field("progressOverride", &ScheduleOptions::progress_override),
      optional_field("lagCalendar", &ScheduleOptions::lag_calendar),
      optional_field("floatType", &ScheduleOptions::float_type),
      optional_field("openCritical", &ScheduleOptions::open_critical),
      optional_field("outerDependType", &ScheduleOptions::outer_depend_type),
      optional_field("useExpectedEnd", &ScheduleOptions::use_expected_end),
      optional_field("multipleLongestPaths", &ScheduleOptions::multiple_longest_paths),
      required_field("raw", &ScheduleOptions::raw));
};

// The words name and fields have two meanings here: the statics of Record and two members of
// TableSummary. The qualified pointers, such as &TableSummary::fields, pick the members, so the
// qualifier must stay.
template <>
struct Record<TableSummary> {
  static constexpr std::string_view name = "TableSummary";
  static constexpr auto fields = std::make_tuple(  //
      required_field("name", &TableSummary::name), required_field("rows", &TableSummary::rows),
      required_field("fields", &TableSummary::fields), required_field("modelled", &TableSummary::modelled));
};

template <>
struct Record<WorkPeriod> {
  static constexpr std::string_view name = "WorkPeriod";
  // These two keys are written in snake_case, unlike the camelCase keys of the other tables.
  // Changing them to match would break JSON that already uses start_min and end_min.
  static constexpr auto fields = std::make_tuple(  //
      required_field("start_min", &WorkPeriod::start_min), required_field("end_min", &WorkPeriod::end_min));
};

template <>
struct Record<Calendar> {
  static constexpr std::string_view name = "Calendar";
  // Hours per day and per week are optional, so code turning hours into days needs a fallback.
  // With 8 hours per day, 40 hours are 5 days; with 10 they are 4. The parseWarnings belong to
  // this one calendar and are separate from the warnings list of the whole schedule.
  static constexpr auto fields = std::make_tuple(  //
      required_field("id", &Calendar::id), required_field("name", &Calendar::name),
      required_field("kind", &Calendar::kind), optional_field("projectId", &Calendar::project_id),
      optional_field("baseCalendarId", &Calendar::base_calendar_id), required_field("isDefault", &Calendar::is_default),
      optional_field("hoursPerDay", &Calendar::hours_per_day),
      optional_field("hoursPerWeek", &Calendar::hours_per_week), required_field("week", &Calendar::week),
      required_field("exceptions", &Calendar::exceptions), required_field("parseWarnings", &Calendar::parse_warnings));
};

// The tree is stored flat: a node names its parent by id, and a node without parentId has none. A
// reader rebuilds the hierarchy from these ids.
template <>
struct Record<WbsNode> {
  static constexpr std::string_view name = "WbsNode";
  static constexpr auto fields = std::make_tuple(  //
      required_field("id", &WbsNode::id), required_field("projectId", &WbsNode::project_id),
      optional_field("parentId", &WbsNode::parent_id), required_field("code", &WbsNode::code),
      required_field("name", &WbsNode::name), required_field("seq", &WbsNode::seq),
      required_field("isProjectNode", &WbsNode::is_project_node), optional_field("guid", &WbsNode::guid));
};

template <>
struct Record<Relationship> {
  static constexpr std::string_view name = "Relationship";
  // The four ids after the first are all int64_t, so swapping the pointers of successorId and
  // predecessorId would still compile and would silently reverse every link. Counting from 0, the
  // successor is at position 1 and the predecessor at 2. A lagHrs of -8 is a lead of 8 hours, so
  // negative values must be accepted.
  static constexpr auto fields = std::make_tuple(  //
      required_field("id", &Relationship::id), required_field("successorId", &Relationship::successor_id),
      required_field("predecessorId", &Relationship::predecessor_id),
      required_field("projectId", &Relationship::project_id),
      required_field("predecessorProjectId", &Relationship::predecessor_project_id),
      required_field("kind", &Relationship::kind), required_field("lagHrs", &Relationship::lag_hrs));
};

template <>
struct Record<Constraint> {
  static constexpr std::string_view name = "Constraint";
  // The date is optional because some P6 constraints, such as As Late As Possible, take none.
  static constexpr auto fields = std::make_tuple(  //
      required_field("kind", &Constraint::kind), optional_field("date", &Constraint::date),
      required_field("p6Code", &Constraint::p6_code));
};

template <>
struct Record<Activity> {
  static constexpr std::string_view name = "Activity";
  // Position matters as much as spelling in the array form. Counting from 0, status is at 8 and
  // durationType at 9; a key inserted between them moves durationType to 10 and shifts all that
  // follow. Float is optional because an absent value must stay distinct from 0, which is a real
  // result and often marks a critical activity. Durations and floats are in hours, so showing days
  // needs the hours per day of a calendar.
  static constexpr auto fields = std::make_tuple(  //
      required_field("id", &Activity::id), required_field("projectId", &Activity::project_id),
      optional_field("wbsId", &Activity::wbs_id), optional_field("calendarId", &Activity::calendar_id),
      optional_field("primaryResourceId", &Activity::primary_resource_id), required_field("code", &Activity::code),
      required_field("name", &Activity::name), required_field("kind", &Activity::kind),
      required_field("status", &Activity::status), optional_field("durationType", &Activity::duration_type),
      optional_field("percentCompleteType", &Activity::percent_complete_type),
      required_field("originalDurationHrs", &Activity::original_duration_hrs),
      required_field("remainingDurationHrs", &Activity::remaining_duration_hrs),
      optional_field("physicalPercentComplete", &Activity::physical_percent_complete),
      optional_field("actualStart", &Activity::actual_start), optional_field("actualFinish", &Activity::actual_finish),
      optional_field("earlyStart", &Activity::early_start), optional_field("earlyFinish", &Activity::early_finish),
      optional_field("lateStart", &Activity::late_start), optional_field("lateFinish", &Activity::late_finish),
      optional_field("plannedStart", &Activity::planned_start),
      optional_field("plannedFinish", &Activity::planned_finish),
      optional_field("remainingEarlyStart", &Activity::remaining_early_start),
      optional_field("remainingEarlyFinish", &Activity::remaining_early_finish),
      optional_field("expectedFinish", &Activity::expected_finish),
      optional_field("suspendDate", &Activity::suspend_date), optional_field("resumeDate", &Activity::resume_date),
      optional_field("totalFloatHrs", &Activity::total_float_hrs),
      optional_field("freeFloatHrs", &Activity::free_float_hrs),
      optional_field("primaryConstraint", &Activity::primary_constraint),
      optional_field("secondaryConstraint", &Activity::secondary_constraint),
      required_field("drivingPath", &Activity::driving_path), optional_field("floatPath", &Activity::float_path),
      optional_field("floatPathOrder", &Activity::float_path_order), optional_field("priority", &Activity::priority),
      optional_field("guid", &Activity::guid));
};

template <>
struct Record<Resource> {
  static constexpr std::string_view name = "Resource";
  // The optional keys match the std::optional members of Resource; the others are plain members
  // with defaults. The kind is free text instead of an enum, so a code other than the familiar RT_
  // values passes through as it came.
  static constexpr auto fields = std::make_tuple(  //
      required_field("id", &Resource::id), optional_field("parentId", &Resource::parent_id),
      optional_field("calendarId", &Resource::calendar_id), required_field("shortName", &Resource::short_name),
      required_field("name", &Resource::name), required_field("kind", &Resource::kind),
      optional_field("defaultUnitsPerHr", &Resource::default_units_per_hr),
      required_field("active", &Resource::active));
};

template <>
struct Record<ResourceRate> {
  static constexpr std::string_view name = "ResourceRate";
  // A rate may lack a start date, so code that sorts or picks rates by date must decide where
  // undated ones belong.
  static constexpr auto fields = std::make_tuple(  //
      required_field("id", &ResourceRate::id), required_field("resourceId", &ResourceRate::resource_id),
      optional_field("startDate", &ResourceRate::start_date),
      optional_field("maxUnitsPerHr", &ResourceRate::max_units_per_hr),
      optional_field("costPerQty", &ResourceRate::cost_per_qty));
};

template <>
struct Record<ResourceAssignment> {
  static constexpr std::string_view name = "ResourceAssignment";
  // The units run budgeted, remaining, actual, but the costs run budgeted, actual, remaining. All
  // six are doubles, so a mix-up compiles and only shows as wrong figures. Actuals already include
  // overtime: 30 regular and 5 overtime units appear as 35, and the split cannot be recovered.
  // Without resourceKind, the kind of the resource applies.
  static constexpr auto fields = std::make_tuple(  //
      required_field("id", &ResourceAssignment::id), required_field("activityId", &ResourceAssignment::activity_id),
      required_field("projectId", &ResourceAssignment::project_id),
      optional_field("resourceId", &ResourceAssignment::resource_id),
      optional_field("roleId", &ResourceAssignment::role_id),
      required_field("budgetedUnits", &ResourceAssignment::budgeted_units),
      required_field("remainingUnits", &ResourceAssignment::remaining_units),
      required_field("actualUnits", &ResourceAssignment::actual_units),
      required_field("budgetedCost", &ResourceAssignment::budgeted_cost),
      required_field("actualCost", &ResourceAssignment::actual_cost),
      required_field("remainingCost", &ResourceAssignment::remaining_cost),
      optional_field("resourceKind", &ResourceAssignment::resource_kind));
};

template <>
struct Record<Expense> {
  static constexpr std::string_view name = "Expense";
  // All keys are required because Expense has no optional members. An expense whose source names
  // no project has projectId 0, so 0 must not be looked up as a project.
  static constexpr auto fields = std::make_tuple(  //
      required_field("id", &Expense::id), required_field("activityId", &Expense::activity_id),
      required_field("projectId", &Expense::project_id), required_field("name", &Expense::name),
      required_field("budgetedCost", &Expense::budgeted_cost), required_field("actualCost", &Expense::actual_cost),
      required_field("remainingCost", &Expense::remaining_cost));
};

template <>
struct Record<ActivityCodeType> {
  static constexpr std::string_view name = "ActivityCodeType";
  // The projectId is optional because P6 also has activity codes that are global and belong to no
  // single project.
  static constexpr auto fields = std::make_tuple(  //
      required_field("id", &ActivityCodeType::id), required_field("name", &ActivityCodeType::name),
      optional_field("scope", &ActivityCodeType::scope), optional_field("projectId", &ActivityCodeType::project_id),
      required_field("seq", &ActivityCodeType::seq));
};

template <>
struct Record<ActivityCode> {
  static constexpr std::string_view name = "ActivityCode";
  // Codes can form a tree through parentId, and typeId ties a code to its ActivityCodeType.
  static constexpr auto fields = std::make_tuple(  //
      required_field("id", &ActivityCode::id), required_field("typeId", &ActivityCode::type_id),
      optional_field("parentId", &ActivityCode::parent_id), required_field("value", &ActivityCode::value),
      required_field("description", &ActivityCode::description), required_field("seq", &ActivityCode::seq));
};

// This record has no id of its own; it is a link that joins an activity to a code and repeats the
// code's type.
template <>
struct Record<ActivityCodeAssignment> {
  static constexpr std::string_view name = "ActivityCodeAssignment";
  static constexpr auto fields = std::make_tuple(  //
      required_field("activityId", &ActivityCodeAssignment::activity_id),
      required_field("typeId", &ActivityCodeAssignment::type_id),
      required_field("codeId", &ActivityCodeAssignment::code_id),
      required_field("projectId", &ActivityCodeAssignment::project_id));
};

template <>
struct Record<UdfType> {
  static constexpr std::string_view name = "UdfType";
  static constexpr auto fields = std::make_tuple(  //
      required_field("id", &UdfType::id), required_field("table", &UdfType::table),
      required_field("label", &UdfType::label), required_field("dataType", &UdfType::data_type));
};

template <>
struct Record<UdfValue> {
  static constexpr std::string_view name = "UdfValue";
  // The foreignId does not say what sort of record it points to; that comes from the table of the
  // UdfType found through typeId. The value sits in text, number, date or codeId. As all four are
  // optional, the table itself does not enforce that exactly one is set, so readers should check
  // before use.
  static constexpr auto fields = std::make_tuple(  //
      required_field("typeId", &UdfValue::type_id), required_field("foreignId", &UdfValue::foreign_id),
      optional_field("projectId", &UdfValue::project_id), optional_field("text", &UdfValue::text),
      optional_field("number", &UdfValue::number), optional_field("date", &UdfValue::date),
      optional_field("codeId", &UdfValue::code_id));
};

// The document: every key is required, in both forms.
template <>
struct Record<Schedule> {
  static constexpr std::string_view name = "Schedule";
  // A schedule without expenses still needs its expenses key, with an empty list. A new member of
  // Schedule needs an entry here at the matching place: the defaulted operator== compares all
  // members, so one left out of the table could make a schedule differ from its copy read back
  // from JSON.
  static constexpr auto fields = std::make_tuple(  //
      required_field("source", &Schedule::source), required_field("projects", &Schedule::projects),
      required_field("scheduleOptions", &Schedule::schedule_options), required_field("calendars", &Schedule::calendars),
      required_field("wbs", &Schedule::wbs), required_field("activities", &Schedule::activities),
      required_field("relationships", &Schedule::relationships), required_field("resources", &Schedule::resources),
      required_field("resourceRates", &Schedule::resource_rates), required_field("assignments", &Schedule::assignments),
      required_field("codeTypes", &Schedule::code_types), required_field("codes", &Schedule::codes),
      required_field("codeAssignments", &Schedule::code_assignments), required_field("udfTypes", &Schedule::udf_types),
      required_field("udfValues", &Schedule::udf_values), required_field("expenses", &Schedule::expenses),
      required_field("tables", &Schedule::tables), required_field("warnings", &Schedule::warnings));
};

}  // namespace norvo::records
