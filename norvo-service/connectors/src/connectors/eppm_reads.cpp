/*
 * Reads P6 objects through an EPPM session and returns them as rows of named text fields. Every
 * entity has a full and a core field list; a read asks for the full list and falls back to the
 * core one when the server answers 400. Loading a project runs such reads one after another into a
 * single object set, which also collects the warnings. The project read comes first and must find
 * a row. A failure in the main reads ends the load, while activity codes and expenses may fail
 * without stopping it.
 */
#include "norvo/connectors/eppm_reads.hpp"

#include "norvo/text/number.hpp"

namespace norvo::connectors {

namespace {

using Fields = std::vector<std::string>;

// `name` is the path segment of the request. `core` has to be shorter than `full`, because
// eppm_read_rows retries only when the core list has fewer fields.
struct Entity {
  const char* name;
  Fields full;
  Fields core;
};

// Must stay above kActivity: constants in one source file are initialized in the order they are
// defined, and kActivity copies this list both directly and through activity_full().
const Fields kActivityCore{"ObjectId",
                           "Id",
                           "Name",
                           "ProjectObjectId",
                           "WBSObjectId",
                           "CalendarObjectId",
                           "Type",
                           "Status",
                           "PlannedDuration",
                           "RemainingDuration",
                           "ActualStartDate",
                           "ActualFinishDate",
                           "EarlyStartDate",
                           "EarlyFinishDate",
                           "LateStartDate",
                           "LateFinishDate",
                           "PlannedStartDate",
                           "PlannedFinishDate",
                           "TotalFloat"};

// Starts from a copy of the core list, so the core fields are a subset of the full ones by
// construction: 19 core fields plus the 17 below make 36. A new optional field belongs here; one
// added to kActivityCore becomes part of the fallback as well.
Fields activity_full() {
  Fields out = kActivityCore;
  for (const char* f :
       {"DurationType", "PercentCompleteType", "PhysicalPercentComplete", "RemainingEarlyStartDate",
        "RemainingEarlyFinishDate", "ExpectedFinishDate", "SuspendDate", "ResumeDate", "FreeFloat",
        "PrimaryConstraintType", "PrimaryConstraintDate", "SecondaryConstraintType", "SecondaryConstraintDate",
        "LevelingPriority", "PrimaryResourceObjectId", "GUID", "DrivingPathFlag"})
    out.emplace_back(f);
  return out;
}

// If a server rejects any of the 16 full fields, the row carries just the 6 core ones, so whoever
// uses a project row has to cope with the other ten being absent.
const Entity kProject{"project",
                      {"ObjectId", "Id", "Name", "DataDate", "PlannedStartDate", "MustFinishByDate",
                       "ScheduledFinishDate", "ActivityDefaultCalendarObjectId", "CriticalActivityFloatLimit",
                       "CriticalActivityPathType", "GUID", "WBSObjectId", "CurrentBaselineProjectObjectId",
                       "RelationshipLagCalendar", "MakeOpenEndedActivitiesCritical", "UseExpectedFinishDates"},
                      {"ObjectId", "Id", "Name", "DataDate", "PlannedStartDate", "ActivityDefaultCalendarObjectId"}};
const Entity kWbs{"wbs",
                  {"ObjectId", "ProjectObjectId", "ParentObjectId", "Code", "Name", "SequenceNumber"},
                  {"ObjectId", "ProjectObjectId", "ParentObjectId", "Code", "Name"}};
const Entity kActivity{"activity", activity_full(), kActivityCore};
// The two project ids are missing from the core list, yet eppm_load_project still filters on them
// in the fallback read, since the filter is sent unchanged.
const Entity kRelationship{"relationship",
                           {"ObjectId", "PredecessorActivityObjectId", "SuccessorActivityObjectId",
                            "PredecessorProjectObjectId", "SuccessorProjectObjectId", "Type", "Lag"},
                           {"ObjectId", "PredecessorActivityObjectId", "SuccessorActivityObjectId", "Type", "Lag"}};
const Entity kCalendar{
    "calendar",
    {"ObjectId", "Name", "Type", "BaseCalendarObjectId", "IsDefault", "HoursPerDay", "HoursPerWeek", "ProjectObjectId"},
    {"ObjectId", "Name", "Type", "HoursPerDay"}};
const Entity kAssignment{"resourceassignment",
                         {"ObjectId", "ActivityObjectId", "ResourceObjectId", "ProjectObjectId", "RoleObjectId",
                          "ResourceType", "PlannedUnits", "RemainingUnits", "ActualRegularUnits", "ActualOvertimeUnits",
                          "PlannedCost", "ActualRegularCost", "ActualOvertimeCost", "RemainingCost"},
                         {"ObjectId", "ActivityObjectId", "ResourceObjectId", "PlannedUnits", "RemainingUnits",
                          "PlannedCost", "RemainingCost"}};
const Entity kResource{"resource",
                       {"ObjectId", "Id", "Name", "ResourceType", "ParentObjectId", "CalendarObjectId",
                        "DefaultUnitsPerTime", "IsActive", "MaxUnitsPerTime", "PricePerUnit"},
                       {"ObjectId", "Id", "Name", "ResourceType"}};
const Entity kCodeAssignment{"activitycodeassignment",
                             {"ActivityObjectId", "ActivityCodeObjectId", "ActivityCodeTypeObjectId"},
                             {"ActivityObjectId", "ActivityCodeObjectId"}};
const Entity kCodeType{
    "activitycodetype", {"ObjectId", "Name", "Scope", "ProjectObjectId", "SequenceNumber"}, {"ObjectId", "Name"}};
const Entity kCode{"activitycode",
                   {"ObjectId", "CodeTypeObjectId", "ParentObjectId", "CodeValue", "Description", "SequenceNumber"},
                   {"ObjectId", "CodeTypeObjectId", "CodeValue", "Description"}};
const Entity kExpense{
    "activityexpense",
    {"ObjectId", "ActivityObjectId", "ProjectObjectId", "ExpenseItem", "PlannedCost", "ActualCost", "RemainingCost"},
    {"ObjectId", "ActivityObjectId", "PlannedCost", "RemainingCost"}};
// Same server entity as kProject, with fields suited to a list of projects. ObjectId is in both
// lists because eppm_list_projects turns it into a number.
const Entity kProjectList{
    "project",
    {"ObjectId", "Id", "Name", "Status", "DataDate", "ParentEPSObjectId", "ParentEPSName", "StartDate", "FinishDate"},
    {"ObjectId", "Id", "Name"}};

// Unpacks an Entity for eppm_read_rows, so a caller names the entity once and cannot pair its name
// with another entity's fields.
Result<std::vector<P6Row>> read(EppmSession& session, const Entity& e, const std::optional<std::string>& filter,
                                std::vector<std::string>& warnings, const std::stop_token& stop) {
  return eppm_read_rows(session, e.name, e.full, e.core, filter, warnings, stop);
}

}  // namespace

// Tries the full list through eppm_get, which keeps the failure's status, and decides from that
// status whether a second read with the core list is worthwhile. The rows keep the order of the
// server's values, one row for each value.
Result<std::vector<P6Row>> eppm_read_rows(EppmSession& session, std::string_view entity, const Fields& full,
                                          const Fields& core, const std::optional<std::string>& filter,
                                          std::vector<std::string>& warnings, std::stop_token stop) {
  EppmGetResult got = eppm_get(session, entity, full, filter, stop);
  if (got.failure) {
    const EppmFailure& f = *got.failure;
    // Only a 400 from the server suggests a field it does not know. A 401, a 404 or a lost
    // connection would fail the same way again, so these are returned as errors at once.
    if (f.transport || f.status != 400 || core.size() >= full.size())
      return Error(eppm_error_text(f, "Reading " + std::string(entity)));
    warnings.push_back(std::string(entity) +
                       ": this P6 version rejected some optional fields; read the core fields only");
    // The retry uses eppm_read, which already turns a failure into an error text, so a second 400
    // is final.
    auto again = eppm_read(session, entity, core, filter, stop);
    if (!again) return again.take_error();
    got.values = std::move(again).value();
  }
  std::vector<P6Row> rows;
  rows.reserve(got.values.size());
  for (const nlohmann::json& v : got.values) rows.push_back(json_object_row(v));
  return rows;
}

// Fallback warnings are dropped here, as the returned list has no place for them. A user who sees
// no projects gets an empty list, not an error.
Result<std::vector<nlohmann::json>> eppm_list_projects(EppmSession& session, std::stop_token stop) {
  std::vector<std::string> discarded;
  auto rows = read(session, kProjectList, std::nullopt, discarded, stop);
  if (!rows) return rows.take_error();
  std::vector<nlohmann::json> out;
  out.reserve(rows->size());
  for (const P6Row& row : *rows) {
    nlohmann::json project = nlohmann::json::object();
    // Values are copied as text. ObjectId is then replaced by a number, and stays text if it does
    // not parse as a whole number.
    for (const auto& [key, value] : row.entries()) project[std::string(key)] = std::string(value);
    // The object id stays the number the server gives: it is the id that eppm_open takes.
    if (const auto id = parse_decimal_int(row.trimmed("ObjectId"))) project["ObjectId"] = *id;
    out.push_back(std::move(project));
  }
  return out;
}

// The reads run in sequence on the one session and share the stop token. An early error return
// discards the partly filled set together with its warnings, so a caller receives either a
// complete set of the main objects or an error.
Result<P6ObjectSet> eppm_load_project(EppmSession& session, int64_t id, std::stop_token stop) {
  std::string id_text;
  append_int(id_text, id);
  // For id 42 this gives "ProjectObjectId :eq: 42", the filter shared by the reads of objects that
  // carry their project's id.
  const std::string by_project = "ProjectObjectId :eq: " + id_text;
  P6ObjectSet set;
  // Refers to the list inside `set`, so what the reads add travels with the result.
  std::vector<std::string>& warnings = set.warnings;

  auto projects = read(session, kProject, "ObjectId :eq: " + id_text, warnings, stop);
  if (!projects) return projects.take_error();
  // An unknown id is not a failure for the server: the filter just matches nothing. Without this
  // check the load would go on and return a set with no project.
  if (projects->empty()) return Error("project " + id_text + " was not found, or this user cannot see it in P6");
  set.projects = std::move(projects).value();

  auto wbs = read(session, kWbs, by_project, warnings, stop);
  if (!wbs) return wbs.take_error();
  set.wbs = std::move(wbs).value();
  auto activities = read(session, kActivity, by_project, warnings, stop);
  if (!activities) return activities.take_error();
  set.activities = std::move(activities).value();
  // Matching either end also brings in links to and from other projects. Filtering on the
  // successor alone would lose those whose predecessor is in this project and whose successor is
  // elsewhere.
  auto relationships = read(
      session, kRelationship,
      "SuccessorProjectObjectId :eq: " + id_text + " :or: PredecessorProjectObjectId :eq: " + id_text, warnings, stop);
  if (!relationships) return relationships.take_error();
  set.relationships = std::move(relationships).value();
  // Read without a filter, since activities can use calendars that belong to no project, and the
  // project filter would leave those out.
  auto calendars = read(session, kCalendar, std::nullopt, warnings, stop);
  if (!calendars) return calendars.take_error();
  for (P6Row& row : *calendars) {
    // Only `fields` is filled; the other members keep their defaults, which is why the warning at
    // the end of the load is needed.
    P6CalendarObject calendar;
    calendar.fields = std::move(row);
    set.calendars.push_back(std::move(calendar));
  }
  auto assignments = read(session, kAssignment, by_project, warnings, stop);
  if (!assignments) return assignments.take_error();
  set.resource_assignments = std::move(assignments).value();
  // With no assignments nothing refers to a resource, so the unfiltered read of all resources is
  // skipped.
  if (!set.resource_assignments.empty()) {
    auto resources = read(session, kResource, std::nullopt, warnings, stop);
    if (!resources) return resources.take_error();
    set.resources = std::move(resources).value();
  }

  // Codes are optional: a failed read becomes a warning. With no code assignments the types and
  // codes are not requested at all.
  auto code_assignments = read(session, kCodeAssignment, by_project, warnings, stop);
  if (!code_assignments) {
    warnings.push_back("activity codes not read: " + code_assignments.error().text());
  } else if (!code_assignments->empty()) {
    set.activity_code_assignments = std::move(code_assignments).value();
    // A failure here, or in the read of the codes below, leaves that list empty and the load goes
    // on.
    if (auto types = read(session, kCodeType, std::nullopt, warnings, stop))
      set.activity_code_types = std::move(types).value();
    if (auto codes = read(session, kCode, std::nullopt, warnings, stop)) set.activity_codes = std::move(codes).value();
  }

  auto expenses = read(session, kExpense, by_project, warnings, stop);
  if (!expenses)
    warnings.push_back("expenses not read: " + expenses.error().text());
  else
    set.activity_expenses = std::move(expenses).value();

  // Added on every successful load, whatever the reads returned, because the calendar reads bring
  // no work weeks or holidays.
  warnings.push_back(
      "calendar work weeks and holidays are not exposed as fields by the P6 REST API; Mon\u2013Fri at each "
      "calendar's hours/day is assumed \u2014 compare dates with P6");
  return set;
}

}  // namespace norvo::connectors
