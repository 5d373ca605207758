/*
 * Checks the dataset cache against a real store, and the extraction of one project from a
 * schedule. The cache tests load datasets, then change or delete them through the service or
 * directly in the store, and watch which entries remain and whether the same schedule object comes
 * back. Sameness is judged by pointer: equal pointers mean a hit, different ones a fresh load. The
 * earlier holder is kept alive during such comparisons, so a new object cannot reuse its address.
 */
#include "norvo/core/cache.hpp"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/dataset_store.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/model/extract.hpp"
#include "schedule_fixture.hpp"
#include "test_support.hpp"

namespace norvo::core {
namespace {

using testing::TempDir;

// Each test starts with four stored datasets of equal content, one more than the cache holds, so
// that loading them all forces it to be emptied.
class CacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service = testing::open_service(tmp.path());
    ASSERT_TRUE(service);
    auto store = service->store.lock();
    for (int i = 0; i < 4; ++i)
      ids.push_back(*store_insert_dataset(**store, "original", "d", testing::two_project_schedule(), std::nullopt));
  }
  std::vector<int64_t> cached() {
    std::vector<int64_t> out;
    for (auto& [id, entry] : (*service->dataset_cache.lock())->entries) out.push_back(id);
    return out;
  }
  TempDir tmp;
  std::shared_ptr<Service> service;
  std::vector<int64_t> ids;
};

TEST_F(CacheTest, HoldsAtMostThreeAndAFourthEmptiesIt) {
  auto first = load_dataset(*service, ids[0]);
  ASSERT_TRUE(first.ok());
  load_dataset(*service, ids[1]);
  load_dataset(*service, ids[2]);
  EXPECT_EQ(cached(), (std::vector<int64_t>{ids[0], ids[1], ids[2]}));
  // A hit hands out the very same shared schedule.
  EXPECT_EQ(load_dataset(*service, ids[0])->get(), first->get());
  // Nothing is evicted singly: the fourth dataset clears the three held before and is then the
  // only entry.
  load_dataset(*service, ids[3]);
  EXPECT_EQ(cached(), (std::vector<int64_t>{ids[3]}));
  // The old holder keeps its schedule; loading again reads the store again.
  auto again = load_dataset(*service, ids[0]);
  EXPECT_NE(again->get(), first->get());
  // The reloaded schedule is another object with equal content, so storing and reading it back
  // lost nothing.
  EXPECT_EQ(**again, **first);
}

TEST_F(CacheTest, HitsDoNotTouchTheStoreAndRemovalDropsOneEntry) {
  auto first = load_dataset(*service, ids[0]);
  load_dataset(*service, ids[1]);
  {
    auto store = service->store.lock();
    // Deletes the rows without telling the cache. The next load can then succeed only from the
    // cached entry, and after that entry is removed the same id must fail.
    ASSERT_TRUE((*store)->db.exec("DELETE FROM datasets").ok());
  }
  EXPECT_TRUE(load_dataset(*service, ids[0]).ok());
  remove_cached_dataset(*service, ids[0]);
  EXPECT_EQ(cached(), (std::vector<int64_t>{ids[1]}));
  EXPECT_EQ(load_dataset(*service, ids[0]).error().message, "dataset " + std::to_string(ids[0]) + " not found");
  // The failed load has neither added an entry nor disturbed the other one.
  EXPECT_EQ(cached(), (std::vector<int64_t>{ids[1]}));
  // Shared ownership keeps the schedule usable after both its row and its cache entry are gone.
  EXPECT_EQ((*first)->projects.size(), 2u);
}

// A revision read together with the schedule must match the one asked for separately, and a
// replaced payload must change it. The GUID of project 10 tells the new content from the old.
TEST_F(CacheTest, RevisionFollowsPayloadWrites) {
  auto a = load_dataset_revision(*service, ids[0]);
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->revision, *current_dataset_revision(*service, ids[0]));
  ASSERT_TRUE(replace_dataset(*service, ids[0], testing::two_project_schedule(true)).ok());
  EXPECT_NE(a->revision, *current_dataset_revision(*service, ids[0]));
  auto b = load_dataset_revision(*service, ids[0]);
  EXPECT_EQ(b->revision, *current_dataset_revision(*service, ids[0]));
  EXPECT_EQ(b->schedule->projects[0].guid, std::optional<std::string>("{GUID-10}"));
  // Replacing an unknown dataset is an error; it does not create one.
  EXPECT_EQ(replace_dataset(*service, 999, testing::two_project_schedule()).error().text(), "dataset 999 not found");
}

// Even a write that leaves the cache alone cannot make it hand out the old schedule: a hit is taken
// only at the dataset's current revision.
TEST_F(CacheTest, AHitIsTakenOnlyAtTheCurrentRevision) {
  auto a = load_dataset(*service, ids[0]);
  ASSERT_TRUE(a.ok());
  {
    auto store = service->store.lock();
    const Schedule next = testing::two_project_schedule(true);
    // Writes directly to the store, so the cache still holds the old entry. The payload is passed
    // next to the schedule and must be encoded from that same schedule.
    ASSERT_TRUE(store_replace_dataset_encoded(**store, ids[0], next, *encode_schedule_payload(next)).ok());
  }
  auto b = load_dataset(*service, ids[0]);
  ASSERT_TRUE(b.ok());
  EXPECT_NE(b->get(), a->get());
  EXPECT_EQ((*b)->projects[0].guid, std::optional<std::string>("{GUID-10}"));
  EXPECT_EQ(load_dataset(*service, ids[0])->get(), b->get()) << "the fresh entry is cached";
}

// Callers asking at once share one index of the cached schedule; a write or a dropped entry means a new one.
TEST_F(CacheTest, TheDetailIndexIsBuiltOncePerCachedEntry) {
  auto cached_schedule = load_dataset(*service, ids[0]);
  ASSERT_TRUE(cached_schedule.ok());
  // One slot per thread, all created beforehand: each thread assigns only its own, and the vector
  // does not grow, so the references stay valid and no lock is needed. The initial error exposes a
  // slot that was not filled.
  std::vector<Result<DetailDataset>> got(6, Error("not run"));
  {
    std::vector<std::thread> threads;
    for (auto& g : got) threads.emplace_back([&] { g = load_dataset_for_detail(*service, ids[0]); });
    // Joining comes before the slots are read, and a thread still joinable at its destruction
    // would end the program.
    for (auto& t : threads) t.join();
  }
  const Result<DetailDataset>& first = got.front();
  ASSERT_TRUE(first.ok()) << first.error().text();
  ASSERT_TRUE(first->index);
  for (const auto& g : got) {
    ASSERT_TRUE(g.ok());
    EXPECT_EQ(g->index.get(), first->index.get());
    EXPECT_EQ(g->schedule.get(), first->schedule.get());
  }
  // The detail call shares the schedule that load_dataset had cached, rather than loading a second
  // copy.
  EXPECT_EQ(cached_schedule->get(), first->schedule.get());
  const int64_t activity_id = first->schedule->activities.at(1).id;
  const auto detail = analytics::build_activity_detail(*first->schedule, *first->index, activity_id);
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->activity, first->schedule->activities.at(1));

  ASSERT_TRUE(replace_dataset(*service, ids[0], testing::two_project_schedule(true)).ok());
  auto replaced = load_dataset_for_detail(*service, ids[0]);
  ASSERT_TRUE(replaced.ok());
  EXPECT_NE(replaced->schedule.get(), first->schedule.get());
  EXPECT_NE(replaced->index.get(), first->index.get());
  EXPECT_EQ(replaced->schedule->projects[0].guid, std::optional<std::string>("{GUID-10}"));

  for (int i = 1; i < 4; ++i) ASSERT_TRUE(load_dataset(*service, ids[i]).ok());  // the fourth empties the cache
  auto reloaded = load_dataset_for_detail(*service, ids[0]);
  ASSERT_TRUE(reloaded.ok());
  EXPECT_NE(reloaded->index.get(), replaced->index.get());
  // An index dropped from the cache still works with the schedule it came with, as long as the
  // caller holds both.
  EXPECT_TRUE(analytics::build_activity_detail(*replaced->schedule, *replaced->index, activity_id));
}

TEST(Extract, KeepsTheProjectAndWhatTouchesIt) {
  Schedule s = testing::two_project_schedule();
  // An activity of project 20, a relationship across the projects, resources used and unused.
  Activity other;
  other.id = 200;
  other.project_id = 20;
  s.activities.push_back(other);
  Relationship cross;
  cross.id = 900;
  cross.predecessor_id = 200;
  cross.successor_id = 100;
  s.relationships.push_back(cross);
  // Both ends lie in project 20, so this one must go, while the cross relationship above stays for
  // its single end in project 10.
  Relationship foreign;
  foreign.id = 901;
  foreign.predecessor_id = 200;
  foreign.successor_id = 200;
  s.relationships.push_back(foreign);
  Resource used, unused;
  used.id = 1;
  unused.id = 2;
  s.resources = {used, unused};
  ResourceRate r1, r2;
  r1.resource_id = 1;
  r2.resource_id = 2;
  s.resource_rates = {r1, r2};
  // Resource 1 is kept through the assignment on activity 101. Resource 2 is assigned only in
  // project 20, so it is dropped along with its rate.
  ResourceAssignment as;
  as.activity_id = 101;
  as.resource_id = 1;
  ResourceAssignment as_other;
  as_other.activity_id = 200;
  as_other.resource_id = 2;
  s.assignments = {as, as_other};
  // Codes and their types are not filtered by use: all two types and three codes must come
  // through.
  s.code_types.resize(2);
  s.codes.resize(3);
  // A value is kept either for its activity, as with 102, or for its project id, as with 10, where
  // the foreign id 7 names no activity. The value on activity 200 meets neither condition.
  UdfValue on_activity, on_project, elsewhere;
  on_activity.foreign_id = 102;
  on_project.foreign_id = 7;
  on_project.project_id = 10;
  elsewhere.foreign_id = 200;
  s.udf_values = {on_activity, on_project, elsewhere};
  Expense e;
  e.activity_id = 200;
  s.expenses = {e};
  ScheduleOptions o10, o20;
  o10.project_id = 10;
  o20.project_id = 20;
  s.schedule_options = {o10, o20};

  Schedule x = extract_project_schedule(s, 10);
  ASSERT_EQ(x.projects.size(), 1u);
  EXPECT_EQ(x.projects[0].id, 10);
  EXPECT_EQ(x.schedule_options.size(), 1u);
  EXPECT_EQ(x.activities.size(), 3u);
  ASSERT_EQ(x.relationships.size(), 3u);
  EXPECT_EQ(x.relationships[2].id, 900);  // kept, without its other end
  EXPECT_EQ(x.resources.size(), 1u);
  EXPECT_EQ(x.resources[0].id, 1);
  EXPECT_EQ(x.resource_rates.size(), 1u);
  EXPECT_EQ(x.assignments.size(), 1u);
  EXPECT_EQ(x.calendars.size(), 1u);
  EXPECT_EQ(x.code_types.size(), 2u);
  EXPECT_EQ(x.codes.size(), 3u);
  EXPECT_EQ(x.udf_values.size(), 2u);
  EXPECT_TRUE(x.expenses.empty());
  EXPECT_TRUE(x.warnings.empty());
  EXPECT_EQ(x.source, s.source);
}

}  // namespace
}  // namespace norvo::core
