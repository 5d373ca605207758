#pragma once
// The state of one run of the mapper and its stages, in the order they run. Each stage appends rows
// only to its own tables; the maps carry what later stages need of earlier ones.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "norvo/connectors/p6_mapper.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::connectors::mapping {

// The trimmed text of a field; the empty text when it is absent.
inline std::string_view field(const P6Row& row, std::string_view key) { return row.trimmed(key); }
// The trimmed text of `first` when it is not empty, else that of `second`.
inline std::string_view either(const P6Row& row, std::string_view first, std::string_view second) {
  const std::string_view f = field(row, first);
  return f.empty() ? field(row, second) : f;
}
// The value of `key` in a map, or the empty text.
inline std::string_view lookup(const std::unordered_map<std::string, std::string>& map, std::string_view key) {
  const auto it = map.find(std::string(key));
  return it == map.end() ? std::string_view() : std::string_view(it->second);
}

struct Run {
  const P6ObjectSet& objects;
  std::vector<std::string> notes;
  bool scale_percent = false;
  std::unordered_map<std::string, std::string> project_roots;      // project id -> its root WBS id
  std::unordered_set<std::string> wbs_ids;                         // every WBS ObjectId of the set
  std::unordered_map<std::string, std::string> activity_projects;  // activity id -> project id
  std::unordered_map<std::string, std::string> resource_types;     // resource id -> rsrc_type
  std::unordered_map<std::string, std::string> code_types;         // code id -> code type id

  TableDraft project, schedoptions, calendar, projwbs, task, taskpred, rsrc, rsrcrate, taskrsrc, actvtype, actvcode,
      taskactv, projcost;

  explicit Run(const P6ObjectSet& set);
};

void percent_prepass(Run& run, PercentForm form);
void map_projects(Run& run);
void map_wbs(Run& run);
void map_calendars(Run& run);
void map_activities(Run& run);
void map_relationships(Run& run);
void map_resources(Run& run);
void map_assignments(Run& run);
void map_code_types(Run& run);
void map_codes(Run& run);
void map_code_assignments(Run& run);
void map_expenses(Run& run);

}  // namespace norvo::connectors::mapping
