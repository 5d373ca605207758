#pragma once
// What an edit list would do to a project: applied to a private copy of the prepared schedule,
// rescheduled, compared with the base.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "norvo/text/result.hpp"
#include "norvo/wire/edit.hpp"
#include "norvo/wire/prepared_run.hpp"
#include "norvo/wire/scenario_result.hpp"

namespace norvo::planning {

// The prepared project after an edit list: a copy of its engine schedule with the edits applied
// (failed edits are outcomes) and scheduled again, with the engine's result. `scheduled` is false
// when the edited project yields no engine options; the copy then keeps the base dates and `result`
// is empty. Fails only when the engine fails on the edited copy. The prepared run is only read.
// `same_as_base` says the schedule is known to equal the prepared engine schedule (a run that changed
// nothing): it is then compared as that schedule with itself, which gives the same comparison sooner.
struct EditedRun {
  Schedule schedule;
  cpm::CpmResult result;
  std::vector<wire::EditOutcome> outcomes;
  bool scheduled = false;
  bool same_as_base = false;
};
Result<EditedRun> reschedule_with_edits(const wire::PreparedRun& prepared, int64_t project_id,
                                        std::span<const wire::Edit> edits);

// Copies the prepared engine schedule, applies the edits (failed edits are outcomes, never errors),
// schedules the copy and compares it with the base (A = base label, B = scenario label). When the
// edited project cannot be scheduled at all it is shown with the base engine result. Fails only when
// the engine fails on the edited copy (a date beyond the representable range, say), with the
// engine's message. The prepared run is only read.
Result<wire::ScenarioResult> run_scenario(const wire::PreparedRun& prepared, int64_t project_id,
                                          std::span<const wire::Edit> edits, const std::string& base_label,
                                          const std::string& scenario_label);

// The second half of run_scenario: an edited run of the project (as reschedule_with_edits makes it)
// compared with the base. Never fails.
wire::ScenarioResult compare_edited_run(const wire::PreparedRun& prepared, int64_t project_id, EditedRun edited,
                                        const std::string& base_label, const std::string& scenario_label);

// Calendar days from `from` to `to`: whole minutes (cut toward zero) / 1440, rounded to two decimals
// with halves away from zero; -0 is 0. None when a date is missing or the span does not fit.
std::optional<double> days_between(const std::optional<LocalDateTime>& from, const std::optional<LocalDateTime>& to);

// x to two decimals, halves away from zero; -0 is 0.
double round2(double x);

// An activity's milestone date: its actual finish, else its early finish, else its planned finish.
std::optional<LocalDateTime> milestone_date(const Activity& activity);

}  // namespace norvo::planning
