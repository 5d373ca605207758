#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "blocking_pool.hpp"

namespace norvo::app {
namespace {

using namespace std::chrono_literals;

// The address space this process uses now, in bytes (0 when unknown).
rlim_t address_space_in_use() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
  return 0;
}

// A gate that tasks wait at until the test opens it.
class Gate {
 public:
  void open() {
    {
      std::lock_guard l(m_);
      open_ = true;
    }
    cv_.notify_all();
  }
  void wait() {
    std::unique_lock l(m_);
    cv_.wait(l, [this] { return open_; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

// A quick task never waits behind long ones: the pool grows past them, up to its limit.
TEST(BlockingPool, GrowsSoThatAQuickTaskDoesNotWaitBehindLongOnes) {
  BlockingPool pool(64);
  Gate gate;
  std::atomic<int> long_done{0};
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(pool.submit([&] {
      gate.wait();
      ++long_done;
    }));
  std::promise<void> quick;
  ASSERT_TRUE(pool.submit([&] { quick.set_value(); }));
  EXPECT_EQ(quick.get_future().wait_for(10s), std::future_status::ready) << "the quick task waited";
  EXPECT_EQ(long_done, 0);
  EXPECT_GE(pool.thread_count(), 21u);
  gate.open();
  pool.shutdown();
  EXPECT_EQ(long_done, 20);
}

// At its limit the pool queues; idle threads end after the keep time.
TEST(BlockingPool, KeepsToItsLimitAndLetsIdleThreadsGo) {
  BlockingPool pool(2, 50ms);
  std::atomic<int> done{0};
  Gate gate;
  for (int i = 0; i < 6; ++i)
    ASSERT_TRUE(pool.submit([&] {
      gate.wait();
      ++done;
    }));
  EXPECT_EQ(pool.thread_count(), 2u);
  gate.open();
  for (int i = 0; i < 500 && (done < 6 || pool.thread_count() > 0); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(done, 6);
  EXPECT_EQ(pool.thread_count(), 0u);
  // A later task gets a new thread.
  std::promise<void> later;
  ASSERT_TRUE(pool.submit([&] { later.set_value(); }));
  EXPECT_EQ(later.get_future().wait_for(10s), std::future_status::ready);
}

// After a burst, a steady trickle of tasks is carried by the thread that went idle last: the others stay
// idle and end, however long the trickle goes on.
TEST(BlockingPool, AfterABurstATrickleLetsTheOtherThreadsGo) {
  BlockingPool pool(32, 300ms);
  Gate gate;
  std::atomic<int> done{0};
  for (int i = 0; i < 32; ++i)
    ASSERT_TRUE(pool.submit([&] {
      gate.wait();
      ++done;
    }));
  EXPECT_EQ(pool.thread_count(), 32u);
  gate.open();
  for (int i = 0; i < 500 && done < 32; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(done, 32);
  // A task every few milliseconds: each of 32 threads taken in turn would never be idle for long.
  for (int i = 0; i < 2000 && pool.thread_count() > 2; ++i) {
    std::promise<void> ran;
    ASSERT_TRUE(pool.submit([&] { ran.set_value(); }));
    ran.get_future().wait();
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_LE(pool.thread_count(), 2u);
}

// Shutdown lets the running task finish, drops the queued ones (each caller hears of it) and refuses new ones.
TEST(BlockingPool, ShutdownDropsQueuedTasksAndJoinsRunningOnes) {
  BlockingPool pool(1);
  Gate gate;
  std::promise<void> started;
  std::atomic<bool> first_done{false};
  std::atomic<int> ran{0}, dropped{0};
  ASSERT_TRUE(pool.submit([&] {
    started.set_value();
    gate.wait();
    first_done = true;
  }));
  started.get_future().wait();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(pool.submit([&] { ++ran; }, [&] { ++dropped; }));
  auto stopping = std::async(std::launch::async, [&] { pool.shutdown(); });
  for (int i = 0; i < 500 && dropped < 3; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(dropped, 3);
  EXPECT_FALSE(first_done);
  gate.open();
  stopping.get();
  EXPECT_TRUE(first_done);
  EXPECT_EQ(ran, 0);
  EXPECT_FALSE(pool.submit([&] { ++ran; }, [&] { ++dropped; }));
  EXPECT_EQ(dropped, 3);
}

// When the system refuses a thread, the task waits for the threads that exist instead of ending the
// process; every task still runs.
TEST(BlockingPool, AThreadTheSystemRefusesLeavesTheTaskQueued) {
  const rlim_t in_use = address_space_in_use();
  if (in_use == 0) GTEST_SKIP() << "/proc/self/status has no VmSize here";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Room for a few thread stacks (8 MiB each by default), not for 64.
    const rlimit limit{in_use + (48u << 20), in_use + (48u << 20)};
    const rlimit no_core{0, 0};
    if (setrlimit(RLIMIT_AS, &limit) != 0 || setrlimit(RLIMIT_CORE, &no_core) != 0) _exit(3);
    try {
      std::atomic<int> done{0};
      {
        BlockingPool pool(64);
        for (int i = 0; i < 64; ++i)
          if (!pool.submit([&] {
                std::this_thread::sleep_for(20ms);
                ++done;
              }))
            _exit(4);
        const size_t threads = pool.thread_count();
        for (int i = 0; i < 1000 && done < 64; ++i) std::this_thread::sleep_for(10ms);
        if (threads == 64) _exit(2);  // every thread was made: the limit did not bite
      }
      _exit(done == 64 ? 0 : 5);
    } catch (const std::exception&) {
      _exit(6);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "the address-space limit did not stop a thread here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace norvo::app
