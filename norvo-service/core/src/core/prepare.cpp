/*
 * Prepares scheduled forms of one project and remembers the latest of two kinds.
 * prepare_run_schedule extracts the project, schedules it and keeps the input, the scheduled copy
 * and the result; prepare_critical_schedule pairs the dataset's schedule with a reconciled run.
 * Each has a one-entry memo in the service, valid for one dataset, project and dataset revision,
 * and shared through const pointers. edited_project_schedule uses no memo and works on its own
 * extract.
 */
#include "norvo/core/prepare.hpp"

#include <unordered_map>

#include "norvo/core/cache.hpp"
#include "norvo/core/service.hpp"
#include "norvo/cpm/lib.hpp"
#include "norvo/model/extract.hpp"
#include "norvo/planning/apply_edits.hpp"

namespace norvo::core {

namespace {

template <class V>
bool memo_matches(const std::optional<ScheduleMemo<V>>& memo, int64_t d, int64_t p, uint64_t revision) {
  return memo && memo->dataset_id == d && memo->project_id == p && memo->revision == revision;
}

}  // namespace

Result<std::shared_ptr<const wire::PreparedRun>> prepare_run_schedule(Service& service, int64_t dataset_id,
                                                                      int64_t project_id) {
  // A memo made from the payload the store holds now is reused. (A broken store lock is
  // reported by the load below.)
  if (auto revision = current_dataset_revision(service, dataset_id)) {
    auto memo = service.run_memo.lock();
    if (!memo) return memo.take_error();
    if (memo_matches(**memo, dataset_id, project_id, *revision)) return (**memo)->value;
  }
  // Reached also when the revision could not be read. The memo is not locked from here until the
  // result is stored, so two callers may prepare the same run, and the one that finishes later
  // stays in the memo.
  auto loaded = load_dataset_revision(service, dataset_id);
  if (!loaded) return loaded.take_error();
  const Schedule& schedule = *loaded->schedule;
  Schedule extract = extract_project_schedule(schedule, project_id);
  auto scheduled = wire::schedule_dataset_project(extract, project_id);
  if (!scheduled) return scheduled.take_error();
  if (!*scheduled) return Error("project has no data date; it cannot be scheduled");
  auto run = std::make_shared<wire::PreparedRun>();
  run->stored_schedule = std::move(extract);
  run->engine_schedule = std::move((*scheduled)->first);
  run->base_result = std::move((*scheduled)->second);
  std::shared_ptr<const wire::PreparedRun> shared = std::move(run);
  {
    auto memo = service.run_memo.lock();
    if (!memo) return memo.take_error();
    **memo = ScheduleMemo<wire::PreparedRun>{dataset_id, project_id, loaded->revision, shared};
  }
  return shared;
}

Result<Schedule> edited_project_schedule(const Schedule& schedule, int64_t project_id,
                                         std::span<const wire::Edit> edits) {
  Schedule project = extract_project_schedule(schedule, project_id);
  auto first = wire::schedule_dataset_project(project, project_id);
  if (!first) return first.take_error();
  // The edits are applied to the scheduled form when the project can be scheduled, else to the
  // plain extract; the second pass then works out their effect. A pass that gives nothing leaves
  // the schedule as it stood.
  if (*first) project = std::move((*first)->first);
  planning::apply_edits(project, project_id, edits);
  auto second = wire::schedule_dataset_project(project, project_id);
  if (!second) return second.take_error();
  if (*second) return std::move((*second)->first);
  return project;
}

Result<std::pair<std::shared_ptr<const Schedule>, std::shared_ptr<const wire::ReconciledRun>>>
prepare_critical_schedule(Service& service, int64_t dataset_id, int64_t project_id) {
  using Answer = std::pair<std::shared_ptr<const Schedule>, std::shared_ptr<const wire::ReconciledRun>>;
  auto loaded = load_dataset_revision(service, dataset_id);
  if (!loaded) return loaded.take_error();
  // Read after the load, so a write that came between shows as a different revision and the memo
  // is passed over; the answer then still pairs the loaded schedule with a run made from it.
  auto revision = current_dataset_revision(service, dataset_id);
  if (!revision) return revision.take_error();
  // The memo is used only when the loaded schedule is the payload the store holds now.
  if (loaded->revision == *revision) {
    auto memo = service.critical_memo.lock();
    if (!memo) return memo.take_error();
    if (memo_matches(**memo, dataset_id, project_id, loaded->revision))
      return Answer(loaded->schedule, (**memo)->value);
  }
  auto outcome = cpm::reconcile_project(*loaded->schedule, project_id);
  if (!outcome) return outcome.take_error();
  if (!*outcome) return Error("project has no data date");
  auto run = std::make_shared<wire::ReconciledRun>();
  run->result = std::move((*outcome)->result);
  run->report = std::move((*outcome)->report);
  std::shared_ptr<const wire::ReconciledRun> shared = std::move(run);
  {
    // Filed under the revision that was loaded, so a run made from an older payload does not match
    // a later call for the newer one.
    auto memo = service.critical_memo.lock();
    if (!memo) return memo.take_error();
    **memo = ScheduleMemo<wire::ReconciledRun>{dataset_id, project_id, loaded->revision, shared};
  }
  return Answer(loaded->schedule, shared);
}

}  // namespace norvo::core
