#pragma once
// The loading profile of a project after a list of edits, and resource levelling.
#include <cstdint>
#include <string>

#include "norvo/planning/resources_demand.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/level_config.hpp"
#include "norvo/wire/levelling_result.hpp"
#include "norvo/wire/prepared_run.hpp"

namespace norvo::planning {

// The configuration's edits applied to a copy of the prepared schedule (failed ones have no effect), the
// copy rescheduled (the prepared result when it yields no engine options), and its profile with the
// configured limits. Never fails: an engine failure on the copy falls back to the prepared result.
ResourceLoading run_resource_loading(const wire::PreparedRun& prepared, int64_t project_id,
                                     const wire::LevelConfig& config);

// Delays not-started activities, one per pass, by a start-on-or-after constraint just late enough for
// their remaining work to fit, until no over-allocation is left that was not given up on or the pass
// budget is spent. The network is prepared once; a move patches the activity's constraint and re-dates
// it. What it cannot do it reports in `unresolved` and `warnings`; it fails only when the final scenario
// run of its edits fails, with the engine's message.
Result<wire::LevellingResult> run_levelling(const wire::PreparedRun& prepared, int64_t project_id,
                                            const wire::LevelConfig& config, const std::string& base_label);

}  // namespace norvo::planning
