// The service core's way to apply a saved scenario's edits (version references, edited projects).
#include "norvo/core/extension_points.hpp"
#include "norvo/planning/apply_edits.hpp"

namespace norvo::core {

Status apply_edits(Schedule& schedule, int64_t project_id, EditList edits) {
  planning::apply_edits(schedule, project_id, std::span<const wire::Edit>(edits.data, edits.size));
  return ok_status();
}

}  // namespace norvo::core
