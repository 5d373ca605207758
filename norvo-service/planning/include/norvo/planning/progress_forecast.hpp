#pragma once
// Progress against a baseline with earned value and earned schedule, on the dates P6 stored, with the
// trend across the loaded updates of the same project. Runs no engine.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "norvo/model/schedule.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/progress_result.hpp"

namespace norvo::planning {

// One loaded update of the project.
struct ProgressUpdate {
  std::shared_ptr<const Schedule> schedule;
  int64_t project_id = 0;
  std::string label;
};

inline constexpr const char* kNothingToMeasure =
    "the baseline has no dated activities with duration or cost to measure progress against";

// Fails with kNothingToMeasure when the baseline has no dated weight, or when the update at
// `current_index` lacks its project or a data date. Other updates without either are left out.
Result<wire::ProgressForecast> forecast_progress(const Schedule& baseline, int64_t baseline_project_id,
                                                 const std::string& baseline_label,
                                                 const std::vector<ProgressUpdate>& updates, size_t current_index);

// The earned-value progress of a matched activity: completed 1, not started 0; in progress the
// physical percent where P6 uses it, else by remaining duration, else one half.
double earned_fraction(const Activity& activity);

}  // namespace norvo::planning
