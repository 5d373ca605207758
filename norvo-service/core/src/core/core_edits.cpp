/*
 * Passes a pointer-and-size edit list to planning::apply_edits as a span, without copying the
 * edits.
 */
#include "norvo/core/core_edits.hpp"

#include "norvo/planning/apply_edits.hpp"

namespace norvo::core {

Status apply_edit_list(Schedule& schedule, int64_t project_id, EditList edits) {
  planning::apply_edits(schedule, project_id, std::span<const wire::Edit>(edits.data, edits.size));
  return ok_status();
}

}  // namespace norvo::core
