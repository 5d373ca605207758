/*
 * Derives a project's text key from the best identity at hand: its project node's guid, its own
 * guid, its lowercased short name, or the bare id when the schedule lacks the project.
 */
#include "norvo/base/project_key.hpp"

#include "norvo/base/unicode_case.hpp"
#include "norvo/model/schedule_queries.hpp"
#include "norvo/text/number.hpp"

namespace norvo::base {

namespace {

const std::string* project_node_guid(const Schedule& schedule, int64_t project_id) {
  for (const WbsNode& n : schedule.wbs)
    if (n.project_id == project_id && n.is_project_node) return n.guid ? &*n.guid : nullptr;
  return nullptr;
}

}  // namespace

std::string make_project_key(const Schedule& schedule, int64_t project_id) {
  const Project* p = find_project(schedule, project_id);
  if (!p) return "pid:" + int_text(project_id);
  if (const std::string* node = project_node_guid(schedule, project_id)) return "guid:" + *node;
  if (p->guid) return "guid:" + *p->guid;
  return "code:" + unicode_lower(p->short_name);
}

// Gives the key from the project's own guid when a different node guid takes precedence over it in
// make_project_key.
std::optional<std::string> superseded_project_key(const Schedule& schedule, int64_t project_id) {
  const Project* p = find_project(schedule, project_id);
  const std::string* node = project_node_guid(schedule, project_id);
  if (!p || !p->guid || !node || *p->guid == *node) return std::nullopt;
  return "guid:" + *p->guid;
}

}  // namespace norvo::base
