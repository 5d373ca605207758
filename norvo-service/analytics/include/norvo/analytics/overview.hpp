#pragma once
// The project overview on P6's stored dates: finishes and variance, status counts, float, progress,
// the S-curve, milestones, WBS progress, a preliminary health score and the risk indicators.
#include <cstdint>
#include <optional>
#include <vector>

#include "norvo/analytics/hours_per_day.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/wire/overview_result.hpp"
#include "norvo/wire/thresholds.hpp"

namespace norvo::analytics {

// None when the schedule holds no project with that id; runs no engine.
std::optional<wire::ProjectOverview> build_project_overview(const Schedule& schedule, int64_t project_id,
                                                            double near_critical_days,
                                                            const wire::Thresholds& thresholds);

// Progress of an activity by its remaining duration: 1 completed, 0 not started, in progress the
// share of original duration done, clamped to 0..1 (0 without an original duration).
double progress_fraction(const Activity& activity);

// Share of the span from `start` to `finish` elapsed at `moment`, in whole minutes; 1 for a span
// shorter than a minute once past its start.
double linear_fraction(const LocalDateTime& start, const LocalDateTime& finish, const LocalDateTime& moment);

// What the three series are built from: the counted activities (neither level of effort nor WBS
// summary) in schedule order, their weights (original hours, 0 when negative or not a number) and
// their hours per day.
struct OverviewActivities {
  std::vector<const Activity*> counted;
  std::vector<double> weights;
  std::vector<double> hours_per_day;
  double total_weight = 0.0;
};

// Monthly planned and forecast percent complete; empty without weight or dates; at most 600 points.
std::vector<wire::SCurvePoint> overview_s_curve(const OverviewActivities& activities);

// The next open milestones from the data date on (all without one), undated first, at most 12.
std::vector<wire::UpcomingMilestone> upcoming_milestones(const std::vector<const Activity*>& project_activities,
                                                         const HoursPerDayTable& hours, double project_hours_per_day,
                                                         double critical_float_hrs,
                                                         const std::optional<LocalDateTime>& data_date);

// One row per top-level WBS node that holds counted activities, by seq then code.
std::vector<wire::WbsProgressRow> wbs_breakdown(const Schedule& schedule, int64_t project_id,
                                                const OverviewActivities& activities, double critical_float_hrs);

}  // namespace norvo::analytics
