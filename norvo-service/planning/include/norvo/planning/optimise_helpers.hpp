#pragma once
// Small pieces the planners share: working-day lengths, productivity factor edits and a total order
// on doubles for their sorts.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "norvo/model/schedule.hpp"
#include "norvo/wire/edit.hpp"
#include "norvo/wire/productivity_factor.hpp"

namespace norvo::planning {

struct HoursPerDayContext {
  std::unordered_map<int64_t, double> calendar_hours;  // hours per working day by calendar id
  double default_hours_per_day = 8.0;                  // the project's default calendar, else 8
  // The activity's calendar when known, else the project's default.
  double of(const std::optional<int64_t>& calendar_id) const;
};

HoursPerDayContext hours_per_day_context(const Schedule& schedule, int64_t project_id);

// "prod-{id}" bulkDuration edit of pct (100 / factorPct - 1) * 100 to two decimals; none for a factor
// that is disabled, not above 0 or within 1e-9 of 100.
std::optional<wire::Edit> productivity_factor_edit(const wire::ProductivityFactor& factor);
std::vector<wire::Edit> collect_factor_edits(const std::vector<wire::ProductivityFactor>& factors);

// Sort keys on doubles that never break a sort: every finite value in its order, then the rest
// (infinities and NaN) equal to each other. `descending` flips the finite order only.
inline bool finite_first_less(double a, double b, bool descending = false) {
  const bool fa = a - a == 0.0, fb = b - b == 0.0;  // finite
  if (fa != fb) return fa;
  if (!fa) return false;
  return descending ? a > b : a < b;
}

}  // namespace norvo::planning
