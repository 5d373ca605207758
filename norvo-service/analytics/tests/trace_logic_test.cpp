#include <gtest/gtest.h>

#include "analytics_fixture.hpp"
#include "norvo/analytics/trace_logic.hpp"

namespace norvo::analytics {
namespace {

using test_support::SmallSchedule;
using testing::march_project;
using Ids = std::vector<int64_t>;

// A hand-made engine result over the builder's activities: every activity scheduled, links as given.
struct Network {
  SmallSchedule b = march_project();
  cpm::CpmResult result;
  void activity(int64_t id) {
    b.add(id);
    cpm::CpmActivityResult r;
    r.activity_id = id;
    r.scheduled = true;
    result.activities.push_back(r);
  }
  void link(int64_t pred, int64_t succ, bool driving = true, RelationshipKind kind = RelationshipKind::FS) {
    result.links.push_back({.predecessor_id = pred,
                            .successor_id = succ,
                            .slack_hrs = driving ? 0.0 : 8.0,
                            .kind = kind,
                            .driving = driving});
  }
  TraceResult trace(int64_t root, bool preds, bool succs, uint64_t max_nodes = 150, bool driving_only = true) {
    return trace_logic(b.s, 1, result, {root, preds, succs, driving_only, max_nodes, 10.0});
  }
};

Ids row_ids(const TraceResult& t) {
  Ids ids;
  for (const CriticalActivityRow& r : t.activities) ids.push_back(r.id);
  return ids;
}

std::vector<std::pair<int64_t, int64_t>> link_ends(const TraceResult& t) {
  std::vector<std::pair<int64_t, int64_t>> ends;
  for (const cpm::CpmLinkResult& l : t.relationships) ends.emplace_back(l.predecessor_id, l.successor_id);
  return ends;
}

TEST(TraceLogic, NodeLimitAndTruncation) {
  Network n;
  n.activity(100);
  for (int64_t id = 1; id <= 10; ++id) {
    n.activity(id);
    n.link(id, 100);
  }
  n.activity(200);
  n.link(100, 200);
  const TraceResult t = n.trace(100, true, false, 5);
  EXPECT_EQ(t.root, 100);
  EXPECT_EQ(row_ids(t), (Ids{100, 1, 2, 3, 4}));
  EXPECT_EQ(t.relationships.size(), 4u);
  EXPECT_TRUE(t.truncated);

  // Full after the predecessor walk: the successor walk adds no activity.
  const TraceResult both = n.trace(100, true, true, 5);
  EXPECT_EQ(row_ids(both), (Ids{100, 1, 2, 3, 4}));
  EXPECT_TRUE(both.truncated);
  EXPECT_FALSE(n.trace(100, false, true, 5).truncated);
}

TEST(TraceLogic, OrderDiamondDrivingAndRepeats) {
  Network n;
  for (int64_t id : {1, 2, 3, 4, 5, 6}) n.activity(id);
  n.link(1, 2);
  n.link(1, 3);
  n.link(2, 4);
  n.link(3, 4);
  n.link(5, 1);
  n.link(6, 1, false);  // not driving
  n.link(2, 4);         // the same link again
  Activity& other = n.b.add(9);
  other.project_id = 2;
  n.link(9, 1);  // another project's activity

  TraceResult t = n.trace(1, false, true);
  EXPECT_EQ(row_ids(t), (Ids{1, 2, 3, 4}));  // D once
  EXPECT_EQ(link_ends(t), (std::vector<std::pair<int64_t, int64_t>>{{1, 2}, {1, 3}, {2, 4}, {3, 4}}));

  t = n.trace(1, true, true);
  EXPECT_EQ(row_ids(t), (Ids{1, 5, 2, 3, 4}));  // the root, its predecessors, then its successors
  EXPECT_FALSE(t.truncated);
  t = n.trace(1, true, false, 150, false);
  EXPECT_EQ(row_ids(t), (Ids{1, 5, 6}));
  EXPECT_EQ(t.relationships.size(), 2u);
  EXPECT_FALSE(t.relationships[1].driving);

  // A root that is not an activity of the project has no row.
  t = n.trace(77, true, true);
  EXPECT_EQ(t.root, 77);
  EXPECT_TRUE(t.activities.empty());
}

}  // namespace
}  // namespace norvo::analytics
