/*
 * Re-dates one prepared network again and again, so that trial changes can be measured without
 * rebuilding it. The durations and links are the lasting state, while the pass is scratch space
 * that each run overwrites.
 */
#include "norvo/planning/compression_network.hpp"

namespace norvo::planning {

CompressionNetwork::CompressionNetwork(cpm::CpmNetwork network)
    : net_(std::move(network)), pass_(net_), durations_(net_.durations()) {}

std::optional<int64_t> CompressionNetwork::finish_with(const std::vector<int64_t>& durations) {
  if (!cpm::run_pass(net_, durations, pass_)) return std::nullopt;
  return pass_.project_finish();
}

std::optional<int64_t> CompressionNetwork::crash_finish(uint32_t position, double hours) {
  const int64_t kept = durations_[position];
  durations_[position] = net_.duration_minutes(position, hours);
  auto finish = finish_with(durations_);
  durations_[position] = kept;
  return finish;
}

// The caller must pass the kind and lag the link has now, since they are written back even when
// the trial setting was refused.
std::optional<int64_t> CompressionNetwork::link_finish(uint32_t link, RelationshipKind kind, double lag_hrs,
                                                       RelationshipKind old_kind, double old_lag_hrs) {
  std::optional<int64_t> finish;
  if (cpm::set_link(net_, link, kind, lag_hrs)) finish = finish_with(durations_);
  (void)cpm::set_link(net_, link, old_kind, old_lag_hrs);
  return finish;
}

// Runs the pass afresh because the last trial may have left its own dates in pass_.
Result<cpm::CpmResult> CompressionNetwork::result() {
  if (Status st = cpm::run_pass(net_, durations_, pass_); !st) return st.take_error();
  return cpm::pass_result(net_, pass_, 0.0);
}

}  // namespace norvo::planning
