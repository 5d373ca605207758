/*
 * Walks the logic links outwards from a root activity, to its predecessors, its successors or
 * both, and returns the activities and links met. Links are first turned into positions and
 * grouped by the end the walk arrives at, so each step reads one group instead of scanning the
 * links. Both walks share the reached marks, the node budget and the output order. Duplicate links
 * are removed after the walks, and activity rows are built last.
 */
#include "norvo/analytics/trace_logic.hpp"

#include <algorithm>
#include <tuple>

#include "position_groups.hpp"

namespace norvo::analytics {

TraceResult trace_logic(const Schedule& schedule, int64_t project_id, const cpm::CpmResult& result,
                        const TraceRequest& request) {
  const CriticalIndex index = build_critical_index(schedule, project_id, result.activities, request.near_critical_days);
  const std::vector<cpm::CpmLinkResult>& links = result.links;
  const size_t count = index.activities.size();

  // Every link by the positions of its two ends; an end outside the project is never reached.
  std::vector<uint32_t> predecessor(links.size()), successor(links.size());
  for (size_t i = 0; i < links.size(); ++i) {
    predecessor[i] = index.position_of(links[i].predecessor_id).value_or(kNoPosition);
    successor[i] = index.position_of(links[i].successor_id).value_or(kNoPosition);
  }
  // Grouped for the walks asked for only.
  const auto grouped = [&](bool asked, const std::vector<uint32_t>& ends) {
    return asked ? group_links(links.size(), count, [&](size_t i) { return ends[i]; }) : LinkGroups{};
  };
  // Grouped by successor, a position's group holds the links that end at it, and the walk reads
  // their other end from predecessor; outgoing is the mirror of this.
  const LinkGroups incoming = grouped(request.predecessors, successor);
  const LinkGroups outgoing = grouped(request.successors, predecessor);

  // A root outside the project is walked from too: its links are found by id.
  const std::optional<uint32_t> root = index.position_of(request.root);
  std::vector<uint32_t> root_incoming, root_outgoing;
  if (!root) {
    for (size_t i = 0; i < links.size(); ++i) {
      if (links[i].successor_id == request.root) root_incoming.push_back(static_cast<uint32_t>(i));
      if (links[i].predecessor_id == request.root) root_outgoing.push_back(static_cast<uint32_t>(i));
    }
  }

  TraceResult out;
  out.root = request.root;
  std::vector<uint8_t> reached(count, 0);
  if (root) reached[*root] = 1;
  // The root takes one place in the budget even when it is outside the project, so max_nodes of 1
  // allows no neighbours.
  size_t reached_count = 1;
  std::vector<uint32_t> order;  // the positions reached after the root
  std::vector<uint32_t> walked;

  // One breadth-first walk. The predecessor walk runs first and spends from the common budget:
  // with max_nodes 5 and four predecessors reached, the successor walk can add no new activity.
  auto walk = [&](bool to_predecessors) {
    const LinkGroups& groups = to_predecessors ? incoming : outgoing;
    const std::vector<uint32_t>& ends = to_predecessors ? predecessor : successor;
    auto follow = [&](std::span<const uint32_t> of, std::vector<uint32_t>& queue) {
      for (const uint32_t link : of) {
        if (request.driving_only && !links[link].driving) continue;
        const uint32_t neighbour = ends[link];
        if (neighbour == kNoPosition) continue;
        const bool known = reached[neighbour] != 0;
        // At the limit the loop goes on, because later links may still join activities already
        // reached, and those are kept.
        if (!known && reached_count >= request.max_nodes) {
          out.truncated = true;
          continue;
        }
        // Recorded even when the neighbour is known, so links that close a loop or join two
        // branches are not lost.
        walked.push_back(link);
        if (!known) {
          reached[neighbour] = 1;
          ++reached_count;
          order.push_back(neighbour);
          queue.push_back(neighbour);
        }
      }
    };
    std::vector<uint32_t> queue;
    if (root)
      follow(groups.of(*root), queue);
    else
      follow(to_predecessors ? root_incoming : root_outgoing, queue);
    // Indexed by head, since follow appends to the queue and may move its storage.
    for (size_t head = 0; head < queue.size(); ++head) follow(groups.of(queue[head]), queue);
  };
  if (request.predecessors) walk(true);
  if (request.successors) walk(false);

  // A link met from both of its ends, or through two walks, is listed once: where it was first walked.
  using Key = std::tuple<int64_t, int64_t, RelationshipKind>;
  // Lag is not part of the key: two links with the same ends and kind count as one even if their
  // lags differ.
  auto key_of = [&](uint32_t link) {
    return Key{links[link].predecessor_id, links[link].successor_id, links[link].kind};
  };
  std::vector<std::pair<Key, uint32_t>> keys;  // with the place in walked
  keys.reserve(walked.size());
  for (size_t i = 0; i < walked.size(); ++i) keys.emplace_back(key_of(walked[i]), static_cast<uint32_t>(i));
  // Equal keys sort by their place in walked, so each run starts with the earliest. A link walked
  // at places 0 and 3 is marked at 0 only.
  std::sort(keys.begin(), keys.end());
  std::vector<uint8_t> first(walked.size(), 0);
  for (size_t i = 0; i < keys.size(); ++i)
    if (i == 0 || keys[i].first != keys[i - 1].first) first[keys[i].second] = 1;
  // Going back over walked, not keys, keeps the links in the order of the walk.
  for (size_t i = 0; i < walked.size(); ++i)
    if (first[i]) out.relationships.push_back(links[walked[i]]);

  out.activities.reserve(order.size() + 1);
  if (auto row = build_activity_row(index, request.root, std::nullopt, std::nullopt))
    out.activities.push_back(std::move(*row));
  for (const uint32_t p : order)
    if (auto row = build_activity_row(index, index.ids[p], std::nullopt, std::nullopt))
      out.activities.push_back(std::move(*row));
  return out;
}

}  // namespace norvo::analytics
