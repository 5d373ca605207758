#pragma once
// Test support: a page server in this process over a stand-in service call, serving on a free port of
// 127.0.0.1 from its construction to its end.
#include <memory>
#include <stdexcept>
#include <utility>

#include "page_server.hpp"

namespace norvo::test {

struct InProcessServer {
  app::AppConfig config;
  app::ServicePort service;
  app::BlockingPool pool;
  app::EventHub events;
  std::unique_ptr<app::PageCommands> commands;
  std::unique_ptr<app::PageServer> server;

  // Throws when no port is free.
  explicit InProcessServer(app::ServiceCall call, size_t call_threads = 16) : pool(call_threads) {
    config.files = {{"/index.html", "<html><head></head><body></body></html>"}};
    service.call = std::move(call);
    commands = std::make_unique<app::PageCommands>(config, service, pool, nullptr);
    server = std::make_unique<app::PageServer>(config, *commands, events, app::BridgeSettings{"browser", false});
    if (!server->bind(0).ok()) throw std::runtime_error("no free port on 127.0.0.1");
    server->start();
  }
  ~InProcessServer() {
    server->stop();
    pool.shutdown();
  }
  InProcessServer(const InProcessServer&) = delete;
  InProcessServer& operator=(const InProcessServer&) = delete;
};

}  // namespace norvo::test
