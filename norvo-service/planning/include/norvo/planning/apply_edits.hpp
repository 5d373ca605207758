#pragma once
// Applying a scenario's edit list to a schedule the caller owns (always a private copy).
//
// Every planner and analysis that changes a schedule goes through `apply_edits`: the scenario run, the
// delay analysis, the Monte Carlo set-up, levelling, compression, Power BI publishing and the saved
// scenario as a version. It never reschedules: the caller runs the engine on the changed copy.
#include <cstdint>
#include <span>
#include <vector>

#include "norvo/model/schedule.hpp"
#include "norvo/wire/edit.hpp"
#include "norvo/wire/edit_outcome.hpp"

namespace norvo::planning {

// Applies the enabled edits in list order, in place, for the project; one outcome per enabled edit
// (disabled edits are skipped without one). A failing edit leaves the schedule as its checks found it
// and never stops the list. Never fails as a whole.
//
// Activity IDs are looked up exactly among the project's activities (the edit's text trimmed first).
// Created relationships and activities take ids counting down from min(every id, 0) - 1.
//
// Cost: the code, calendar and relationship-pair indexes are built once per call; removed
// relationships are dropped in one sweep at the end, so a long list stays linear in the schedule.
std::vector<wire::EditOutcome> apply_edits(Schedule& schedule, int64_t project_id, std::span<const wire::Edit> edits);

}  // namespace norvo::planning
