// What an EPPM server answers to the reads of one project: up to eleven JSON bodies (projects, WBS,
// activities, relationships, calendars, resources, assignments, code types, codes, code assignments,
// expenses) separated by a line "--". Each is read as the session reads it (an array of objects, or
// one object), every object becomes a row, and the set is mapped and built into a schedule. Nothing
// crashes, and a schedule is built whenever the set has a project.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "norvo/connectors/p6_mapper.hpp"
#include "norvo/connectors/p6_objects.hpp"

namespace {

using norvo::connectors::P6Row;

std::vector<P6Row> rows_of(std::string_view body) {
  nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
  std::vector<P6Row> rows;
  if (parsed.is_array())
    for (const nlohmann::json& v : parsed) rows.push_back(norvo::connectors::json_object_row(v));
  else if (parsed.is_object())
    rows.push_back(norvo::connectors::json_object_row(parsed));
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  using namespace norvo::connectors;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> bodies;
  while (bodies.size() < 11) {
    const size_t sep = text.find("\n--\n");
    bodies.push_back(text.substr(0, sep));
    if (sep == std::string_view::npos) break;
    text.remove_prefix(sep + 4);
  }
  bodies.resize(11);
  P6ObjectSet set;
  set.projects = rows_of(bodies[0]);
  set.wbs = rows_of(bodies[1]);
  set.activities = rows_of(bodies[2]);
  set.relationships = rows_of(bodies[3]);
  for (P6Row& row : rows_of(bodies[4])) {
    P6CalendarObject calendar;
    calendar.fields = std::move(row);
    set.calendars.push_back(std::move(calendar));
  }
  set.resources = rows_of(bodies[5]);
  set.resource_assignments = rows_of(bodies[6]);
  set.activity_code_types = rows_of(bodies[7]);
  set.activity_codes = rows_of(bodies[8]);
  set.activity_code_assignments = rows_of(bodies[9]);
  set.activity_expenses = rows_of(bodies[10]);
  const bool any_project = !set.projects.empty();
  auto schedule = p6_objects_to_schedule(set, P6SourceText{"eppm", std::nullopt, "P6 EPPM REST API"});
  if (any_project != schedule.ok()) std::abort();
  return 0;
}
