// A child process that publishes over and over is killed with SIGKILL at random moments; the BI
// database must survive every kill whole: it opens, passes its integrity check and holds the
// project's rows of one publish, never a mix of two.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "bi_test_support.hpp"
#include "norvo/base/project_key.hpp"
#include "norvo/bi/bi_database.hpp"
#include "norvo/bi/publish.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/core/import.hpp"
#include "norvo/core/risks.hpp"
#include "test_support.hpp"

namespace norvo::bi {
namespace {

constexpr const char* kOneProject =
    "ERMHDR\t8.2\t2024-01-01\tProject\tadmin\tadmin\tdb\tProject Management\tUSD\n"
    "%T\tPROJECT\n%F\tproj_id\tproj_short_name\n%R\t1\tA\n"
    "%T\tTASK\n%F\ttask_id\tproj_id\ttask_code\ttask_name\n%R\t11\t1\tA1\tone\n%R\t12\t1\tA2\ttwo\n%E\n";

// Publishing generation g: every stored risk retitled "gen g", one more risk added, then the risk
// register and the schedule tables published in one transaction. Never returns.
[[noreturn]] void publish_forever(const std::filesystem::path& data, int64_t dataset) {
  auto opened = core::service_open(data, {});
  if (!opened) ::_exit(2);
  core::Service& service = **opened;
  service.ports = core::stand_in::all_ports();
  auto schedule = core::load_dataset(service, dataset);
  if (!schedule) ::_exit(2);
  const std::string key = base::make_project_key(**schedule, 1);
  for (int generation = 1;; ++generation) {
    {
      auto store = service.store.lock();
      if (!store) ::_exit(3);
      auto risks = core::store_risk_rows(**store, key);
      if (!risks) ::_exit(3);
      const std::string title = "gen " + std::to_string(risks->size() + 1);
      for (const auto& r : *risks)
        (void)core::store_save_risk(**store, r["id"].get<int64_t>(), key, {{"title", title}}, std::nullopt);
      (void)core::store_save_risk(**store, std::nullopt, key, {{"title", title}}, std::nullopt);
    }
    (void)bi_publish_project(service, dataset, 1, {core::BiSection::Schedule, core::BiSection::RiskRegister});
  }
}

TEST(BiPublishCrash, AKilledPublishLeavesTheWholePreviousOrTheWholeNewPublish) {
  core::testing::TempDir dir;
  const auto data = dir.path() / "data";
  int64_t dataset = 0;
  {
    auto service = core::testing::open_service(data);
    ASSERT_TRUE(service);
    auto imported = core::import_schedule_file(*service, kOneProject, "one.xer");
    ASSERT_TRUE(imported.ok()) << imported.error().text();
    dataset = (*imported)["datasetId"].get<int64_t>();
  }
  const std::string pk = bi_project_key(dataset, 1);
  std::mt19937 rng(20241219);
  std::uniform_int_distribution<int> delay_ms(20, 250);
  int published_rounds = 0;
  for (int round = 0; round < 12; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) publish_forever(data, dataset);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the publishing child ended by itself, status " << status;

    auto db = bi_open_at(data);
    ASSERT_TRUE(db.ok()) << db.error().text();
    auto check = db->prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.ok());
    ASSERT_TRUE(*check->step());
    EXPECT_EQ(*check->get_text(0), "ok") << "round " << round;

    auto risks = db->prepare("SELECT count(*), count(DISTINCT title), min(title) FROM risks WHERE pk=?1");
    ASSERT_TRUE(risks->bind(1, std::string_view(pk)).ok());
    ASSERT_TRUE(*risks->step());
    const std::string count = testing::cell_text(*risks, 0);
    if (count == "0") continue;  // killed before the first commit
    ++published_rounds;
    // Every row of one generation, and as many rows as that generation had risks.
    EXPECT_EQ(testing::cell_text(*risks, 1), "1") << "round " << round;
    EXPECT_EQ(testing::cell_text(*risks, 2), "gen " + count) << "round " << round;
    auto activities = db->prepare("SELECT count(*) FROM activities WHERE pk=?1");
    ASSERT_TRUE(activities->bind(1, std::string_view(pk)).ok());
    ASSERT_TRUE(*activities->step());
    EXPECT_EQ(testing::cell_text(*activities, 0), "2");
  }
  EXPECT_GT(published_rounds, 0) << "no publish committed before any kill";
}

}  // namespace
}  // namespace norvo::bi
