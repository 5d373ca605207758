#pragma once
// Productivity factor groups: their remaining days and labour cost at the assumed productivity, what
// their completed work achieved, and the scenario of the duration changes they imply.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "norvo/text/result.hpp"
#include "norvo/wire/prepared_run.hpp"
#include "norvo/wire/productivity_factor.hpp"
#include "norvo/wire/productivity_result.hpp"

namespace norvo::planning {

// Group rows and totals describe the prepared schedule without the base edits; `result` is the scenario
// run of the base edits followed by the factor edits. Fails only when that run fails.
Result<wire::ProductivityResult> run_productivity(const wire::PreparedRun& prepared, int64_t project_id,
                                                  const std::vector<wire::ProductivityFactor>& factors,
                                                  const std::vector<wire::Edit>& base_edits,
                                                  const std::string& base_label);

// Planned hours over actual working hours of the scope's completed work, in percent; none with fewer than
// three measured activities. An activity counts only where its calendar gives its planned span (when it
// has one) its planned duration, to within 1 % or a minute: planned and actual are then measured alike.
std::optional<wire::ObservedProductivity> observed_productivity(const Schedule& schedule, int64_t project_id,
                                                                const wire::ProductivityFactor& factor);

}  // namespace norvo::planning
