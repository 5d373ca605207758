// Steps 5 to 7 and 12: calendars with a usable week, WBS nodes, project names and calendar warnings.
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "builder/steps.hpp"
#include "builder/table_access.hpp"
#include "norvo/builder/value_conversions.hpp"
#include "norvo/text/number.hpp"
#include "norvo/xer/calendar.hpp"
#include "norvo/xer/values.hpp"

namespace norvo::builder {
namespace {

// One day with one period is enough; the length of that period is not looked at.
bool has_work(const WorkWeek& week) {
  return std::any_of(week.begin(), week.end(), [](const auto& day) { return !day.empty(); });
}

// Monday to Friday get exactly one period each; Sunday and Saturday keep what they hold.
void set_weekdays(WorkWeek& week, uint16_t start, uint16_t end) {
  // Day 0 is Sunday and day 6 Saturday, so 1 to 5 are Monday to Friday. Assigning replaces
  // whatever periods the day held instead of adding to them.
  for (std::size_t d = 1; d <= 5; ++d) week[d] = {WorkPeriod{start, end}};
}

// The week assumed for a calendar without a usable one: Monday to Friday, h hours from 08:00 (or ending
// at midnight when 08:00 plus h passes it), h being day_hr_cnt bounded to 1..24, or 8 when unreadable.
void give_hours_week(Calendar& c, std::optional<double> day_hours) {
  // NaN has to go before the clamp: it compares false with both bounds, would pass through
  // unchanged, and its cast to uint16_t below would be undefined. Infinity needs no such care, as
  // the clamp turns it into 24.
  double h = (day_hours && !std::isnan(*day_hours)) ? *day_hours : 8.0;
  h = std::clamp(h, 1.0, 24.0);
  // Times are minutes after midnight. With h = 8 the end is 480 + 480 = 960, so 08:00 to 16:00.
  // With h = 18 the sum 1560 is capped at 1440 and the start moves back to 1440 - 1080 = 360, so
  // 06:00 to midnight.
  const double end = std::trunc(std::min(480.0 + 60.0 * h, 1440.0));
  const double start = end == 1440.0 ? std::trunc(std::max(1440.0 - 60.0 * h, 0.0)) : 480.0;
  set_weekdays(c.week, static_cast<uint16_t>(start), static_cast<uint16_t>(end));
  c.parse_warnings.push_back("no usable work week — assumed Mon–Fri " + fixed_number_text(h) + "h/day");
}

// Calendars that store no week of their own take their base calendar's week (one level deep).
void resolve_base_weeks(std::vector<Calendar>& calendars, std::vector<int64_t> remembered) {
  // The ids are sorted because the loop below finds them by binary search.
  if (remembered.empty()) return;
  std::sort(remembered.begin(), remembered.end());
  // The weeks are copied before any calendar is changed, so the result does not depend on the
  // order of the calendars. If A is based on B and B itself waits for its base C, A sees B's week
  // as it was parsed, not the one B takes from C. Of two calendars with one id the later week
  // counts.
  std::map<int64_t, WorkWeek> weeks;
  for (const auto& c : calendars) weeks.insert_or_assign(c.id, c.week);
  for (auto& c : calendars) {
    if (!std::binary_search(remembered.begin(), remembered.end(), c.id)) continue;
    const WorkWeek* base = nullptr;
    if (c.base_calendar_id) {
      // A base that is found but has no working day is treated like one that is missing.
      if (auto it = weeks.find(*c.base_calendar_id); it != weeks.end() && has_work(it->second)) base = &it->second;
    }
    if (base) {
      c.week = *base;
    } else {
      // Here the day is fixed at 480 to 960 minutes; unlike in give_hours_week, the calendar's own
      // hours per day play no part.
      set_weekdays(c.week, 480, 960);
      c.parse_warnings.push_back("work week not stored and base calendar unavailable — assumed Mon–Fri 08:00–16:00");
    }
  }
}

// A calendar derived from a global calendar shares that calendar's dated exceptions, its own dates first.
void inherit_base_exceptions(std::vector<Calendar>& calendars) {
  // Exceptions are copied before any merging, so dates a global calendar gains in the loop below
  // are not passed on to calendars derived from it.
  std::map<int64_t, WorkExceptions> global;
  for (const auto& c : calendars)
    if (c.kind == "CA_Base") global.insert_or_assign(c.id, c.exceptions);
  if (global.empty()) return;
  for (auto& c : calendars) {
    if (!c.base_calendar_id) continue;
    const auto it = global.find(*c.base_calendar_id);
    if (it == global.end()) continue;
    // try_emplace leaves a date the calendar already has untouched. The periods of the two entries
    // are not merged: the calendar's own entry replaces the base's for that day.
    for (const auto& [date, periods] : it->second) c.exceptions.try_emplace(date, periods);
  }
}

}  // namespace

void build_calendars(const XerFile& file, Schedule& s, TextBounds& bounds) {
  std::vector<int64_t> remembered;
  if (const XerTable* t = find_table(file, "CALENDAR")) {
    const Column clndr_id(*t, "clndr_id"), data(*t, "clndr_data"), proj_id(*t, "proj_id"), base_id(*t, "base_clndr_id"),
        default_flag(*t, "default_flag"), day_hr(*t, "day_hr_cnt"), week_hr(*t, "week_hr_cnt");
    const TextColumn name(*t, "clndr_name", kNameBytes, bounds), type(*t, "clndr_type", kCodeBytes, bounds);
    // The reference c taken below is used only within its own row, since a later emplace_back may
    // move the elements if the vector grows.
    s.calendars.reserve(t->row_count());
    for (const XerRow row : t->rows()) {
      const auto id = parse_xer_id(clndr_id.value(row));
      if (!id) continue;
      ParsedCalendarData parsed = parse_calendar_data(data.value(row));
      Calendar& c = s.calendars.emplace_back();
      c.id = *id;
      c.name = name.text(row);
      c.kind = type.text(row);
      c.project_id = parse_xer_id(proj_id.value(row));
      c.base_calendar_id = parse_xer_id(base_id.value(row));
      c.is_default = xer_y_flag(default_flag.value(row));
      c.hours_per_day = xer_number(day_hr.value(row));
      c.hours_per_week = xer_number(week_hr.value(row));
      c.week = std::move(parsed.week);
      c.exceptions = std::move(parsed.exceptions);
      c.parse_warnings = std::move(parsed.warnings);

      // This reads the warnings from c, so it must follow the move out of parsed.
      const bool missing_week = std::any_of(c.parse_warnings.begin(), c.parse_warnings.end(),
                                            [](const std::string& w) { return is_missing_week_warning(w); });
      // A calendar that parsed but lacks a week and names a base is put off until all rows are
      // read, because the base may come later in the table. Otherwise a parsed week with work is
      // kept, and the rest get the assumed hours week.
      if (parsed.parsed && missing_week && c.base_calendar_id) {
        // The warning is dropped because resolve_base_weeks settles the week, and it adds a
        // warning of its own when the base is of no use.
        std::erase_if(c.parse_warnings, [](const std::string& w) { return is_missing_week_warning(w); });
        remembered.push_back(c.id);
      } else if (!(parsed.parsed && has_work(c.week))) {
        give_hours_week(c, c.hours_per_day);
      }
    }
  }
  resolve_base_weeks(s.calendars, std::move(remembered));
  inherit_base_exceptions(s.calendars);
}

void build_wbs_nodes(const XerFile& file, Schedule& s, TextBounds& bounds) {
  const XerTable* t = find_table(file, "PROJWBS");
  if (!t) return;
  const Column wbs_id(*t, "wbs_id"), proj_id(*t, "proj_id"), parent(*t, "parent_wbs_id"), seq(*t, "seq_num"),
      node_flag(*t, "proj_node_flag");
  const TextColumn short_name(*t, "wbs_short_name", kCodeBytes, bounds), name(*t, "wbs_name", kNameBytes, bounds),
      guid(*t, "guid", kCodeBytes, bounds);
  s.wbs.reserve(t->row_count());
  for (const XerRow row : t->rows()) {
    const auto id = parse_xer_id(wbs_id.value(row));
    const auto project = parse_xer_id(proj_id.value(row));
    if (!id || !project) continue;
    WbsNode& n = s.wbs.emplace_back();
    n.id = *id;
    n.project_id = *project;
    n.parent_id = parse_xer_id(parent.value(row));
    n.code = short_name.text(row);
    n.name = name.text(row);
    n.seq = xer_id_or_zero(seq.value(row));
    n.is_project_node = xer_y_flag(node_flag.value(row));
    n.guid = guid.trimmed(row);
  }
}

void name_projects(Schedule& s) {
  // The map points into s.wbs, which must not grow while it is in use. If a project has several
  // project nodes, the first in row order gives the name; a project with none keeps the name it
  // had.
  std::unordered_map<int64_t, const WbsNode*> first_node;
  for (const auto& n : s.wbs)
    if (n.is_project_node) first_node.try_emplace(n.project_id, &n);
  for (auto& p : s.projects)
    if (auto it = first_node.find(p.id); it != first_node.end()) p.name = it->second->name;
}

// This must run after build_calendars, whose helpers still add to parse_warnings. One limit
// applies to each calendar and another to all listed lines together.
void collect_calendar_warnings(Schedule& s) {
  std::size_t listed = 0, left_out = 0, calendars_left_out = 0;
  for (const auto& c : s.calendars) {
    const std::size_t n = std::min(kCalendarWarningsEach, c.parse_warnings.size());
    std::size_t i = 0;
    for (; i < n && listed < kListedCalendarWarnings; ++i, ++listed)
      s.warnings.push_back("calendar '" + c.name + "': " + c.parse_warnings[i]);
    // Once the overall limit is reached the loop goes on only to count. A calendar with n = 3 and
    // room for one more line stops at i = 1 and adds 2 to left_out.
    if (i < n) {
      left_out += n - i;
      ++calendars_left_out;
    }
  }
  if (left_out > 0)
    s.warnings.push_back(uint_text(left_out) + " more calendar warnings from " + uint_text(calendars_left_out) +
                         " calendars are not listed");
}

}  // namespace norvo::builder
