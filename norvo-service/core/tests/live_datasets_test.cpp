/*
 * Checks the map that tells which projects of a source are already loaded. Datasets are stored
 * with a source key and a fixed import time, then mark_loaded_projects is asked with a key prefix.
 * The part of the key after the prefix is the project id and becomes the map's key.
 */
#include "norvo/core/live_datasets.hpp"

#include <gtest/gtest.h>

#include "schedule_fixture.hpp"
#include "test_support.hpp"

namespace norvo::core {
namespace {

using nlohmann::json;

class LiveDatasetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service_ = testing::open_service(tmp_.path());
    ASSERT_TRUE(service_);
  }
  // A dataset with the key and the import time given.
  int64_t keyed(const std::string& key, const std::string& imported_at) {
    // The store stays locked until the function returns, so a test must not hold it when calling
    // this. Failures use EXPECT because ASSERT needs a function that returns void.
    auto store = service_->store.lock();
    EXPECT_TRUE(store.ok());
    auto id = store_insert_dataset(**store, "original", "live", testing::two_project_schedule(), std::nullopt);
    EXPECT_TRUE(id.ok());
    EXPECT_TRUE(store_set_source_key(**store, *id, key).ok());
    // Overwrites the time set on insert, so which copy is oldest does not depend on the clock.
    auto stmt = (**store).db.prepare("UPDATE datasets SET imported_at=?2 WHERE id=?1");
    EXPECT_TRUE(stmt.ok());
    EXPECT_TRUE(stmt->bind_all(*id, imported_at).ok());
    EXPECT_TRUE(stmt->run().ok());
    return *id;
  }
  testing::TempDir tmp_;
  std::shared_ptr<Service> service_;
};

TEST_F(LiveDatasetsTest, LoadedMapNamesTheOldestDatasetOfAKey) {
  const int64_t old77 = keyed("eppm:https://p6/p6ws/restapi|pmdb|77", "2026-01-01 08:00:00");
  keyed("eppm:https://p6/p6ws/restapi|other|5", "2026-01-02 08:00:00");  // another database
  const int64_t only9 = keyed("eppm:https://p6/p6ws/restapi|pmdb|9", "2026-01-03 08:00:00");
  keyed("eppm:https://p6/p6ws/restapi|pmdb|77", "2026-01-04 08:00:00");  // a second copy of 77
  keyed("javaapi:pmdb|77", "2026-01-05 08:00:00");                       // the other road

  // Of the five datasets, three match the prefix. Two of them are project 77, and the one from 1
  // January wins over the one from 4 January.
  auto map = mark_loaded_projects(*service_, "eppm:https://p6/p6ws/restapi|pmdb|");
  ASSERT_TRUE(map.ok()) << map.error().text();
  EXPECT_EQ(*map, json({{"77", {{"datasetId", old77}, {"loadedAt", "2026-01-01 08:00:00"}}},
                        {"9", {{"datasetId", only9}, {"loadedAt", "2026-01-03 08:00:00"}}}}));

  auto none = mark_loaded_projects(*service_, "javaapi:other|");
  ASSERT_TRUE(none.ok());
  // No match gives an empty object, not null or an error.
  EXPECT_EQ(*none, json::object());
}

// A standalone P6 database's projects, beside an imported file (no key) and a project of another road.
TEST_F(LiveDatasetsTest, LoadedMapOfADatabaseFile) {
  keyed("p6sqlite|c:/a.db|7", "2026-01-01 08:00:00");
  {
    auto store = service_->store.lock();
    ASSERT_TRUE(store.ok());
    ASSERT_TRUE(store_insert_dataset(**store, "original", "file", testing::two_project_schedule(), std::nullopt).ok());
  }
  keyed("eppm:x|y|1", "2026-01-02 08:00:00");
  const int64_t newest = keyed("p6sqlite|c:/a.db|12", "2026-01-03 08:00:00");
  // The file without a key and the eppm project must not appear, which leaves 7 and 12.
  auto map = mark_loaded_projects(*service_, "p6sqlite|c:/a.db|");
  ASSERT_TRUE(map.ok()) << map.error().text();
  ASSERT_EQ(map->size(), 2u);
  EXPECT_EQ(map->at("12"), json({{"datasetId", newest}, {"loadedAt", "2026-01-03 08:00:00"}}));
  EXPECT_TRUE(map->contains("7"));
}

}  // namespace
}  // namespace norvo::core
