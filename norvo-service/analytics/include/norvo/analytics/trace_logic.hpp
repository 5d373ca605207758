#pragma once
// The logic trace: what drives an activity and what it drives, walked over the engine's links.
#include <cstdint>
#include <vector>

#include "norvo/analytics/critical_paths.hpp"

namespace norvo::analytics {

struct TraceResult {
  int64_t root = 0;
  std::vector<CriticalActivityRow> activities;    // in the order reached, the root first
  std::vector<cpm::CpmLinkResult> relationships;  // in the order walked, each (pred, succ, kind) once
  bool truncated = false;
};

struct TraceRequest {
  int64_t root = 0;
  bool predecessors = true;
  bool successors = true;
  bool driving_only = true;
  uint64_t max_nodes = 150;  // counts the root
  double near_critical_days = 10.0;
};

// Never fails; changes nothing.
TraceResult trace_logic(const Schedule& schedule, int64_t project_id, const cpm::CpmResult& result,
                        const TraceRequest& request);

}  // namespace norvo::analytics
