#pragma once
// Delay analysis: how far each delay event pushes one project's finish, alone, in order and all
// together, with the float its activities had and the milestones it moves.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "norvo/text/result.hpp"
#include "norvo/wire/delay_event.hpp"
#include "norvo/wire/prepared_run.hpp"
#include "norvo/wire/scenario_result.hpp"

namespace norvo::planning {

struct DelayEventRun {
  std::string id, name, party;  // party "Unassigned" when the event gave none
  uint64_t edits = 0;
  std::vector<std::string> failed;
  double input_days = 0.0;
  std::optional<double> available_float_days;
  std::optional<double> isolated_days, incremental_days, cumulative_days, absorbed_days;
  uint64_t milestones_delayed = 0;
  bool critical_after = false;
};

struct DelayMilestone {
  std::string code, name;
  std::optional<LocalDateTime> base, combined;
  std::optional<double> combined_days;
  std::map<std::string, double> by_event;
};

struct DelayAnalysisResult {
  std::optional<LocalDateTime> base_finish, p6_finish;
  bool engine_matches_p6 = false;
  std::optional<LocalDateTime> combined_finish;
  std::optional<double> combined_days;
  double sum_isolated_days = 0.0;
  double interaction_days = 0.0;
  std::map<std::string, double> by_party;
  std::vector<DelayEventRun> events;
  std::vector<DelayMilestone> milestones;
  wire::ScenarioResult combined;
  uint64_t ungrouped_edits = 0;
  uint64_t runs = 0;
  double elapsed_ms = 0.0;
};

// One edited, scheduled copy of the prepared engine schedule.
struct AppliedSchedule {
  Schedule schedule;
  std::optional<LocalDateTime> finish;
  std::vector<wire::EditOutcome> outcomes;
};

// Copies the prepared engine schedule, applies the edits and schedules the copy. A project that cannot
// be scheduled comes back edited and unscheduled with the base finish. Fails only when the engine
// fails on the copy.
Result<AppliedSchedule> delay_apply_and_schedule(const wire::PreparedRun& prepared, int64_t project_id,
                                                 std::span<const wire::Edit> edits);

// Every enabled event isolated and cumulatively (two passes each), then all enabled events and the
// edits of no event together as the scenario "All delay events". Edits naming a disabled or unknown
// event take part in no run. Fails only when the engine fails on an edited copy.
Result<DelayAnalysisResult> run_delay_analysis(const wire::PreparedRun& prepared, int64_t project_id,
                                               std::span<const wire::Edit> edits,
                                               std::span<const wire::DelayEvent> events, const std::string& base_label);

}  // namespace norvo::planning
