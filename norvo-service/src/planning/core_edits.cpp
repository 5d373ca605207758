/*
 * Applies a list of edits to the schedule in place, viewing the caller's array through a span
 * without copying it.
 */
#include "norvo/planning/core_edits.hpp"

#include "norvo/planning/apply_edits.hpp"

namespace norvo::planning {

Status apply_edit_list(Schedule& schedule, int64_t project_id, core::EditList edits) {
  apply_edits(schedule, project_id, std::span<const wire::Edit>(edits.data, edits.size));
  return ok_status();
}

}  // namespace norvo::planning
