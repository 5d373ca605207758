/*
 * Builds the pass options of one project from its project record and its row of schedule options.
 * An unknown project gives none, and settings the row leaves out fall back to defaults.
 */
#include "norvo/cpm/options.hpp"

#include "norvo/cpm/calendar.hpp"

namespace norvo::cpm {

std::optional<CpmOptions> cpm_options_for_project(const Schedule& schedule, int64_t project_id) {
  const Project* project = nullptr;
  for (const Project& p : schedule.projects) {
    if (p.id == project_id) {
      project = &p;
      break;
    }
  }
  if (project == nullptr) return std::nullopt;
  // The planned start stands in for a missing data date; with neither there is no date to schedule
  // from.
  const std::optional<LocalDateTime>& reference = project->data_date ? project->data_date : project->plan_start;
  if (!reference) return std::nullopt;

  CpmOptions o;
  o.data_date = datetime_to_minutes(*reference);
  if (project->plan_start) o.project_start = datetime_to_minutes(*project->plan_start);
  o.critical_float_hrs = project->critical_float_hrs.value_or(0.0);
  for (const ScheduleOptions& s : schedule.schedule_options) {
    if (s.project_id != project_id) continue;
    o.retained_logic = s.retained_logic.value_or(true);
    o.progress_override = s.progress_override.value_or(false);
    // A text that matches none of the cases keeps the default of CpmOptions.
    if (s.lag_calendar == "rcal_Successor") {
      o.lag_calendar = LagCalendar::Successor;
    } else if (s.lag_calendar == "rcal_24Hour") {
      o.lag_calendar = LagCalendar::TwentyFourHour;
    } else if (s.lag_calendar == "rcal_ProjDefault") {
      o.lag_calendar = LagCalendar::ProjectDefault;
    }
    if (s.float_type == "FT_SF") {
      o.float_type = FloatType::Start;
    } else if (s.float_type == "FT_SmFl") {
      o.float_type = FloatType::Smallest;
    }
    // The first row of the project decides; later ones are not read.
    break;
  }
  return o;
}

}  // namespace norvo::cpm
