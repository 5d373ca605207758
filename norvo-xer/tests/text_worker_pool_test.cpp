#include "norvo/text/worker_pool.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#if defined(__SANITIZE_THREAD__)
#define NORVO_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define NORVO_UNDER_TSAN 1
#endif
#endif
#ifndef NORVO_UNDER_TSAN
#define NORVO_UNDER_TSAN 0
#endif

namespace norvo {
namespace {

// Holds every thread of a pool until released; each has begun its task when this is made.
struct BusyPool {
  explicit BusyPool(WorkerPool& pool) {
    std::shared_future<void> hold = released.get_future().share();
    for (unsigned i = 0; i < pool.threads(); ++i)
      pool.submit([this, hold] {
        ++begun;
        hold.wait();
      });
    while (begun.load() < pool.threads()) std::this_thread::yield();
  }
  ~BusyPool() { release(); }
  void release() {
    if (!done) released.set_value();
    done = true;
  }
  std::promise<void> released;
  std::atomic<unsigned> begun{0};
  bool done = false;
};

TEST(WorkerPool, WorkIsSharedOutAndEveryItemDoneOnce) {
  WorkerPool pool(4);
  std::vector<std::atomic<int>> hits(1000);
  std::atomic<std::size_t> next{0};
  run_on_pool(
      3,
      [&] {
        for (std::size_t i = next++; i < hits.size(); i = next++) ++hits[i];
      },
      pool);
  for (const auto& h : hits) EXPECT_EQ(h.load(), 1);
}

TEST(WorkerPool, EveryIndexIsDoneOnceAndAFailureIsThrownAgain) {
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{1000}}) {
    std::vector<std::atomic<int>> hits(count);
    for_each_index_on_pool(count, 7, [&](std::size_t i) { ++hits[i]; });
    for (const auto& h : hits) EXPECT_EQ(h.load(), 1) << count;
  }
  std::vector<std::atomic<int>> hits(1000);
  EXPECT_THROW(for_each_index_on_pool(hits.size(), 7,
                                      [&](std::size_t i) {
                                        ++hits[i];
                                        if (i == 10) throw std::runtime_error("item 10");
                                      }),
               std::runtime_error);
  for (const auto& h : hits) EXPECT_LE(h.load(), 1);
}

TEST(WorkerPool, TheCallerDoesAllTheWorkWhenNoThreadIsFree) {
  WorkerPool pool(2);
  BusyPool busy(pool);
  std::atomic<int> calls{0};
  int items = 0;
  // Returns although no pool thread ever becomes free while it runs.
  run_on_pool(
      2,
      [&] {
        ++calls;
        for (; items < 100; ++items) {
        }
      },
      pool);
  EXPECT_EQ(items, 100);
  EXPECT_EQ(calls.load(), 1);
  busy.release();
}

TEST(WorkerPool, TasksNotBegunWhenClosedNeverRun) {
  WorkerPool pool(1);
  BusyPool busy(pool);
  std::atomic<int> ran{0};
  {
    PoolTasks tasks(pool);
    tasks.submit([&] { ++ran; });
    tasks.submit([&] { ++ran; });
    EXPECT_EQ(tasks.running(), 0u);
    EXPECT_EQ(pool.queued(), 2u);
    EXPECT_FALSE(tasks.close());
    EXPECT_EQ(pool.queued(), 0u);  // taken out of the queue: no thread wakes for them
    tasks.submit([&] { ++ran; });  // closed: not queued
  }
  busy.release();
  // The one thread takes the queue in order: once this has run, so has the dropped task.
  std::promise<void> after;
  pool.submit([&] { after.set_value(); });
  after.get_future().wait();
  EXPECT_EQ(ran.load(), 0);
}

// Sleeping threads are woken one after another: a burst of tasks queued at once still reaches every thread,
// each task queued before it begins is run once, and tasks queued from a task are run too.
TEST(WorkerPool, ABurstOfTasksWakesEveryThread) {
  WorkerPool pool(4);
  struct Round {
    std::mutex m;
    std::condition_variable all_in;
    unsigned in = 0;
    std::atomic<int> ran{0};
    std::promise<void> nested;
  };
  for (int round = 0; round < 20; ++round) {
    auto r = std::make_shared<Round>();
    const unsigned n = pool.threads();
    for (unsigned i = 0; i < n; ++i) {
      pool.submit([r, n, &pool] {
        std::unique_lock lock(r->m);
        // Each task waits for the others: they end only if every thread took one.
        if (++r->in == n) r->all_in.notify_all();
        const bool together = r->all_in.wait_for(lock, std::chrono::seconds(20), [&] { return r->in == n; });
        if (together && r->ran.fetch_add(1) == 0) pool.submit([r] { r->nested.set_value(); });
      });
    }
    ASSERT_EQ(r->nested.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready) << round;
    for (int i = 0; i < 2000 && r->ran.load() < 4; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(r->ran.load(), 4) << round;
  }
}

TEST(WorkerPool, ATasksExceptionReachesTheOwner) {
  WorkerPool pool(2);
  PoolTasks tasks(pool);
  std::promise<void> began;
  tasks.submit([&] {
    began.set_value();
    throw std::runtime_error("out of room");
  });
  began.get_future().wait();
  std::exception_ptr failed = tasks.close();
  ASSERT_TRUE(failed);
  EXPECT_THROW(std::rethrow_exception(failed), std::runtime_error);

  std::atomic<std::size_t> next{0};
  EXPECT_THROW(run_on_pool(
                   1,
                   [&] {
                     if (next++ == 0) throw std::runtime_error("first call");
                   },
                   pool),
               std::runtime_error);
}

// Work beside its owner runs once: on the pool when a thread is free, else on the owner at finish();
// what it threw on the pool reaches finish(), and one never begun does not run when it is dropped.
TEST(WorkerPool, BesideWorkRunsOnceOnWhicheverThreadClaimsIt) {
  WorkerPool pool(1);
  const std::thread::id owner = std::this_thread::get_id();
  {
    std::atomic<int> ran{0};
    std::thread::id where;
    BesideTask beside([&] { ++ran, where = std::this_thread::get_id(); }, pool);
    while (!beside.done()) std::this_thread::yield();
    beside.finish();
    EXPECT_EQ(ran.load(), 1);
    EXPECT_NE(where, owner);
  }
  {
    BusyPool busy(pool);
    std::atomic<int> ran{0};
    std::thread::id where;
    BesideTask beside([&] { ++ran, where = std::this_thread::get_id(); }, pool);
    beside.finish();
    EXPECT_FALSE(beside.done());
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(where, owner);
    EXPECT_EQ(pool.queued(), 0u);
  }
  {
    BusyPool busy(pool);
    std::atomic<int> ran{0};
    {
      BesideTask dropped([&] { ++ran; }, pool);
    }
    busy.release();
    std::promise<void> after;
    pool.submit([&] { after.set_value(); });
    after.get_future().wait();
    EXPECT_EQ(ran.load(), 0);
  }
  BesideTask failing([] { throw std::runtime_error("out of room"); }, pool);
  std::promise<void> after;
  pool.submit([&] { after.set_value(); });
  after.get_future().wait();  // the one thread has taken the work before this
  EXPECT_THROW(failing.finish(), std::runtime_error);
}

TEST(WorkerPool, AForkedChildStartsAPoolOfItsOwn) {
#if NORVO_UNDER_TSAN
  GTEST_SKIP() << "ThreadSanitizer does not let a child of a process with threads start threads";
#endif
  WorkerPool& parent = WorkerPool::shared();
  std::atomic<std::size_t> next{0};
  run_on_pool(
      2,
      [&] {
        while (next++ < 100) {
        }
      },
      parent);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The parent's threads are not here: the pool of the child is a new one, and its threads run tasks.
    WorkerPool& own = WorkerPool::shared();
    std::promise<void> ran;
    auto f = ran.get_future();
    own.submit([&] { ran.set_value(); });
    const bool ok = &own != &parent && f.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace norvo
