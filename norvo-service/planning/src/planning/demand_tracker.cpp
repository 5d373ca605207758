// The demand grid of a network re-dated many times, brought up to date spread by spread.
#include "norvo/planning/demand_tracker.hpp"

#include <algorithm>
#include <span>

namespace norvo::planning {

namespace {

constexpr size_t kNoRow = static_cast<size_t>(-1);

}  // namespace

DemandTracker::DemandTracker(const ResourceContext& context) : sources_(assignment_sources(context)) {
  spans_.assign(sources_.size(), std::nullopt);
  spreads_.assign(sources_.size(), nullptr);
  made_.resize(sources_.size());
  replaced_.assign(sources_.size(), false);
  row_positions_.assign(sources_.size(), kNoRow);
  for (size_t i = 0; i < sources_.size(); ++i) by_resource_[sources_[i].resource_id].push_back(i);
  // The sources by activity: one run of them per activity, in id order, each run in source order.
  activity_sources_.resize(sources_.size());
  for (size_t i = 0; i < sources_.size(); ++i) activity_sources_[i] = i;
  std::stable_sort(activity_sources_.begin(), activity_sources_.end(),
                   [&](size_t x, size_t y) { return sources_[x].activity_id < sources_[y].activity_id; });
  run_of_.resize(sources_.size());
  for (size_t k = 0; k < activity_sources_.size(); ++k) {
    const size_t i = activity_sources_[k];
    if (runs_.empty() || sources_[activity_sources_[runs_.back()]].activity_id != sources_[i].activity_id)
      runs_.push_back(k);
    run_of_[i] = runs_.size() - 1;
  }
  runs_.push_back(activity_sources_.size());
}

// The source's activity row: where it was in the last result, else looked up in an index made at most
// once per update.
const cpm::CpmActivityResult* DemandTracker::row_of(const cpm::CpmResult& result, size_t source) {
  const int64_t activity_id = sources_[source].activity_id;
  const size_t at = row_positions_[source];
  if (at < result.activities.size() && result.activities[at].activity_id == activity_id) return &result.activities[at];
  if (!indexed_) {
    indexed_ = true;
    row_index_.clear();
    // Of two rows with one id the later counts, as in a fresh grid.
    for (size_t i = 0; i < result.activities.size(); ++i) row_index_[result.activities[i].activity_id] = i;
  }
  auto it = row_index_.find(activity_id);
  row_positions_[source] = it == row_index_.end() ? kNoRow : it->second;
  return it == row_index_.end() ? nullptr : &result.activities[it->second];
}

template <typename SpanOf>
DailyDemand& DemandTracker::update_spans(const DailyDemand& span, SpanOf&& span_of) {
  const bool whole = !started_ || span.first_day != grid_.first_day;
  const bool resized = whole || span.days != grid_.days;
  started_ = true;
  grid_.first_day = span.first_day;
  grid_.days = span.days;

  // The resources whose spreads changed and the activities with a source that gained or lost its
  // spread, each once and in id order. A spread that changed is written over where the grid keeps it.
  std::vector<int64_t> resources;
  std::vector<size_t> activities;  // by their runs of sources, which are in id order
  auto in_order = [](auto& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  };
  for (size_t i = 0; i < sources_.size(); ++i) {
    const AssignmentSource& source = sources_[i];
    const Span next = source.calendar ? span_of(i) : std::nullopt;
    if (!whole && next == spans_[i]) continue;
    spans_[i] = next;
    std::optional<AssignmentSpread> spread =
        next ? spread_assignment(source, next->first, next->second, grid_.first_day) : std::nullopt;
    if (!spreads_[i] && !spread) continue;
    resources.push_back(source.resource_id);
    if (spreads_[i] && spread) {
      *spreads_[i] = std::move(*spread);
      continue;
    }
    replaced_[i] = true;
    made_[i] = std::move(spread);
    activities.push_back(run_of_[i]);
  }

  // Such an activity's list is made again, its sources' spreads in source order, and its sources are
  // pointed into it.
  in_order(activities);
  for (const size_t run : activities) {
    const std::span<const size_t> sources(activity_sources_.data() + runs_[run], runs_[run + 1] - runs_[run]);
    const int64_t activity_id = sources_[sources.front()].activity_id;
    std::vector<AssignmentSpread> list;
    std::vector<size_t> holding;  // the sources whose spreads the list holds, in its order
    for (size_t i : sources) {
      if (replaced_[i]) {
        replaced_[i] = false;
        if (made_[i]) {
          list.push_back(std::move(*made_[i]));
          holding.push_back(i);
        }
        made_[i].reset();
      } else if (spreads_[i]) {
        list.push_back(std::move(*spreads_[i]));
        holding.push_back(i);
      }
      spreads_[i] = nullptr;
    }
    if (list.empty()) {
      grid_.spreads.erase(activity_id);
      continue;
    }
    std::vector<AssignmentSpread>& placed = grid_.spreads.insert_or_assign(activity_id, std::move(list)).first->second;
    for (size_t k = 0; k < holding.size(); ++k) spreads_[holding[k]] = &placed[k];
  }

  if (resized)
    for (const auto& entry : by_resource_) resources.push_back(entry.first);
  in_order(resources);
  for (int64_t resource_id : resources) {
    bool any = false;
    std::vector<double> line(static_cast<size_t>(grid_.days), 0.0);
    for (size_t i : by_resource_.at(resource_id))
      if (spreads_[i]) {
        any = true;
        add_spread(line, *spreads_[i], grid_.days);
      }
    if (any)
      grid_.demand.insert_or_assign(resource_id, std::move(line));
    else
      grid_.demand.erase(resource_id);
  }
  return grid_;
}

DailyDemand& DemandTracker::update(const cpm::CpmResult& result) {
  DailyDemand span;
  set_grid_span(span, result);
  indexed_ = false;
  const int64_t data_minute = cpm::datetime_to_minutes(result.data_date);
  return update_spans(span, [&](size_t i) -> Span {
    if (const cpm::CpmActivityResult* row = row_of(result, i)) return spread_span(*row, data_minute);
    return std::nullopt;
  });
}

DailyDemand& DemandTracker::update(const cpm::CpmNetwork& network, const cpm::CpmPass& pass) {
  if (network_ != &network) {
    network_ = &network;
    net_positions_.clear();
    for (const AssignmentSource& source : sources_) net_positions_.push_back(network.position_of(source.activity_id));
  }
  const int64_t data_minute = network.options.data_date;
  DailyDemand span;
  set_grid_span(span, data_minute,
                network.order.empty() ? std::nullopt : std::optional<int64_t>(pass.project_finish()));
  // An activity's dates are read once per update, however many assignments it has.
  ++update_count_;
  early_spans_.resize(network.activities.size());
  read_in_.resize(network.activities.size(), 0);
  return update_spans(span, [&](size_t i) -> Span {
    const auto& at = net_positions_[i];
    if (!at || !network.scheduled[*at]) return std::nullopt;
    if (read_in_[*at] != update_count_) {
      read_in_[*at] = update_count_;
      const cpm::DatePair early = pass.early(*at);
      early_spans_[*at] = std::pair{std::max(data_minute, early.start), early.finish};
    }
    return early_spans_[*at];
  });
}

std::vector<int64_t> DemandTracker::activities_using(int64_t resource_id, int64_t day_index, double min_units) const {
  std::vector<int64_t> out;
  auto sources = by_resource_.find(resource_id);
  if (sources == by_resource_.end()) return out;
  for (size_t i : sources->second) {
    const auto& spread = spreads_[i];
    if (!spread) continue;
    const int64_t k = day_index - spread->first_day;
    if (k >= 0 && k < static_cast<int64_t>(spread->units.size()) && spread->units[static_cast<size_t>(k)] > min_units)
      out.push_back(sources_[i].activity_id);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<int64_t> DemandTracker::activities_with_work(int64_t resource_id) const {
  std::vector<int64_t> out;
  auto sources = by_resource_.find(resource_id);
  if (sources == by_resource_.end()) return out;
  for (size_t i : sources->second)
    if (spreads_[i]) out.push_back(sources_[i].activity_id);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

double DemandTracker::units_past_grid(int64_t resource_id) const {
  double past = 0.0;
  auto sources = by_resource_.find(resource_id);
  if (sources == by_resource_.end()) return past;
  for (size_t i : sources->second) {
    const auto& spread = spreads_[i];
    if (!spread) continue;
    for (int64_t k = std::max<int64_t>(grid_.days - spread->first_day, 0);
         k < static_cast<int64_t>(spread->units.size()); ++k)
      past += spread->units[static_cast<size_t>(k)];
  }
  return past;
}

DemandTracker::Usage DemandTracker::usage_by_day(int64_t resource_id, double min_units) const {
  struct Use {
    int64_t activity_id;
    double units;
    bool over;
  };
  const size_t days = static_cast<size_t>(std::max<int64_t>(grid_.days, 0));
  Usage usage;
  usage.begin.assign(days + 1, 0);
  auto sources = by_resource_.find(resource_id);
  if (sources == by_resource_.end()) return usage;
  // Each spread's grid days, counted and then filed by day in source order.
  auto each_day = [&](auto&& visit) {
    for (size_t i : sources->second) {
      const auto& spread = spreads_[i];
      if (!spread) continue;
      const int64_t from = std::max<int64_t>(spread->first_day, 0);
      const int64_t to = std::min<int64_t>(spread->first_day + static_cast<int64_t>(spread->units.size()), grid_.days);
      for (int64_t d = from; d < to; ++d)
        visit(static_cast<size_t>(d),
              Use{sources_[i].activity_id, spread->units[static_cast<size_t>(d - spread->first_day)], false});
    }
  };
  std::vector<uint32_t> start(days + 1, 0);
  each_day([&](size_t d, const Use&) { ++start[d + 1]; });
  for (size_t d = 0; d < days; ++d) start[d + 1] += start[d];
  std::vector<Use> uses(start[days]);
  std::vector<uint32_t> next(start.begin(), start.end() - 1);
  each_day([&](size_t d, Use use) {
    use.over = use.units > min_units;
    uses[next[d]++] = use;
  });
  // Per day by activity, each activity's spreads in source order, so that its units sum as a walk over
  // its spreads sums them.
  for (size_t d = 0; d < days; ++d) {
    const auto first = uses.begin() + start[d], last = uses.begin() + start[d + 1];
    // A day holds few entries: sorted in place, equal ids keeping their order.
    for (auto k = first + (first != last); k < last; ++k)
      for (auto j = k; j != first && (j - 1)->activity_id > j->activity_id; --j) std::iter_swap(j - 1, j);
    usage.begin[d] = static_cast<uint32_t>(usage.activities.size());
    for (auto k = first; k != last;) {
      double units = 0.0;
      bool over = false;
      auto end = k;
      for (; end != last && end->activity_id == k->activity_id; ++end) {
        units += end->units;
        over = over || end->over;
      }
      if (over) {
        usage.activities.push_back(k->activity_id);
        usage.units.push_back(units);
      }
      k = end;
    }
  }
  usage.begin[days] = static_cast<uint32_t>(usage.activities.size());
  return usage;
}

}  // namespace norvo::planning
