#pragma once
// A resource demand grid kept current while a planner re-dates one network many times: each pass makes
// again only the spreads of assignments whose activity moved, and sums again only the lines of the
// resources those spreads belong to. The grid it holds is always the one `spread_resource_demand` makes
// from the same result, to the last digit: each line is summed in the context's assignment order.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "norvo/cpm/pass.hpp"
#include "norvo/planning/resources_demand.hpp"

namespace norvo::planning {

class DemandTracker {
 public:
  // Borrows the context, which must outlive the tracker.
  explicit DemandTracker(const ResourceContext& context);
  // Its sources point into its own grid.
  DemandTracker(const DemandTracker&) = delete;
  DemandTracker& operator=(const DemandTracker&) = delete;

  // Brings the grid to `result` (a result of the same project) and returns it. Capacities are the
  // caller's: the grid's `capacity` is left as it is.
  DailyDemand& update(const cpm::CpmResult& result);
  // The same from the dates of a pass over a prepared network of the project, without a result: the
  // grid equals the one `update(pass_result(network, pass, …))` gives.
  DailyDemand& update(const cpm::CpmNetwork& network, const cpm::CpmPass& pass);
  DailyDemand& grid() { return grid_; }
  // The activities, by id, with a spread of the resource holding more than `min_units` on the grid day.
  std::vector<int64_t> activities_using(int64_t resource_id, int64_t day_index, double min_units) const;
  // The activities, by id, with a spread of the resource on the grid.
  std::vector<int64_t> activities_with_work(int64_t resource_id) const;
  // The resource's units that its spreads hold past the grid's last day, which its line leaves out.
  double units_past_grid(int64_t resource_id) const;
  // The same for every grid day at once, with each activity's own units of the resource that day (all
  // its spreads of the resource summed in order): entry d lists `activities_using(resource_id, d, min_units)`.
  struct Usage {
    std::vector<uint32_t> begin;  // day d's entries: [begin[d], begin[d + 1])
    std::vector<int64_t> activities;
    std::vector<double> units;
  };
  Usage usage_by_day(int64_t resource_id, double min_units) const;

 private:
  using Span = std::optional<std::pair<int64_t, int64_t>>;
  const cpm::CpmActivityResult* row_of(const cpm::CpmResult& result, size_t source);
  // Brings the grid to a span and the spread spans `span_of(source)` gives.
  template <typename SpanOf>
  DailyDemand& update_spans(const DailyDemand& span, SpanOf&& span_of);

  std::vector<AssignmentSource> sources_;
  std::vector<Span> spans_;                            // per source: the span its spread was made from
  std::vector<AssignmentSpread*> spreads_;             // per source: where the grid keeps it, if made
  std::vector<std::optional<AssignmentSpread>> made_;  // per source: a spread made or lost in this update
  std::vector<uint8_t> replaced_;                      // ... and whether it was
  std::vector<size_t> activity_sources_;               // sources by activity id, then in order
  std::vector<size_t> runs_;                           // where each activity's sources begin in it, and the end
  std::vector<size_t> run_of_;                         // per source: its activity's run
  std::unordered_map<int64_t, std::vector<size_t>> by_resource_;  // sources, in order
  std::vector<size_t> row_positions_;                             // per source: its row in the last result
  std::unordered_map<int64_t, size_t> row_index_;
  const cpm::CpmNetwork* network_ = nullptr;              // the network net_positions_ were found in
  std::vector<std::optional<uint32_t>> net_positions_;    // per source
  std::vector<std::pair<int64_t, int64_t>> early_spans_;  // per network position: its spread span ...
  std::vector<uint64_t> read_in_;                         // ... as read in this update (by count)
  uint64_t update_count_ = 0;
  bool started_ = false;
  bool indexed_ = false;  // row_index_ made for the result of this update
  DailyDemand grid_;
};

}  // namespace norvo::planning
