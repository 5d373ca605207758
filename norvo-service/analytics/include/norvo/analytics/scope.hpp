#pragma once
// Turning a Scope into the project's activities it selects, the same way for every caller.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "norvo/model/schedule.hpp"
#include "norvo/wire/scope.hpp"

namespace norvo::analytics {

// Indices into `schedule.activities`, in schedule order, each once. Only the project's activities;
// Level of Effort and WBS summary activities never; milestones and completed activities only when
// asked for. Kinds: "all", "critical" (total float set and not above the project's critical float, 0
// when it has none), "wbs" (the node and every node below it), "code", "resource", "calendar",
// "activities" (each text trimmed, the activity's own code compared as stored). The kind is compared
// exactly; an unknown kind or a kind without its field selects nothing. Linear in the schedule's size.
std::vector<std::size_t> resolve_scope(const Schedule& schedule, int64_t project_id, const wire::Scope& scope,
                                       bool include_milestones, bool include_completed);

// The project's activities in schedule order, unfiltered.
std::vector<const Activity*> project_activities(const Schedule& schedule, int64_t project_id);

}  // namespace norvo::analytics
