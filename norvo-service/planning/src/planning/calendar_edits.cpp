// The calendar operations: move activities between calendars, replace a work week, set exceptions on
// a date range and copy a calendar for the scenario.
#include <algorithm>
#include <cmath>

#include "edit_context.hpp"
#include "norvo/analytics/scope.hpp"
#include "norvo/text/datetime_text.hpp"
#include "norvo/text/number.hpp"

namespace norvo::planning {

namespace {

// The value counts minutes from midnight, so 450 becomes 07:30 and the end-of-day value 1440
// becomes 24:00.
void append_clock(std::string& out, uint16_t minutes) {
  append_zero_padded(out, minutes / 60, 2);
  out += ':';
  append_zero_padded(out, minutes % 60, 2);
}

// Sums end minus start, so it relies on periods that passed validate_work_periods: a reversed
// period would distort the total and overlapping ones would count twice.
unsigned day_minutes(const std::vector<WorkPeriod>& day) {
  unsigned total = 0;
  for (const WorkPeriod& p : day) total += p.end_min - p.start_min;
  return total;
}

// Indexed by the same day number as a calendar's week, so element 0 of a week is Sunday.
constexpr std::array<std::string_view, 7> kDayNames = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};

}  // namespace

// Takes the periods by value, so sorting leaves the caller's list alone and the sorted list is the
// one to store. An empty list passes and stands for a day without work.
Result<std::vector<WorkPeriod>> validate_work_periods(std::vector<WorkPeriod> periods) {
  for (const WorkPeriod& p : periods)
    if (!(p.start_min < p.end_min && p.end_min <= 1440)) {
      std::string message = "invalid work period ";
      append_clock(message, p.start_min);
      message += "\u2013";
      append_clock(message, p.end_min);
      return Error(std::move(message));
    }
  // Once the list is sorted by start, comparing neighbours is enough to find any overlap. Periods
  // that only touch are accepted: 08:00–12:00 and 12:00–17:00 pass because 720 is not less than
  // 720.
  std::sort(periods.begin(), periods.end(), [](const WorkPeriod& a, const WorkPeriod& b) {
    return a.start_min != b.start_min ? a.start_min < b.start_min : a.end_min < b.end_min;
  });
  for (std::size_t i = 1; i < periods.size(); ++i)
    if (periods[i].start_min < periods[i - 1].end_min) return Error("work periods overlap");
  return periods;
}

Result<Applied> apply_calendar(EditContext& ctx, const wire::CalendarEdit& e) {
  auto index = find_activity_by_code(ctx, e.activity);
  if (!index) return index.take_error();
  auto cal = find_calendar(ctx, e.calendar_id);
  if (!cal) return cal.take_error();
  Activity& a = ctx.schedule->activities[*index];
  // The old hours must be read before the next line replaces the calendar id, or both sides of the
  // ratio would come from the new calendar.
  const double old_h = calendar_hours_for(ctx, a.calendar_id);
  a.calendar_id = e.calendar_id;
  const auto it = ctx.calendar_hours.find(e.calendar_id);
  // A calendar with no hours entry is taken to have the old hours, which makes the difference zero
  // and leaves the durations as they are.
  const double new_h = it != ctx.calendar_hours.end() ? it->second : old_h;
  // Durations are stored in hours, so they are scaled to keep the same number of days: 40 h at 8
  // h/day is 5 days and becomes 50 h at 10 h/day. Once an activity has started, only its remaining
  // part is scaled and the original duration stays.
  if (std::abs(new_h - old_h) > 0.000001 && a.status != ActivityStatus::Completed && !is_milestone(a.kind)) {
    a.remaining_duration_hrs *= new_h / old_h;
    if (a.status == ActivityStatus::NotStarted) a.original_duration_hrs *= new_h / old_h;
  }
  return Applied{a.code + " calendar \u2192 " + (*cal)->name +
                     (a.kind == ActivityKind::ResourceDependent
                          ? " (resource-dependent: the primary resource calendar still drives it)"
                          : ""),
                 {a.code}};
}

// Changes only the calendar id and leaves durations in hours untouched, unlike apply_calendar, so
// the same work may span a different number of days afterwards.
Result<Applied> apply_bulk_calendar(EditContext& ctx, const wire::BulkCalendarEdit& e) {
  auto cal = find_calendar(ctx, e.calendar_id);
  if (!cal) return cal.take_error();
  const auto selected = analytics::resolve_scope(*ctx.schedule, ctx.project_id, e.scope, true, false);
  if (selected.empty()) return Error("no open activities match the selection");
  Applied out;
  std::size_t resource_dependent = 0;
  for (std::size_t i : selected) {
    Activity& a = ctx.schedule->activities[i];
    // Activities already on this calendar are left out of the affected list and of the count in
    // the message.
    if (a.calendar_id == e.calendar_id) continue;
    a.calendar_id = e.calendar_id;
    out.affected.push_back(a.code);
    if (a.kind == ActivityKind::ResourceDependent) ++resource_dependent;
  }
  out.message = std::to_string(out.affected.size()) + " activities \u2192 calendar " + (*cal)->name;
  if (resource_dependent > 0)
    out.message += " (" + std::to_string(resource_dependent) + " resource-dependent keep their resource calendar)";
  return out;
}

// Every check comes before the first write to the calendar, so a rejected edit leaves both the
// calendar and the hours table unchanged.
Result<Applied> apply_calendar_week(EditContext& ctx, const wire::CalendarWeekEdit& e) {
  if (e.week.size() != 7) return Error("a work week needs 7 days");
  WorkWeek week;
  for (std::size_t d = 0; d < 7; ++d) {
    auto day = validate_work_periods(e.week[d]);
    if (!day) return day.take_error();
    week[d] = std::move(*day);
  }
  if (std::all_of(week.begin(), week.end(), [](const auto& day) { return day.empty(); }))
    return Error("the work week has no working time");
  auto cal = find_calendar(ctx, e.calendar_id);
  if (!cal) return cal.take_error();
  unsigned longest = 0, total = 0;
  for (const auto& day : week) {
    longest = std::max(longest, day_minutes(day));
    total += day_minutes(day);
  }
  // The longest day sets the hours per day unless the edit gives a positive value. Five 8 h days
  // and a 4 h Saturday give 8.0 h/day and 44.0 h/week.
  double per_day = longest / 60.0;
  if (e.hours_per_day && *e.hours_per_day > 0) per_day = *e.hours_per_day;
  const double per_week = total / 60.0;
  // "fewer" days when a day now holds more hours than this calendar's day held before.
  const double before = calendar_hours_for(ctx, e.calendar_id);
  Calendar& c = **cal;
  c.week = std::move(week);
  c.hours_per_day = per_day;
  c.hours_per_week = per_week;
  // The table is what later edits in this context read for day conversions, so it must change
  // along with the calendar. The previous value was taken above for the message.
  ctx.calendar_hours[e.calendar_id] = per_day;
  std::string days;
  for (std::size_t d = 0; d < 7; ++d)
    if (!c.week[d].empty()) {
      if (!days.empty()) days += ' ';
      days += kDayNames[d];
    }
  std::string message = c.name + " work week \u2192 " + days + " (";
  append_fixed_decimals(message, per_week, 1);
  message += " h/week, ";
  append_fixed_decimals(message, per_day, 1);
  message += " h/day); durations stay in hours, so they take ";
  message += per_day > before + 1e-9 ? "fewer" : "the same or more";
  message += " days";
  return Applied{std::move(message), codes_on_calendar(ctx, e.calendar_id)};
}

Result<Applied> apply_calendar_exceptions(EditContext& ctx, const wire::CalendarExceptionsEdit& e) {
  if (e.to < e.from) return Error("the end date is before the start date");
  const int64_t first = days_from_civil(e.from), last = days_from_civil(e.to);
  // Both ends are included, so the limit lets through at most 3661 dates.
  if (last - first > 3660) return Error("date range longer than 10 years");
  auto periods = validate_work_periods(e.periods);
  if (!periods) return periods.take_error();
  auto cal = find_calendar(ctx, e.calendar_id);
  if (!cal) return cal.take_error();
  Calendar& c = **cal;
  // An absent filter, or any text other than these two, leaves both flags false, and then every
  // date in the range is set.
  const bool only_work = e.only && *e.only == "work";
  const bool only_nonwork = e.only && *e.only == "nonwork";
  std::size_t count = 0;
  for (int64_t day = first; day <= last; ++day) {
    const LocalDate date = civil_from_days(day);
    const auto ex = c.exceptions.find(date);
    // An existing exception outranks the weekly pattern, and an exception with no periods means a
    // day off. The state is read before the date is overwritten, so the filters judge the calendar
    // as it was.
    const bool working = ex != c.exceptions.end() ? !ex->second.empty() : !c.week[weekday_from_days(day)].empty();
    if (only_work && !working) continue;
    if (only_nonwork && working) continue;
    // Replaces any earlier exception on that date instead of merging with it. With the "work"
    // filter, a plain Monday to Friday week and a Monday to Sunday range, five dates are written
    // and counted.
    c.exceptions.insert_or_assign(date, *periods);
    ++count;
  }
  std::string message = c.name + ": " + (periods->empty() ? "non-work on" : "working time set on") + " " +
                        std::to_string(count) + " day(s) " + short_date_text(e.from) + "\u2013" + short_date_text(e.to);
  if (e.label) message += " (" + *e.label + ")";
  return Applied{std::move(message), codes_on_calendar(ctx, e.calendar_id)};
}

Result<Applied> apply_create_calendar(EditContext& ctx, const wire::CreateCalendarEdit& e) {
  // Negative ids keep scenario calendars apart from the others, and the index check below keeps
  // each id unique.
  if (e.new_calendar_id >= 0) return Error("scenario calendars use negative ids");
  if (ctx.calendar_index.contains(e.new_calendar_id))
    return Error("calendar " + int_text(e.new_calendar_id) + " already exists");
  auto source = find_calendar(ctx, e.from_calendar_id);
  if (!source) return source.take_error();
  Calendar copy = **source;
  const std::string source_name = copy.name;
  copy.id = e.new_calendar_id;
  copy.name = e.name;
  copy.kind = "CA_Project";
  copy.project_id = ctx.project_id;
  copy.is_default = false;
  // Falls back to 8 hours when the source has no positive hours per day, so that later divisions
  // by this entry have a usable value.
  ctx.calendar_hours[e.new_calendar_id] = copy.hours_per_day && *copy.hours_per_day > 0 ? *copy.hours_per_day : 8.0;
  // The size before push_back is the position the new calendar will take, so this line has to come
  // before the append.
  ctx.calendar_index.emplace(e.new_calendar_id, ctx.schedule->calendars.size());
  ctx.schedule->calendars.push_back(std::move(copy));
  return Applied{"new calendar '" + e.name + "' copied from " + source_name, {}};
}

}  // namespace norvo::planning
