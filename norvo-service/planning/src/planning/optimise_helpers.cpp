/*
 * Turns calendars and productivity factors into the figures and edits that a planning run uses. An
 * hours-per-day context is built once for a project and then asked per calendar, and each factor
 * that would change durations becomes one bulk duration edit, in the order given.
 */
#include "norvo/planning/optimise_helpers.hpp"

#include <cmath>

#include "norvo/analytics/hours_per_day.hpp"
#include "norvo/planning/scenario_run.hpp"
#include "norvo/text/number.hpp"

namespace norvo::planning {

double HoursPerDayContext::of(const std::optional<int64_t>& calendar_id) const {
  // A missing id and an id with no entry in the map both end at the default.
  if (calendar_id)
    if (auto it = calendar_hours.find(*calendar_id); it != calendar_hours.end()) return it->second;
  return default_hours_per_day;
}

HoursPerDayContext hours_per_day_context(const Schedule& schedule, int64_t project_id) {
  HoursPerDayContext context;
  context.calendar_hours = analytics::calendar_hours_per_day(schedule);
  for (const Project& p : schedule.projects) {
    if (p.id != project_id) continue;
    // The context's initial default stands if the project, its default calendar or that calendar's
    // hours can't be found.
    if (p.default_calendar_id)
      if (auto it = context.calendar_hours.find(*p.default_calendar_id); it != context.calendar_hours.end())
        context.default_hours_per_day = it->second;
    break;
  }
  return context;
}

std::optional<wire::Edit> productivity_factor_edit(const wire::ProductivityFactor& factor) {
  // The negated comparisons also reject a NaN percentage. A factor at 100 would change nothing, so
  // it gives no edit.
  if (!factor.enabled || !(factor.factor_pct > 0.0) || !(std::fabs(factor.factor_pct - 100.0) > 1e-9))
    return std::nullopt;
  wire::Edit edit;
  edit.id = "prod-" + factor.id;
  edit.enabled = true;
  edit.note = factor.label + " at " + plain_number_text(factor.factor_pct) + "% productivity";
  // Work at 80% takes 100/80 = 1.25 times as long, so the edit carries 25; at 125% it carries -20.
  edit.op = wire::BulkDurationEdit{factor.scope, round2((100.0 / factor.factor_pct - 1.0) * 100.0)};
  return edit;
}

std::vector<wire::Edit> collect_factor_edits(const std::vector<wire::ProductivityFactor>& factors) {
  std::vector<wire::Edit> edits;
  for (const auto& factor : factors)
    if (auto edit = productivity_factor_edit(factor)) edits.push_back(std::move(*edit));
  return edits;
}

}  // namespace norvo::planning
