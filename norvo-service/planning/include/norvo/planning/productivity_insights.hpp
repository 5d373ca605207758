#pragma once
// What completed work achieved against its planned durations, for the whole project and for its natural
// groups: each resource, each activity code value and each top-level WBS element.
#include <cstdint>

#include "norvo/model/schedule.hpp"
#include "norvo/wire/reply_out.hpp"

namespace norvo::planning {

// [{group, label, scope, observed}] in the order Project, resources, activity codes, WBS (each kind in
// the schedule's stored order); a group whose completed work cannot be measured is left out.
void write_productivity_insights(wire::ReplyOut& out, const Schedule& schedule, int64_t project_id);

}  // namespace norvo::planning
