// schedule_view, activity_detail and compare_versions: tables and comparisons on P6's stored dates.
#include "handlers.hpp"
#include "norvo/analytics/activity_detail.hpp"
#include "norvo/analytics/analysis_views_json.hpp"
#include "norvo/analytics/compare.hpp"
#include "norvo/analytics/schedule_view.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/core/dataset_project.hpp"
#include "norvo/core/version_ref.hpp"
#include "norvo/wire/compare_json.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::commands::handlers {

// Builds the project's own view first, then changes that same view in place when a baseline is
// asked for, so the text is written only once both are in it.
Result<wire::Reply> schedule_view(Call& call, const Json& args) {
  auto project = core::load_dataset_project(call.service, args);
  if (!project) return project.take_error();
  const Schedule& schedule = *project->schedule;
  std::optional<analytics::ScheduleView> view = analytics::build_schedule_view(schedule, project->project_id);
  if (!view) return Error("project not found");
  // An absent, non-text or empty "baselineRef" all give the plain view. A non-empty one that
  // cannot be loaded fails the command instead of falling back to that view.
  if (const std::optional<std::string> ref = opt_str(args, "baselineRef"); ref && !ref->empty()) {
    auto baseline = core::load_with_baseline_ref(call.service, *ref);
    if (!baseline) return baseline.take_error();
    analytics::overlay_baseline(*view, schedule, project->project_id, *baseline->schedule, baseline->project_id,
                                std::move(baseline->label));
  }
  return wire::Reply::written(analytics::schedule_view_text(*view));
}

// Arguments are read as they are needed: a dataset that cannot be loaded is reported before a
// missing "activityId".
Result<wire::Reply> activity_detail(Call& call, const Json& args) {
  auto dataset_id = arg_int(args, "datasetId");
  if (!dataset_id) return dataset_id.take_error();
  auto dataset = core::load_dataset_for_detail(call.service, *dataset_id);
  if (!dataset) return dataset.take_error();
  auto activity_id = arg_int(args, "activityId");
  if (!activity_id) return activity_id.take_error();
  const std::optional<analytics::ActivityDetail> detail =
      analytics::build_activity_detail(*dataset->schedule, *dataset->index, *activity_id);
  if (!detail) return Error("activity not found");
  return wire::Reply::written(analytics::activity_detail_text(*detail));
}

// Side "a" is read and loaded before "b" is looked at, so when both are wrong the caller hears
// about "a". The order also fixes which side compare_schedules takes first.
Result<wire::Reply> compare_versions(Call& call, const Json& args) {
  auto a_ref = arg_str(args, "a");
  if (!a_ref) return a_ref.take_error();
  auto a = core::load_with_baseline_ref(call.service, *a_ref);
  if (!a) return a.take_error();
  auto b_ref = arg_str(args, "b");
  if (!b_ref) return b_ref.take_error();
  auto b = core::load_with_baseline_ref(call.service, *b_ref);
  if (!b) return b.take_error();
  const wire::CompareResult result =
      analytics::compare_schedules(a->label, *a->schedule, a->project_id, b->label, *b->schedule, b->project_id);
  // The second argument grows with the result: 2,000 activities give 1,800,000, none give 0.
  return wire::written_reply<&wire::write_compare_result>(result, result.activities.size() * 900);
}

}  // namespace norvo::commands::handlers
