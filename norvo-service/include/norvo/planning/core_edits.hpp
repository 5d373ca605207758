#pragma once
// The service's apply_edits port (norvo/core/ports.hpp) served by planning::apply_edits: the outcomes
// are dropped, since the core only needs the edited schedule. Never fails.
#include "norvo/core/ports.hpp"

namespace norvo::planning {

Status apply_edit_list(Schedule& schedule, int64_t project_id, core::EditList edits);

}  // namespace norvo::planning
