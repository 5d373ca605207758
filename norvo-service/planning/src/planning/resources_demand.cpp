// The resource demand profile: assignments spread over working time day by day, capacities from limits
// or rates, and the weekly summary.
#include "norvo/planning/resources_demand.hpp"

#include <algorithm>
#include <cmath>

#include "norvo/model/schedule_queries.hpp"
#include "norvo/text/number.hpp"

namespace norvo::planning {

namespace {

constexpr int64_t kMinutesPerDay = cpm::kMinutesPerDay;

// Plain division rounds toward zero, which would put minutes before the epoch on the wrong day: -1
// / 1440 gives 0, while this gives -1, the day before.
int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Whether a rate row replaces the kept one: the latest start wins, a dated row beats an undated one, and
// among equals the later row.
bool replaces(const ResourceRate& next, const ResourceRate& kept) {
  if (next.start_date && kept.start_date) return *next.start_date >= *kept.start_date;
  if (next.start_date) return true;
  return !kept.start_date;
}

int64_t day_minutes(const cpm::WorkCalendar& calendar, int64_t day) {
  return cpm::working_minutes_between(calendar, day * kMinutesPerDay, day * kMinutesPerDay + kMinutesPerDay);
}

}  // namespace

// The context keeps a reference to the schedule and pointers to its assignments, so the schedule
// must stay alive and unchanged while the context is in use.
ResourceContext build_resource_context(const Schedule& schedule, int64_t project_id) {
  ResourceContext context{project_id, std::nullopt, std::cref(schedule), {}, {}, {}};
  const Project* project = find_project(schedule, project_id);
  std::optional<LocalDateTime> data_date;
  if (project) {
    context.default_calendar_id = project->default_calendar_id;
    data_date = project->data_date;
  }
  std::unordered_map<int64_t, const ResourceRate*> kept;
  for (const ResourceRate& rate : schedule.resource_rates) {
    // Rows with no positive rate are ignored, so a resource that has only such rows gets no entry
    // and no capacity from rates.
    if (!rate.max_units_per_hr || !(*rate.max_units_per_hr > 0.0)) continue;
    // A rate that starts after the data date is not in force yet. With a data date of 1 May and
    // rows from January, April and July, July is skipped and April replaces January. Without a
    // data date no row is skipped here.
    if (rate.start_date && data_date && *rate.start_date > *data_date) continue;
    auto [it, fresh] = kept.try_emplace(rate.resource_id, &rate);
    if (!fresh && replaces(rate, *it->second)) it->second = &rate;
  }
  for (const auto& [id, rate] : kept) context.max_units_per_hr[id] = *rate->max_units_per_hr;
  for (const Calendar& calendar : schedule.calendars)
    context.calendars.insert_or_assign(calendar.id, cpm::work_calendar_from(calendar, false));
  // Only work still to be done in this project counts. The check for a resource id matters later,
  // since assignment_sources reads that id without testing it.
  for (const ResourceAssignment& a : schedule.assignments)
    if (a.project_id == project_id && a.remaining_units > 0.0 && a.resource_id) context.assignments.push_back(&a);
  return context;
}

// Keys are resource ids written as text. A key that is not a number, or a limit that is not above
// zero, is dropped, so a limit of 0 does not mean "no capacity": the resource falls back to its
// rate.
LimitsMap limits_by_resource(const std::map<std::string, double>& configured) {
  LimitsMap limits;
  for (const auto& [key, value] : configured) {
    const auto id = parse_decimal_int(key);
    if (!id || !(value > 0.0)) continue;
    limits[*id] = value;
  }
  return limits;
}

const cpm::WorkCalendar* resource_calendar(const ResourceContext& context, int64_t resource_id) {
  std::optional<int64_t> calendar_id = context.default_calendar_id;
  for (const Resource& r : context.schedule.get().resources)
    if (r.id == resource_id) {
      // The resource's own calendar takes the place of the project default. If that calendar is
      // not in the context the result is null; the default is not tried again.
      if (r.calendar_id) calendar_id = r.calendar_id;
      break;
    }
  if (!calendar_id) return nullptr;
  auto it = context.calendars.find(*calendar_id);
  return it == context.calendars.end() ? nullptr : &it->second;
}

// The average over the working days of one ordinary week. Four days of 9 h and one of 4 h make 40
// h over 5 days, so 8 h. A calendar with no working day at all is taken as 8 h.
double hours_per_work_day(const cpm::WorkCalendar& calendar) {
  constexpr int64_t kFixedWeekDay = 739000;  // Sunday 3993-04-25: far from any schedule's exceptions
  int64_t count = 0, minutes = 0;
  for (int64_t d = 0; d < 7; ++d) {
    const int64_t m = day_minutes(calendar, kFixedWeekDay + d);
    if (m > 0) {
      ++count;
      minutes += m;
    }
  }
  if (count == 0) return 8.0;
  return static_cast<double>(minutes) / static_cast<double>(count) / 60.0;
}

std::vector<AssignmentSource> assignment_sources(const ResourceContext& context) {
  std::unordered_map<int64_t, const Activity*> activities;
  for (const Activity& a : context.schedule.get().activities)
    if (a.project_id == context.project_id) activities[a.id] = &a;
  std::vector<AssignmentSource> sources;
  sources.reserve(context.assignments.size());
  for (const ResourceAssignment* assignment : context.assignments) {
    // The calendar starts as null and stays so for completed activities, activities outside the
    // project and calendars that are not found. The source is still listed, and spread_assignment
    // later declines it.
    AssignmentSource source{assignment->activity_id, *assignment->resource_id, assignment->remaining_units, nullptr};
    auto act = activities.find(assignment->activity_id);
    if (act != activities.end() && act->second->status != ActivityStatus::Completed) {
      const Activity& activity = *act->second;
      // Demand follows the activity's calendar, while capacity follows the resource's, so work can
      // fall on days when the resource has no capacity.
      const std::optional<int64_t> calendar_id =
          activity.calendar_id ? activity.calendar_id : context.default_calendar_id;
      if (calendar_id)
        if (auto cal = context.calendars.find(*calendar_id); cal != context.calendars.end())
          source.calendar = &cal->second;
    }
    sources.push_back(source);
  }
  return sources;
}

void set_grid_span(DailyDemand& grid, int64_t data_minute, std::optional<int64_t> finish_minute) {
  grid.first_day = floor_div(data_minute, kMinutesPerDay);
  if (finish_minute) {
    const int64_t finish_day = floor_div(*finish_minute, kMinutesPerDay);
    // Runs from the data date through the finish day plus one more. Data date on day 104 and
    // finish on day 108 gives 108 - 104 + 2 = 6 days, 104 to 109. The clamp keeps at least one day
    // when the finish lies before the data date, and caps very long projects.
    grid.days = std::clamp<int64_t>(finish_day - grid.first_day + 2, 1, kMaxGridDays);
  } else {
    grid.days = 2;
  }
}

void set_grid_span(DailyDemand& grid, const cpm::CpmResult& result) {
  set_grid_span(grid, cpm::datetime_to_minutes(result.data_date),
                result.project_finish ? std::optional(cpm::datetime_to_minutes(*result.project_finish)) : std::nullopt);
}

std::optional<std::pair<int64_t, int64_t>> spread_span(const cpm::CpmActivityResult& row, int64_t data_minute) {
  if (!row.early_start || !row.early_finish) return std::nullopt;
  // The start is held at the data date because the units are remaining work. The end may then lie
  // at or before the start, a case that spread_assignment handles.
  return std::pair{std::max(data_minute, cpm::datetime_to_minutes(*row.early_start)),
                   cpm::datetime_to_minutes(*row.early_finish)};
}

std::optional<AssignmentSpread> spread_assignment(const AssignmentSource& source, int64_t start, int64_t end,
                                                  int64_t grid_first_day) {
  if (!source.calendar) return std::nullopt;
  AssignmentSpread spread;
  spread.resource_id = source.resource_id;
  const int64_t start_day = floor_div(start, kMinutesPerDay);
  // With no time left between start and end, all units fall on the start day, whether or not it is
  // a working day.
  if (start >= end) {
    spread.units = {source.units};
  } else {
    // The end is exclusive, so a finish at midnight belongs to the day before: an end of minute
    // 2880 gives last day 1, not 2.
    const int64_t last_day = floor_div(end - 1, kMinutesPerDay);
    std::vector<int64_t> weights;
    weights.reserve(static_cast<size_t>(last_day - start_day + 1));
    int64_t total = 0;
    for (int64_t d = start_day; d <= last_day; ++d) {
      const int64_t a = std::max(start, d * kMinutesPerDay);
      const int64_t b = std::min((d + 1) * kMinutesPerDay, end);
      const int64_t w = a < b ? cpm::working_minutes_between(*source.calendar, a, b) : 0;
      weights.push_back(w);
      total += w;
    }
    // No working time in the span means there is nothing to share the units over, and dividing by
    // the total would fail.
    if (total <= 0) return std::nullopt;
    spread.units.reserve(weights.size());
    // Each day gets its share of the working minutes. With 12 units over an afternoon of 240
    // minutes and a full day of 480, the days get 4 and 8.
    for (int64_t w : weights)
      spread.units.push_back(static_cast<double>(w) * source.units / static_cast<double>(total));
  }
  spread.first_day = std::max<int64_t>(start_day - grid_first_day, 0);
  return spread;
}

void add_spread(std::vector<double>& line, const AssignmentSpread& spread, int64_t days) {
  for (size_t i = 0; i < spread.units.size(); ++i) {
    // The index cannot be negative because first_day is clamped at 0. Units past the end of the
    // grid are left out of the line but stay in the spread itself. The line must already hold
    // `days` entries.
    const int64_t at = spread.first_day + static_cast<int64_t>(i);
    if (at < days) line[static_cast<size_t>(at)] += spread.units[i];
  }
}

DailyDemand spread_resource_demand(const ResourceContext& context, const cpm::CpmResult& result) {
  DailyDemand grid;
  set_grid_span(grid, result);
  const int64_t data_minute = cpm::datetime_to_minutes(result.data_date);
  std::unordered_map<int64_t, const cpm::CpmActivityResult*> rows;
  rows.reserve(result.activities.size());
  for (const auto& row : result.activities) rows[row.activity_id] = &row;

  for (const AssignmentSource& source : assignment_sources(context)) {
    auto row = rows.find(source.activity_id);
    if (row == rows.end()) continue;
    const auto span = spread_span(*row->second, data_minute);
    if (!span) continue;
    auto spread = spread_assignment(source, span->first, span->second, grid.first_day);
    if (!spread) continue;
    auto& line = grid.demand[spread->resource_id];
    // The line is created with the first spread for a resource, so resources without any spread
    // work do not appear in the demand. A grid has at least one day, so an empty line reliably
    // means a new one.
    if (line.empty()) line.assign(static_cast<size_t>(grid.days), 0.0);
    add_spread(line, *spread, grid.days);
    grid.spreads[source.activity_id].push_back(std::move(*spread));
  }
  return grid;
}

std::optional<std::vector<double>> resource_capacity(const ResourceContext& context, const LimitsMap& limits,
                                                     int64_t resource_id, int64_t first_day, int64_t days) {
  auto rate_it = context.max_units_per_hr.find(resource_id);
  auto limit_it = limits.find(resource_id);
  const bool has_rate = rate_it != context.max_units_per_hr.end();
  const bool has_limit = limit_it != limits.end();
  // No limit and no rate means the capacity is unknown, which is kept apart from a capacity of
  // zero.
  if (!has_rate && !has_limit) return std::nullopt;
  const cpm::WorkCalendar* calendar = resource_calendar(context, resource_id);
  std::vector<double> capacity(static_cast<size_t>(std::max<int64_t>(days, 0)), 0.0);
  for (int64_t i = 0; i < days; ++i) {
    double c = 0.0;
    if (calendar) {
      // A configured limit wins over the rate and is a figure per day, given in full on any day
      // with working time. A rate is per hour and scales with the day: 2 units an hour over 480
      // minutes is 16.
      const int64_t m = day_minutes(*calendar, first_day + i);
      if (has_limit)
        c = m >= 1 ? limit_it->second : 0.0;
      else
        c = static_cast<double>(m) * rate_it->second / 60.0;
    } else {
      // Without a calendar every day counts as working, at 480 minutes for a rate.
      c = has_limit ? limit_it->second : 480.0 * rate_it->second / 60.0;
    }
    capacity[static_cast<size_t>(i)] = c;
  }
  return capacity;
}

DailyDemand daily_resource_demand(const ResourceContext& context, const cpm::CpmResult& result,
                                  const LimitsMap& limits) {
  DailyDemand grid = spread_resource_demand(context, result);
  for (const auto& [resource_id, line] : grid.demand)
    if (auto capacity = resource_capacity(context, limits, resource_id, grid.first_day, grid.days))
      grid.capacity.emplace(resource_id, std::move(*capacity));
  return grid;
}

ResourceLoading resource_loading_from(const ResourceContext& context, const cpm::CpmResult& result,
                                      const LimitsMap& limits, const DailyDemand& grid) {
  ResourceLoading loading;
  loading.data_date = result.data_date;
  loading.finish = result.project_finish;
  // Steps back to the Monday on or before the first day, with Sunday as weekday 0: a Wednesday is
  // 3, and (3 + 6) % 7 = 2 days back.
  const int64_t first_monday = grid.first_day - (cpm::weekday_of_day(grid.first_day) + 6) % 7;
  const int64_t last_day = grid.first_day + grid.days - 1;
  // If the grid runs from Wednesday, day 104, to day 109, the first Monday is day 102 and (109 -
  // 102) / 7 + 1 gives 2 weeks.
  const int64_t period_count = (last_day - first_monday) / 7 + 1;
  for (int64_t p = 0; p < period_count; ++p) loading.periods.push_back(civil_from_days(first_monday + 7 * p));

  std::unordered_map<int64_t, const Resource*> resources;
  for (const Resource& r : context.schedule.get().resources) resources.try_emplace(r.id, &r);

  for (const auto& demand_entry : grid.demand) {
    // Plain names: a lambda below captures them (clang 14 cannot capture structured bindings).
    const auto& resource_id = demand_entry.first;
    const auto& line = demand_entry.second;
    auto found = resources.find(resource_id);
    if (found == resources.end()) continue;
    const Resource& resource = *found->second;
    ResourceProfile row;
    row.id = resource_id;
    row.code = resource.short_name;
    row.name = resource.name;
    row.kind = resource.kind;
    row.demand.assign(static_cast<size_t>(period_count), 0.0);
    auto cap_it = grid.capacity.find(resource_id);
    const std::vector<double>* capacity = cap_it == grid.capacity.end() ? nullptr : &cap_it->second;
    // Weeks stay empty, not zero, for a resource whose capacity is unknown.
    row.capacity.assign(static_cast<size_t>(period_count), std::nullopt);
    std::optional<int64_t> peak_day;
    for (int64_t i = 0; i < grid.days; ++i) {
      const size_t period = static_cast<size_t>((grid.first_day + i - first_monday) / 7);
      const double d = line[static_cast<size_t>(i)];
      row.demand[period] += d;
      row.remaining_units += d;
      if (capacity) {
        const double c = (*capacity)[static_cast<size_t>(i)];
        row.capacity[period] = row.capacity[period].value_or(0.0) + c;
        // The tolerance keeps rounding in the spread shares from marking a fully used day as
        // overloaded. Once a day does count, the whole excess is added.
        if (d > c + kOverloadTolerance) {
          ++row.overloaded_days;
          row.excess_units += d - c;
        }
      }
      // The strict comparison keeps the earliest day when several share the peak.
      if (d > row.peak_per_day) {
        row.peak_per_day = d;
        peak_day = grid.first_day + i;
      }
    }
    if (peak_day) row.peak_date = civil_from_days(*peak_day);
    if (auto rate = context.max_units_per_hr.find(resource_id); rate != context.max_units_per_hr.end()) {
      const cpm::WorkCalendar* calendar = resource_calendar(context, resource_id);
      // Hours in an average working day times the hourly rate, so 8 h at 2 units gives 16 a day.
      // It is reported even when a configured limit takes its place below.
      row.p6_limit_per_day = (calendar ? hours_per_work_day(*calendar) : 8.0) * rate->second;
    }
    if (auto limit = limits.find(resource_id); limit != limits.end())
      row.limit_per_day = limit->second;
    else
      row.limit_per_day = row.p6_limit_per_day;
    // Counts activities, not assignments: one that uses this resource in two assignments adds 1.
    for (const auto& [activity_id, spreads] : grid.spreads)
      if (std::any_of(spreads.begin(), spreads.end(),
                      [&](const AssignmentSpread& s) { return s.resource_id == resource_id; }))
        ++row.activities;
    loading.resources.push_back(std::move(row));
  }
  // Most overloaded days first, then most remaining work; ties by id. Non-finite totals sort last.
  auto units_key = [](double v) { return std::isfinite(v) ? v : -INFINITY; };
  std::stable_sort(loading.resources.begin(), loading.resources.end(),
                   [&](const ResourceProfile& a, const ResourceProfile& b) {
                     if (a.overloaded_days != b.overloaded_days) return a.overloaded_days > b.overloaded_days;
                     // A NaN compares false with everything and would break the ordering the sort
                     // needs, so non-finite totals are replaced by a value that can be compared.
                     const double ua = units_key(a.remaining_units), ub = units_key(b.remaining_units);
                     if (ua != ub) return ua > ub;
                     return false;
                   });
  return loading;
}

ResourceLoading build_resource_loading(const ResourceContext& context, const cpm::CpmResult& result,
                                       const LimitsMap& limits) {
  return resource_loading_from(context, result, limits, daily_resource_demand(context, result, limits));
}

}  // namespace norvo::planning
