#pragma once
// The service's apply_edits port (norvo/core/ports.hpp) served by planning::apply_edits: the outcomes
// are dropped, since the core only needs the edited schedule. Never fails.
#include "norvo/core/ports.hpp"

namespace norvo::core {

Status apply_edit_list(Schedule& schedule, int64_t project_id, EditList edits);

}  // namespace norvo::core
