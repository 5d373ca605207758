/*
 * A main loop built on a queue: tasks posted from any thread run one at a time, in posting order,
 * on the thread that calls run. Once quit is called, tasks still queued are not run, and a later
 * run returns at once.
 */
#include <condition_variable>
#include <deque>
#include <mutex>

#include "main_loop.hpp"

namespace norvo::app {

namespace {

class QueueLoop final : public MainLoop {
 public:
  void post(std::function<void()> task) override {
    {
      std::lock_guard lock(lock_);
      tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
  }

  void run() override {
    std::unique_lock lock(lock_);
    while (true) {
      ready_.wait(lock, [this] { return quit_ || !tasks_.empty(); });
      if (quit_) return;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      // Released while the task runs, so the task itself may call post or quit without
      // deadlocking.
      lock.unlock();
      task();
      lock.lock();
    }
  }

  void quit() override {
    {
      std::lock_guard lock(lock_);
      quit_ = true;
    }
    ready_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool quit_ = false;
};

}  // namespace

std::unique_ptr<MainLoop> make_queue_loop() { return std::make_unique<QueueLoop>(); }

}  // namespace norvo::app
