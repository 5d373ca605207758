/*
 * Checks the guarded-value wrapper that the service keeps its shared parts in. A thread may take a
 * further lock only when its rank is higher than the one it holds; a breach ends the process with
 * a message, so those cases run as death tests. The rest covers permitted orders and what happens
 * when an exception passes through a guard.
 */
#include "norvo/base/locked.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "norvo/core/settings.hpp"
#include "test_support.hpp"

namespace norvo::core {
namespace {

// Turns the lock checks on for one test, whatever the build's default.
class LockChecksOn {
 public:
  // The old setting is read in the initialiser, before the body changes it, so the destructor can
  // put it back for later tests.
  LockChecksOn() : was_(base::lock_checks::enabled()) { base::lock_checks::set_enabled(true); }
  ~LockChecksOn() { base::lock_checks::set_enabled(was_); }

 private:
  bool was_;
};

TEST(LockedDeathTest, ReLockingOnOneThreadEndsTheProcessInsteadOfHanging) {
  // In this style the test program is started again for the death statement, instead of only being
  // forked. The checks are switched on inside the statement, which changes the child process
  // alone.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        base::lock_checks::set_enabled(true);
        base::Locked<int> store("store", base::LockRank::Store, 0);
        auto held = store.lock();
        auto again = store.lock();
      },
      "lock order violated: the store is locked again by the thread that holds it");
}

TEST(LockedDeathTest, TakingALockOutOfOrderEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        base::lock_checks::set_enabled(true);
        base::Locked<int> store("store", base::LockRank::Store, 0);
        base::Locked<int> launch("launch record", base::LockRank::LaunchRecord, 0);
        auto held = launch.lock();
        auto next = store.lock();
      },
      "the store \\(rank 50\\) is taken while the launch record \\(rank 70\\) is held");
  // Equal ranks are refused as well: both parts have rank 50, so the cache cannot be taken while
  // the store is held.
  EXPECT_DEATH(
      {
        base::lock_checks::set_enabled(true);
        base::Locked<int> store("store", base::LockRank::Store, 0);
        base::Locked<int> cache("dataset cache", base::LockRank::DatasetCache, 0);
        auto held = store.lock();
        auto next = cache.lock();
      },
      "the dataset cache \\(rank 50\\) is taken while the store \\(rank 50\\) is held");
}

TEST(Locked, TheLockOrderAndOtherThreadsArePermitted) {
  LockChecksOn on;
  base::Locked<int> store("store", base::LockRank::Store, 0);
  base::Locked<int> launch("launch record", base::LockRank::LaunchRecord, 0);
  {
    auto s = store.lock();
    auto l = launch.lock();
    **l = 1;
  }
  {
    // Released locks are forgotten, moved guards keep their place, and other threads hold their own.
    auto l = launch.lock();
    auto moved = std::move(l);
    // The new thread takes rank 50 while this one holds rank 70. That is allowed because the order
    // is kept per thread.
    std::thread([&] { EXPECT_TRUE(store.lock().ok()); }).join();
  }
  // Passes only if the moved guard gave up its place when the block ended; otherwise rank 50 would
  // be taken under rank 70.
  auto s = store.lock();
  EXPECT_TRUE(s.ok());
}

TEST(Locked, AnExceptionUnderTheGuardBreaksThePart) {
  base::Locked<int> part("run memo", base::LockRank::Memo, 0);
  try {
    auto g = part.lock();
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {
  }
  // The guard is destroyed while the exception unwinds and marks the part broken. Later locks
  // return an error instead of a value that may be half changed.
  EXPECT_TRUE(part.broken());
  EXPECT_EQ(part.lock().error().text(), "internal error: the run memo is unusable after an earlier failure");
}

// Text that is not valid UTF-8 is written in the replacing form: the settings write does not throw under the
// store's lock, so the store stays usable.
TEST(Locked, InvalidTextInSettingsDoesNotBreakTheStore) {
  testing::TempDir tmp;
  auto service = testing::open_service(tmp.path());
  ASSERT_TRUE(service);
  const nlohmann::json patch = {{"settings", {{"formats", {{"currency", std::string("\xff\xfe")}}}}}};
  auto set = settings_set(*service, patch);
  ASSERT_TRUE(set.ok()) << set.error().text();
  // Each of the two invalid bytes becomes one U+FFFD, which is three bytes in UTF-8.
  EXPECT_EQ((*set)["formats"]["currency"], "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_FALSE(service->store.broken());
  EXPECT_TRUE(settings_get(*service).ok());
}

}  // namespace
}  // namespace norvo::core
