// Eight threads import, list, load and prepare at once: no deadlock, no error, no duplicate.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <random>
#include <set>
#include <thread>

#include "norvo/core/cache.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/import.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/core/risks.hpp"
#include "norvo/core/settings.hpp"
#include "norvo/test_support/xer_generator.hpp"
#include "test_support.hpp"

namespace norvo::core {
namespace {

using nlohmann::json;

// Eight workers import the same six files, 48 imports in all, and exactly six datasets may result.
// An import of content already stored must therefore succeed quietly, even when two threads bring
// it at the same moment.
TEST(Concurrency, ImportsListingsLoadsAndPreparationsAtOnce) {
  testing::TempDir tmp;
  auto service = testing::open_service(tmp.path());
  ASSERT_TRUE(service);

  // Six distinct files; every thread imports all of them, in its own order.
  bench::XerSize size;
  size.tasks = 600;
  size.relationships = 1200;
  size.wbs_nodes = 30;
  const std::string base = bench::generate_xer(size);
  std::vector<std::string> files;
  for (int i = 0; i < 6; ++i) {
    std::string bytes = base;
    // The offset 10 skips "PLANT-EXP-", so the four digits "2024" become "0000" to "0005". The
    // length stays the same, but each file's bytes differ, and with them its digest.
    bytes.replace(bytes.find("PLANT-EXP-2024") + 10, 4, "000" + std::to_string(i));
    files.push_back(std::move(bytes));
  }

  std::atomic<int> errors{0};
  std::mutex messages_mutex;
  std::vector<std::string> messages;
  // Workers collect their failures here and the main thread reports them after the join. The lock
  // guards the list, since several workers may fail at once.
  auto fail = [&](const std::string& what) {
    ++errors;
    std::lock_guard<std::mutex> g(messages_mutex);
    messages.push_back(what);
  };

  auto worker = [&](unsigned seed) {
    // Fixed seeds, 100 to 107, repeat each thread's file order from run to run; how the threads
    // interleave still varies.
    std::mt19937 rng(seed);
    std::vector<size_t> order = {0, 1, 2, 3, 4, 5};
    std::shuffle(order.begin(), order.end(), rng);
    for (size_t f : order) {
      auto imported = import_schedule_file(*service, files[f], "plan" + std::to_string(f) + ".xer");
      if (!imported) {
        fail("import: " + imported.error().text());
        continue;
      }
      auto listed = list_datasets(*service);
      if (!listed) {
        fail("list: " + listed.error().text());
        continue;
      }
      auto list = std::optional(testing::stored_datasets(*service));
      // Load, prepare and read the settings of a dataset picked at random.
      const DatasetRecord& d = (*list)[rng() % list->size()];
      auto loaded = load_dataset(*service, d.id);
      if (!loaded) fail("load: " + loaded.error().text());
      int64_t project = d.projects.at(0).project_id;
      auto run = prepare_run_schedule(*service, d.id, project);
      if (!run) fail("prepare: " + run.error().text());
      if (rng() % 2) {
        auto crit = prepare_critical_schedule(*service, d.id, project);
        if (!crit) fail("critical: " + crit.error().text());
      }
      auto saved = risk_save(*service, json{{"datasetId", d.id}, {"projectId", project}, {"risk", {{"title", "t"}}}});
      if (!saved) fail("risk: " + saved.error().text());
      if (!settings_get(*service)) fail("settings");
    }
  };

  // The threads are started and joined inside a task, so that the main thread can wait with a time
  // limit, which a plain join does not offer.
  auto all = std::async(std::launch::async, [&] {
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 8; ++t) threads.emplace_back(worker, 100 + t);
    for (auto& th : threads) th.join();
  });
  // A deadlock shows as a test that never ends; give it a generous bound and stop loudly.
  if (all.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
    ADD_FAILURE() << "the threads did not finish: deadlock";
    // Returning would not help: the destructor of a future from std::async waits for its task, so
    // the test would hang there.
    std::abort();
  }
  // Read without the lock, because the workers have been joined by now.
  for (const std::string& m : messages) ADD_FAILURE() << m;
  EXPECT_EQ(errors.load(), 0);

  auto list = testing::stored_datasets(*service);
  EXPECT_EQ(list.size(), files.size());
  std::set<std::string> digests;
  for (const DatasetRecord& d : list) digests.insert(*d.sha256);
  EXPECT_EQ(digests.size(), files.size());
  // Racing loads must not push the cache beyond its capacity either.
  EXPECT_LE((*service->dataset_cache.lock())->entries.size(), kDatasetCacheCapacity);
}

}  // namespace
}  // namespace norvo::core
