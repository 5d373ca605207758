/*
 * A test starts from a bare one-project schedule, appends resources, assignments and links to it
 * in place, then has it extracted and scheduled into the run the planners take. Scheduling works
 * on the extracted project, so a later change to the schedule shows only after it is prepared
 * again. Assignments are written with project id 1, the id of the bare project, so they fit that
 * project alone.
 */
#pragma once
// Small hand-built projects for the planner tests, and the prepared run the service would make of them.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "edit_fixture.hpp"
#include "norvo/builder/schedule_builder.hpp"
#include "norvo/model/extract.hpp"
#include "norvo/test_support/file_bytes.hpp"
#include "norvo/test_support/small_schedule.hpp"
#include "norvo/wire/prepared_run.hpp"
#include "norvo/xer/reader.hpp"

namespace norvo::planning::testing {

inline wire::PreparedRun prepare(const Schedule& whole, int64_t project_id) {
  wire::PreparedRun run;
  run.stored_schedule = extract_project_schedule(whole, project_id);
  auto scheduled = wire::schedule_dataset_project(run.stored_schedule, project_id);
  // Two failures end here: an error from the scheduler, and a success that holds no result. Either
  // stops the test before the pair is moved from.
  if (!scheduled || !*scheduled) throw std::runtime_error("the project does not schedule");
  run.engine_schedule = std::move((*scheduled)->first);
  run.base_result = std::move((*scheduled)->second);
  return run;
}

// One of the real P6 exports, read and built; none when the fixtures are not here.
inline std::optional<Schedule> read_fixture(const char* name) {
  const std::filesystem::path path = std::filesystem::path(NORVO_FIXTURES_DIR) / name;
  // A missing file gives nullopt so that a test can skip; a file that is there but cannot be read
  // throws.
  if (!std::filesystem::exists(path)) return std::nullopt;
  auto file = read_xer_tables(test_support::read_file_bytes(path));
  if (!file) throw std::runtime_error(file.error().text());
  return build_schedule(*file, std::string(name));
}

// Project 1 on a Monday-to-Friday 08:00-12:00 / 13:00-17:00 calendar (id 1), data date Monday
// 2025-03-03 08:00, no activities yet.
inline Schedule empty_project() {
  Schedule s;
  s.calendars = {test_support::standard_calendar(1)};
  Project p;
  p.id = 1;
  p.short_name = "P1";
  p.default_calendar_id = 1;
  p.data_date = at(2025, 3, 3, 8);
  s.projects = {p};
  return s;
}

inline void add_resource(Schedule& s, int64_t id, std::string code, std::string kind = "RT_Labor") {
  s.resources.push_back(test_support::resource(id, std::move(code), std::move(kind)));
}

inline void assign(Schedule& s, int64_t activity_id, int64_t resource_id, double units, double cost = 0.0) {
  ResourceAssignment a;
  // Ids follow the position, 900 then 901, and stay unique only while assignments are appended and
  // none is removed.
  a.id = static_cast<int64_t>(s.assignments.size()) + 900;
  a.activity_id = activity_id;
  a.project_id = 1;
  a.resource_id = resource_id;
  a.budgeted_units = a.remaining_units = units;
  a.budgeted_cost = a.remaining_cost = cost;
  s.assignments.push_back(a);
}

inline void link(Schedule& s, int64_t id, int64_t pred, int64_t succ, RelationshipKind kind = RelationshipKind::FS,
                 double lag_hrs = 0.0) {
  // The id comes second in this helper but last in the call.
  s.relationships.push_back(test_support::link(pred, succ, kind, lag_hrs, id));
}

}  // namespace norvo::planning::testing
