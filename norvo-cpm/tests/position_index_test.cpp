// Activity ids to network positions, for ids close together, in clusters far apart and scattered: every
// form of the index answers as a plain map does, and a network whose ids lie in clusters dates as the same
// network numbered densely.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "norvo/cpm/lib.hpp"
#include "norvo/cpm/pass.hpp"
#include "norvo/test_support/generate.hpp"

namespace norvo::cpm {
namespace {

// An id's position is its index in ids, and the same id may stand at several positions. The name
// serves only to label failures.
struct Layout {
  std::string name;
  std::vector<int64_t> ids;
};

std::vector<Layout> layouts() {
  std::vector<Layout> out;
  std::mt19937_64 rng(5);
  {
    Layout l{"close together, with repeats", {}};
    // There are 4000 possible values, 5000 to 8999, for 3000 draws, so the range holds gaps to
    // look up as well as ids.
    for (int64_t i = 0; i < 3000; ++i) l.ids.push_back(5000 + static_cast<int64_t>(rng() % 4000));
    out.push_back(l);
  }
  {
    Layout l{"ten clusters a million apart", {}};
    // The step inside a cluster is 1, 2 or 3 by cluster number: cluster 1 runs 1,070,000,
    // 1,070,002 and so on to 1,073,998, so its odd neighbours must be reported as absent.
    for (int64_t c = 0; c < 10; ++c)
      for (int64_t i = 0; i < 2000; ++i) l.ids.push_back(c * 1'000'000 + 70'000 + i * (1 + c % 3));
    // Shuffling breaks the link between id order and position, so an index that merely counted ids
    // in ascending order would fail.
    std::shuffle(l.ids.begin(), l.ids.end(), rng);
    out.push_back(l);
  }
  {
    Layout l{"clusters with repeats and negative ids", {}};
    // With 1500 draws from 1200 values, repeats are certain in this cluster, whatever the
    // generator returns.
    for (int64_t i = 0; i < 1500; ++i) l.ids.push_back(-4'000'000 + static_cast<int64_t>(rng() % 1200));
    for (int64_t i = 0; i < 1500; ++i) l.ids.push_back(9'000'000 + static_cast<int64_t>(rng() % 2500));
    out.push_back(l);
  }
  {
    Layout l{"scattered over a wide range", {}};
    for (int64_t i = 0; i < 3000; ++i) l.ids.push_back(static_cast<int64_t>(rng() % 1'000'000'000'000));
    out.push_back(l);
  }
  // Id 0 stands at positions 2 and 5, so the expected answer for it is 5.
  out.push_back({"the extremes of the id range",
                 {std::numeric_limits<int64_t>::min(), -1, 0, 1, std::numeric_limits<int64_t>::max(), 0}});
  out.push_back({"one id", {42}});
  return out;
}

TEST(PositionIndex, AnswersAsAMapOfTheLaterPositionForEveryLayout) {
  for (const Layout& layout : layouts()) {
    SCOPED_TRACE(layout.name);
    std::map<int64_t, uint32_t> want;
    // Assignment overwrites an earlier entry, which makes the last position of a repeated id the
    // expected one.
    for (size_t i = 0; i < layout.ids.size(); ++i) want[layout.ids[i]] = static_cast<uint32_t>(i);
    PositionIndex index;
    index.build(layout.ids);
    for (const auto& [id, position] : want) {
      ASSERT_EQ(index.find(id), std::optional<uint32_t>(position)) << "id " << id;
      // Ids beside those listed, on the same page or beyond the ends.
      for (const int64_t delta : {-1, 1, 64, -4096}) {
        // Adding delta at the ends of the range would overflow a signed integer, which is
        // undefined, so the bound is moved instead: for delta -1 the smallest id fails the test
        // against min + 1 and is skipped.
        if ((delta < 0 && id < std::numeric_limits<int64_t>::min() - delta) ||
            (delta > 0 && id > std::numeric_limits<int64_t>::max() - delta)) {
          continue;
        }
        const int64_t other = id + delta;
        const auto it = want.find(other);
        EXPECT_EQ(index.find(other), it == want.end() ? std::nullopt : std::optional<uint32_t>(it->second))
            << "id " << other;
      }
    }
  }
  PositionIndex empty;
  empty.build(std::span<const int64_t>{});
  EXPECT_EQ(empty.find(0), std::nullopt);
}

// An id of test::cluster_activity_ids(s, 1000, 1'000'000) back as it was.
int64_t dense_id(int64_t id) { return (id / 1'000'000) * 1000 + id % 1'000'000; }

TEST(PositionIndex, ANetworkWithIdsInClustersDatesAsTheSameNetworkNumberedDensely) {
  test::GenerateSpec spec;
  spec.activities = 6000;
  spec.links = 9000;
  const Schedule dense = test::generate_schedule(31, spec);
  Schedule spread = dense;
  test::cluster_activity_ids(spread, 1000, 1'000'000);
  // Both runs take the options read from the dense schedule, so the ids are the only difference
  // between them.
  const CpmOptions options = *cpm_options_for_project(dense, 1);
  auto want = schedule_project(dense, 1, options);
  auto got = schedule_project(spread, 1, options);
  ASSERT_TRUE(want);
  ASSERT_TRUE(got);
  ASSERT_EQ(got->activities.size(), want->activities.size());
  for (size_t i = 0; i < want->activities.size(); ++i) {
    CpmActivityResult a = got->activities[i];
    a.activity_id = dense_id(a.activity_id);
    // Driving predecessors are ids too, so they must be mapped back before the whole results are
    // compared.
    for (int64_t& id : a.driving_predecessors) id = dense_id(id);
    ASSERT_EQ(a, want->activities[i]) << "activity " << want->activities[i].activity_id;
  }
  ASSERT_EQ(got->links.size(), want->links.size());
  for (size_t k = 0; k < want->links.size(); ++k) {
    CpmLinkResult l = got->links[k];
    l.predecessor_id = dense_id(l.predecessor_id);
    l.successor_id = dense_id(l.successor_id);
    EXPECT_EQ(l, want->links[k]) << "link " << k;
  }
  EXPECT_EQ(got->project_finish, want->project_finish);
}

}  // namespace
}  // namespace norvo::cpm
