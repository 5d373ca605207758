#pragma once
// Per-resource, per-day demand and capacity of one scheduled project, summarised per week: the common
// core of the loading profile and of levelling.
//
// Days are whole local days in the engine's minute count (a day number is minutes / 1440, rounded down);
// demand is in the units of the assignments' remaining quantity. Nothing here fails: data the profile
// cannot use (an assignment of no resource, an activity without engine dates or calendar, a span without
// working time) is left out.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "norvo/cpm/calendar.hpp"
#include "norvo/cpm/result.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/wire/resource_loading.hpp"

namespace norvo::planning {

// What the profile needs of one project; borrows the schedule.
struct ResourceContext {
  int64_t project_id = 0;
  std::optional<int64_t> default_calendar_id;
  std::reference_wrapper<const Schedule> schedule;
  std::vector<const ResourceAssignment*> assignments;  // open: of the project, a resource, remaining units > 0
  std::unordered_map<int64_t, cpm::WorkCalendar> calendars;
  std::unordered_map<int64_t, double> max_units_per_hr;  // the rate in force at the data date
};

// Resource id to units per day; every value above 0.
using LimitsMap = std::map<int64_t, double>;

struct AssignmentSpread {
  int64_t resource_id = 0;
  int64_t first_day = 0;      // grid index of the spread's first day
  std::vector<double> units;  // per day from first_day on; may run past the grid
};

// The day grid: entry 0 is the data date's day. Maps are ordered by id so that every walk over them,
// and every total summed along it, comes out the same on every run.
struct DailyDemand {
  std::map<int64_t, std::vector<double>> demand;
  std::map<int64_t, std::vector<AssignmentSpread>> spreads;  // by activity id
  std::map<int64_t, std::vector<double>> capacity;           // only resources with demand and a limit or rate
  int64_t first_day = 0;
  int64_t days = 1;
};

using wire::ResourceLoading;
using wire::ResourceProfile;

inline constexpr double kOverloadTolerance = 0.000001;
inline constexpr int64_t kMaxGridDays = 20000;

ResourceContext build_resource_context(const Schedule& schedule, int64_t project_id);

// Keys read as whole decimal numbers ("+12" and "12" are one id); other keys and limits not above 0 dropped.
LimitsMap limits_by_resource(const std::map<std::string, double>& configured);

const cpm::WorkCalendar* resource_calendar(const ResourceContext& context, int64_t resource_id);

// Working hours per working day of a standard week of the calendar; 8 without a working day.
double hours_per_work_day(const cpm::WorkCalendar& calendar);

// What an assignment's spread depends on besides its activity's dates; `calendar` is none when the
// assignment is never spread (its activity is not the project's, is completed or has no calendar).
struct AssignmentSource {
  int64_t activity_id = 0;
  int64_t resource_id = 0;
  double units = 0.0;
  const cpm::WorkCalendar* calendar = nullptr;
};

// One source per open assignment of the context, in the context's order; borrows the context.
std::vector<AssignmentSource> assignment_sources(const ResourceContext& context);
// The grid's first day and length for a result, or for a data date and a finish in engine minutes.
void set_grid_span(DailyDemand& grid, const cpm::CpmResult& result);
void set_grid_span(DailyDemand& grid, int64_t data_minute, std::optional<int64_t> finish_minute);
// The minutes an activity's work spreads over (from the data date on), none without engine dates.
std::optional<std::pair<int64_t, int64_t>> spread_span(const cpm::CpmActivityResult& row, int64_t data_minute);
// The assignment's units over working time from `start` to `end`; none without working time.
std::optional<AssignmentSpread> spread_assignment(const AssignmentSource& source, int64_t start, int64_t end,
                                                  int64_t grid_first_day);
// Adds a spread to a resource's line of `days` grid days.
void add_spread(std::vector<double>& line, const AssignmentSpread& spread, int64_t days);

// The demand and spreads of the grid, without capacities.
DailyDemand spread_resource_demand(const ResourceContext& context, const cpm::CpmResult& result);
// One resource's capacity on `days` grid days from day number `first_day`; none without limit and rate.
std::optional<std::vector<double>> resource_capacity(const ResourceContext& context, const LimitsMap& limits,
                                                     int64_t resource_id, int64_t first_day, int64_t days);

DailyDemand daily_resource_demand(const ResourceContext& context, const cpm::CpmResult& result,
                                  const LimitsMap& limits);

ResourceLoading build_resource_loading(const ResourceContext& context, const cpm::CpmResult& result,
                                       const LimitsMap& limits);
// The summary of a demand grid already made from the same inputs.
ResourceLoading resource_loading_from(const ResourceContext& context, const cpm::CpmResult& result,
                                      const LimitsMap& limits, const DailyDemand& grid);

}  // namespace norvo::planning
