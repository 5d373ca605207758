#pragma once
// The local server of the page: page files, page commands and events on 127.0.0.1.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app_config.hpp"
#include "event_hub.hpp"
#include "page_commands.hpp"
#include "request_gate.hpp"

namespace httplib {
class Server;
}

namespace norvo::app {

// Connections the page server serves at once (the page, its events, scripts).
inline constexpr size_t kPageServerThreads = 64;

// What the bridge script tells the page about this start.
struct BridgeSettings {
  std::string mode;      // "window" or "browser"
  bool dialogs = false;  // native open and save dialogs offered
};

class PageServer {
 public:
  PageServer(const AppConfig& config, PageCommands& commands, EventHub& events, BridgeSettings bridge);
  ~PageServer();

  // Binds 127.0.0.1 on the port (0: any free port) and makes the start's secret; gives the port.
  Result<int> bind(int port);
  // Serves on a thread of its own until stop().
  void start();
  void stop();

  int port() const { return port_; }
  const std::string& secret() const { return gate_->secret(); }
  // A fresh address that lets one page in, once, within a minute: http://127.0.0.1:{port}/?k={ticket}
  std::string new_entry_url();
  // Issues fresh entry addresses also from threads that may outlive the server (then it gives "").
  std::function<std::string()> entry_url_issuer() const;

 private:
  void install_routes();

  const AppConfig& config_;
  PageCommands& commands_;
  EventHub& events_;
  BridgeSettings bridge_;
  std::unique_ptr<httplib::Server> server_;
  std::shared_ptr<RequestGate> gate_;
  std::string bridge_js_;
  std::string csp_;
  int port_ = 0;
  std::atomic<bool> listen_ended_{false};
  std::thread thread_;
};

}  // namespace norvo::app
