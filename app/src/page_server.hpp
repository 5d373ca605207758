#pragma once
// The local server of the page: page files, page commands and events on 127.0.0.1.
//
// One thread reads every connection's request head (HeadReader), within a deadline and the head's
// limits, and checks it at the gate; only a request that passed takes a thread of its own, and an
// event stream not even that (EventStreams writes every stream from one thread). A reply
// goes out as it is made, uncompressed (the connection is the loopback), whole or not at all; the
// page's files go out as they were stored at build time.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "app_config.hpp"
#include "arguments_budget.hpp"
#include "event_hub.hpp"
#include "event_streams.hpp"
#include "memory_return.hpp"
#include "page_commands.hpp"
#include "page_server_connections.hpp"
#include "request_gate.hpp"

namespace norvo::app {

// Service calls the page runs at once (the page, its events, scripts).
inline constexpr size_t kPageServerThreads = 64;
// Requests served at once; more wait for a thread, their connections held by the head reader's socket.
inline constexpr size_t kPageServerWorkers = 256;
// A request body over this is refused from its announced length, before it is read (413). A command's
// arguments are also refused as they arrive when their tree would cost more than arguments_allowance.
inline constexpr size_t kMaxBody = 64u << 20;  // 64 MiB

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
  // Serves on threads of its own until stop().
  void start();
  // Ends serving: the connections close, the running requests end and are joined. Idempotent.
  void stop();

  int port() const { return port_; }
  const std::string& secret() const { return gate_->secret(); }
  // A fresh address that lets one page in, once, within a minute: http://127.0.0.1:{port}/?k={ticket}
  std::string new_entry_url();
  // Issues fresh entry addresses also from threads that may outlive the server (then it gives "").
  std::function<std::string()> entry_url_issuer() const;

 private:
  struct Served;
  // On the head reader's thread: the gate, then a thread for the request.
  void on_head(Connection conn, RequestHead head);
  // On a worker: the request's body, its reply, and the connection kept or closed.
  void serve(Connection conn, const RequestHead& head);
  bool serve_command(Served& s, const RequestHead& head, const std::string& name);
  bool serve_events_head(Served& s);
  bool serve_file(Served& s, const RequestHead& head);
  bool track(int fd);
  void untrack(int fd);

  const AppConfig& config_;
  PageCommands& commands_;
  EventHub& events_;
  BridgeSettings bridge_;
  std::shared_ptr<RequestGate> gate_;
  std::unique_ptr<HeadReader> reader_;
  std::unique_ptr<EventStreams> streams_;
  std::unique_ptr<BlockingPool> workers_;
  std::string bridge_js_;
  std::string csp_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  ArgumentsBudget arguments_{kArgumentsBudget};
  MemoryReturn memory_;
  std::mutex active_lock_;
  std::set<int> active_;  // connections a worker serves now
};

}  // namespace norvo::app
