#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

#include "page_server.hpp"

namespace norvo::app {
namespace {

using namespace std::chrono_literals;

// An exit asked for at once after the start (a stop signal on a loaded machine) must still end the
// server: its thread may not have begun serving yet when stop() comes.
TEST(PageServerStop, StopRightAfterStartAlwaysEndsTheServer) {
  AppConfig config;
  ServicePort service;
  BlockingPool pool(2);
  PageCommands commands(config, service, pool, nullptr);
  EventHub events;
  for (int i = 0; i < 200; ++i) {
    auto done = std::async(std::launch::async, [&] {
      PageServer server(config, commands, events, BridgeSettings{"browser", false});
      if (!server.bind(0).ok()) return false;
      server.start();
      server.stop();
      return true;
    });
    if (done.wait_for(10s) != std::future_status::ready) {
      // The server's thread still runs on this test's objects: nothing can end it, so the test ends here.
      std::fprintf(stderr, "start and stop number %d never ended\n", i);
      std::_Exit(1);
    }
    ASSERT_TRUE(done.get());
  }
}

}  // namespace
}  // namespace norvo::app
