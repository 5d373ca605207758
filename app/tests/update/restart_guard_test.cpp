// The start after an update waits for the instance it replaces instead of handing over to it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "instance_guard.hpp"
#include "support/norvo_process.hpp"

namespace norvo::app {
namespace {

using namespace std::chrono_literals;

TEST(RestartGuard, WaitsForTheReplacedInstanceAndThenRuns) {
  test::TempHome home;
  bool forwarded = true;
  auto old = acquire_instance_guard(home.runtime, ForwardedStart{{"norvo"}, "/"}, &forwarded);
  ASSERT_TRUE(old.ok() && !forwarded);
  std::atomic<int> handed{0};
  (*old)->listen([&](ForwardedStart) { ++handed; });

  std::unique_ptr<InstanceGuard> guard;
  std::string failure;
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    auto r = acquire_instance_guard_after(home.runtime, 4242, 10s);
    if (r.ok())
      guard = std::move(r).value();
    else
      failure = r.error().text();
    done = true;
  });
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(done);  // still waiting, nothing handed over
  EXPECT_EQ(handed, 0);
  (*old)->stop();
  waiter.join();
  ASSERT_TRUE(guard) << failure;

  // It is the running instance now: a later start is handed to it.
  std::atomic<int> got{0};
  guard->listen([&](ForwardedStart) { ++got; });
  bool fw = false;
  auto later = acquire_instance_guard(home.runtime, ForwardedStart{{"norvo"}, "/"}, &fw);
  ASSERT_TRUE(later.ok());
  EXPECT_TRUE(fw);
  for (int i = 0; i < 200 && got == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(got, 1);
}

TEST(RestartGuard, GivesUpWhenTheOldInstanceDoesNotEnd) {
  test::TempHome home;
  bool forwarded = true;
  auto old = acquire_instance_guard(home.runtime, ForwardedStart{{"norvo"}, "/"}, &forwarded);
  ASSERT_TRUE(old.ok());
  auto next = acquire_instance_guard_after(home.runtime, 4242, 150ms);
  ASSERT_FALSE(next.ok());
  EXPECT_EQ(next.error().text(), "the instance of Norvo that is being replaced (process 4242) did not end in time");
}

}  // namespace
}  // namespace norvo::app
