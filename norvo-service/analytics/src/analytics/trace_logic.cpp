#include "norvo/analytics/trace_logic.hpp"

#include <deque>
#include <set>
#include <tuple>

namespace norvo::analytics {

namespace {

using LinkList = std::vector<const cpm::CpmLinkResult*>;
using LinkMap = std::unordered_map<int64_t, LinkList>;

}  // namespace

TraceResult trace_logic(const Schedule& schedule, int64_t project_id, const cpm::CpmResult& result,
                        const TraceRequest& request) {
  const CriticalIndex index =
      build_critical_index(schedule, project_id, result.activities, request.near_critical_days);
  LinkMap incoming, outgoing;
  for (const cpm::CpmLinkResult& link : result.links) {
    incoming[link.successor_id].push_back(&link);
    outgoing[link.predecessor_id].push_back(&link);
  }

  TraceResult out;
  out.root = request.root;
  std::unordered_set<int64_t> reached{request.root};
  std::vector<int64_t> order{request.root};
  std::vector<cpm::CpmLinkResult> walked;

  auto walk = [&](const LinkMap& links, bool to_predecessors) {
    std::deque<int64_t> queue{request.root};
    while (!queue.empty()) {
      const int64_t a = queue.front();
      queue.pop_front();
      auto it = links.find(a);
      if (it == links.end()) continue;
      for (const cpm::CpmLinkResult* link : it->second) {
        if (request.driving_only && !link->driving) continue;
        const int64_t neighbour = to_predecessors ? link->predecessor_id : link->successor_id;
        if (!index.activities.contains(neighbour)) continue;
        const bool known = reached.contains(neighbour);
        if (!known && reached.size() >= request.max_nodes) {
          out.truncated = true;
          continue;
        }
        walked.push_back(*link);
        if (!known) {
          reached.insert(neighbour);
          order.push_back(neighbour);
          queue.push_back(neighbour);
        }
      }
    }
  };
  if (request.predecessors) walk(incoming, true);
  if (request.successors) walk(outgoing, false);

  // A link met from both of its ends, or through two walks, is listed once.
  std::set<std::tuple<int64_t, int64_t, RelationshipKind>> listed;
  for (cpm::CpmLinkResult& link : walked)
    if (listed.emplace(link.predecessor_id, link.successor_id, link.kind).second)
      out.relationships.push_back(std::move(link));

  out.activities.reserve(order.size());
  for (int64_t id : order)
    if (auto row = build_activity_row(index, id, std::nullopt, std::nullopt)) out.activities.push_back(std::move(*row));
  return out;
}

}  // namespace norvo::analytics
