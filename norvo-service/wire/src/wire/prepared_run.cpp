/*
 * Runs the scheduling engine on one project and puts its dates into a copy of the schedule,
 * leaving the input unchanged.
 */
#include "norvo/wire/prepared_run.hpp"

#include <unordered_map>

#include "norvo/cpm/lib.hpp"

namespace norvo::wire {

Result<std::optional<std::pair<Schedule, cpm::CpmResult>>> schedule_dataset_project(const Schedule& schedule,
                                                                                    int64_t project_id) {
  using Answer = std::optional<std::pair<Schedule, cpm::CpmResult>>;
  // No options gives a successful empty answer, while a failed run gives an error.
  auto options = cpm::cpm_options_for_project(schedule, project_id);
  if (!options) return Answer{};
  auto result = cpm::schedule_project(schedule, project_id, *options, nullptr);
  if (!result) return result.take_error();

  // The copy is made only once the run has succeeded. The dates must be written before the result
  // is moved into the pair.
  Schedule copy = schedule;
  write_engine_dates(copy, project_id, *result);
  return Answer(std::pair<Schedule, cpm::CpmResult>(std::move(copy), std::move(result).value()));
}

void write_engine_dates(Schedule& schedule, int64_t project_id, const cpm::CpmResult& result) {
  // The map points into result.activities, which stays unchanged here; for a repeated id the last
  // entry wins.
  std::unordered_map<int64_t, const cpm::CpmActivityResult*> by_id;
  for (const cpm::CpmActivityResult& r : result.activities) by_id[r.activity_id] = &r;
  for (Activity& a : schedule.activities) {
    if (a.project_id != project_id) continue;
    auto it = by_id.find(a.id);
    // An activity the engine did not schedule keeps its earlier dates.
    if (it == by_id.end() || !it->second->scheduled) continue;
    const cpm::CpmActivityResult& r = *it->second;
    a.early_start = r.early_start;
    a.early_finish = r.early_finish;
    a.late_start = r.late_start;
    a.late_finish = r.late_finish;
    a.total_float_hrs = r.total_float_hrs;
    a.free_float_hrs = r.free_float_hrs;
    a.driving_path = r.on_longest_path;
    // Started activities keep their remaining early dates.
    if (a.status == ActivityStatus::NotStarted) {
      a.remaining_early_start = r.early_start;
      a.remaining_early_finish = r.early_finish;
    }
  }
  for (Project& p : schedule.projects) {
    if (p.id != project_id) continue;
    p.scheduled_end = result.project_finish;
    break;
  }
}

}  // namespace norvo::wire
