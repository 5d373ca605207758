#pragma once
// The loop of the program's main thread: start-up hands it work from other threads, and it runs until
// the window closes or the program is asked to end.
#include <functional>
#include <memory>

namespace norvo::app {

class MainLoop {
 public:
  virtual ~MainLoop() = default;
  // Runs the task on the main thread, in order of posting; safe from any thread.
  virtual void post(std::function<void()> task) = 0;
  // Runs until quit(); tasks posted before run() run first.
  virtual void run() = 0;
  // Ends run(); safe from any thread.
  virtual void quit() = 0;
};

// A loop without a window (the browser and the serve-only modes).
std::unique_ptr<MainLoop> make_queue_loop();

}  // namespace norvo::app
