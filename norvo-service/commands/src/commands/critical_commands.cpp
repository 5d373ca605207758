// critical_paths and critical_trace: float paths and the logic trace over the project's memoised,
// reconciled engine run.
#include <algorithm>

#include "handlers.hpp"
#include "norvo/analytics/critical_json.hpp"
#include "norvo/analytics/critical_paths.hpp"
#include "norvo/analytics/trace_logic.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/core/dataset_project.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/core/settings.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::commands::handlers {

// Both handlers here work in the same way: read the ids, have prepare_critical_schedule supply the
// schedule and its engine run, then hand both to the analysis. An error at any step is returned at
// once.
Result<wire::Reply> critical_paths(Call& call, const Json& args) {
  auto ids = core::arg_dataset_project_ids(args);
  if (!ids) return ids.take_error();
  auto prepared = core::prepare_critical_schedule(call.service, ids->dataset_id, ids->project_id);
  if (!prepared) return prepared.take_error();
  // These names refer into prepared, which therefore has to stay alive until the reply has been
  // written.
  const auto& [schedule, run] = *prepared;

  const std::optional<int64_t> target = opt_int(args, "targetId");
  uint64_t max_paths = 10;
  // Out-of-range requests are pulled to the nearest limit, not refused: 0 gives 1 path, 200 gives
  // 50, and no value gives 10.
  if (auto asked = opt_u64(args, "maxPaths")) max_paths = std::clamp<uint64_t>(*asked, 1, 50);
  const double near_critical = core::near_critical_days(call.service);
  return wire::written_reply<&analytics::write_critical_path_result>(analytics::find_critical_paths(
      *schedule, ids->project_id, run->result, run->report, target, max_paths, near_critical));
}

Result<wire::Reply> critical_trace(Call& call, const Json& args) {
  auto ids = core::arg_dataset_project_ids(args);
  if (!ids) return ids.take_error();
  auto prepared = core::prepare_critical_schedule(call.service, ids->dataset_id, ids->project_id);
  if (!prepared) return prepared.take_error();
  const auto& [schedule, run] = *prepared;

  analytics::TraceRequest request;
  const std::optional<std::string> direction = opt_str(args, "direction");
  // Each side is switched off only by the opposite word: "pred" leaves predecessors alone, "succ"
  // leaves successors alone. A missing or unknown direction differs from both words and so traces
  // both ways.
  request.predecessors = direction != "succ";
  request.successors = direction != "pred";
  request.driving_only = flag_unless_false(args, "drivingOnly");
  // Held between 5 and 1000, so 2 becomes 5. Without the argument the request keeps its own
  // default.
  if (auto asked = opt_u64(args, "maxNodes")) request.max_nodes = std::clamp<uint64_t>(*asked, 5, 1000);
  auto root = arg_int(args, "activityId");
  if (!root) return root.take_error();
  request.root = *root;
  request.near_critical_days = core::near_critical_days(call.service);
  return wire::written_reply<&analytics::write_trace_result>(
      analytics::trace_logic(*schedule, ids->project_id, run->result, request));
}

}  // namespace norvo::commands::handlers
