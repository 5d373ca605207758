#pragma once
// The prepared network of the schedule a compression is working on, with the two trial changes it
// evaluates: one changed duration, or one patched link. A trial leaves the network as it found it.
#include <cstdint>
#include <optional>
#include <vector>

#include "norvo/cpm/network.hpp"
#include "norvo/cpm/pass.hpp"

namespace norvo::planning {

class CompressionNetwork {
 public:
  explicit CompressionNetwork(cpm::CpmNetwork network);

  cpm::CpmNetwork& net() { return net_; }
  std::vector<int64_t>& durations() { return durations_; }

  // The finish (engine minutes) with the durations given; none when the engine refuses them.
  std::optional<int64_t> finish_with(const std::vector<int64_t>& durations);
  // The finish with the activity at `position` lasting `hours`; its duration is put back.
  std::optional<int64_t> crash_finish(uint32_t position, double hours);
  // The finish with link `link` turned into `kind` with `lag_hrs`; the link is put back to what it was.
  std::optional<int64_t> link_finish(uint32_t link, RelationshipKind kind, double lag_hrs, RelationshipKind old_kind,
                                     double old_lag_hrs);
  // The whole result of the current durations.
  Result<cpm::CpmResult> result();

 private:
  cpm::CpmNetwork net_;
  cpm::CpmPass pass_;
  std::vector<int64_t> durations_;
};

}  // namespace norvo::planning
