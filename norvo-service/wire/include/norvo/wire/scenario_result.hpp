#pragma once
// What a scenario run answers: the base and scenario finishes, the outcome of every edit, the open
// milestones, the comparison of base and scenario and the engine's warnings on the scenario.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "norvo/cpm/warnings.hpp"
#include "norvo/text/datetime.hpp"
#include "norvo/wire/compare_result.hpp"
#include "norvo/wire/edit_outcome.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/reply_out.hpp"

namespace norvo::wire {

struct ScenarioMilestone {
  std::string code, name;
  std::optional<LocalDateTime> base, scenario;
  std::optional<double> delta_days;
  std::optional<double> base_float_days, scenario_float_days;
};

struct ScenarioResult {
  std::optional<LocalDateTime> data_date;
  std::optional<LocalDateTime> p6_finish;
  std::optional<LocalDateTime> base_finish;
  std::optional<LocalDateTime> scenario_finish;
  std::optional<double> finish_delta_days;
  bool engine_matches_p6 = false;
  uint64_t base_critical = 0;
  uint64_t scenario_critical = 0;
  std::vector<EditOutcome> outcomes;
  uint64_t edits_applied = 0;
  uint64_t edits_failed = 0;
  std::vector<ScenarioMilestone> milestones;
  wire::CompareResult comparison;
  std::vector<cpm::CpmWarning> diagnostics;
  double elapsed_ms = 0.0;
};

Json scenario_milestone_to_json(const ScenarioMilestone& milestone);
void write_scenario_milestone(ReplyOut& out, const ScenarioMilestone& milestone);  // the same as text
// The fifteen keys; missing dates and figures null, lists never null.
Json scenario_result_to_json(const ScenarioResult& result);
// The same written as text.
void write_scenario_result(ReplyOut& out, const ScenarioResult& result);

}  // namespace norvo::wire
