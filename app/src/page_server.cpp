#include "page_server.hpp"

#include <fcntl.h>
#include <sys/socket.h>

#include <chrono>

#include <httplib.h>

#include "embedded_files.hpp"
#include "page_files.hpp"

namespace norvo::app {

namespace {

constexpr size_t kMaxBody = 64u << 20;  // 64 MiB

std::optional<std::string> header(const httplib::Request& req, const char* name) {
  if (!req.has_header(name)) return std::nullopt;
  return req.get_header_value(name);
}

RequestFacts facts_of(const httplib::Request& req) {
  RequestFacts f;
  f.method = req.method;
  f.path = req.path;
  f.host = header(req, "Host");
  f.origin = header(req, "Origin");
  f.cookie = header(req, "Cookie");
  f.authorization = header(req, "Authorization");
  f.content_type = header(req, "Content-Type");
  if (req.has_param("k")) f.key_param = req.get_param_value("k");
  return f;
}

void forbid(httplib::Response& res) {
  res.status = 403;
  res.set_content("forbidden\n", "text/plain; charset=utf-8");
}

void reply_json(httplib::Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

}  // namespace

PageServer::PageServer(const AppConfig& config, PageCommands& commands, EventHub& events, BridgeSettings bridge)
    : config_(config), commands_(commands), events_(events), bridge_(std::move(bridge)) {}

PageServer::~PageServer() { stop(); }

Result<int> PageServer::bind(int port) {
  server_ = std::make_unique<httplib::Server>();
  server_->new_task_queue = [] { return new httplib::ThreadPool(kPageServerThreads); };
  server_->set_payload_max_length(kMaxBody);
  server_->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    fcntl(sock, F_SETFD, FD_CLOEXEC);
  });
  if (port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return Error("starting the page server", {"no free port on 127.0.0.1"});
  } else {
    if (!server_->bind_to_port("127.0.0.1", port))
      return Error("starting the page server", {"port " + std::to_string(port) + " on 127.0.0.1 is not free"});
    port_ = port;
  }
  gate_ = std::make_shared<RequestGate>(new_session_secret(), port_);
  csp_ = content_security_policy(port_);
  const nlohmann::json settings = {{"version", config_.version}, {"mode", bridge_.mode}, {"dialogs", bridge_.dialogs}};
  bridge_js_ = std::string(bridge_script_template());
  const std::string marker = "__NORVO_SETTINGS__";
  if (const size_t at = bridge_js_.find(marker); at != std::string::npos)
    bridge_js_.replace(at, marker.size(), settings.dump());
  install_routes();
  return port_;
}

std::string PageServer::new_entry_url() { return entry_url_issuer()(); }

std::function<std::string()> PageServer::entry_url_issuer() const {
  return [gate = std::weak_ptr<RequestGate>(gate_), port = port_]() -> std::string {
    auto g = gate.lock();
    if (!g) return {};
    return "http://127.0.0.1:" + std::to_string(port) + "/?k=" + g->issue_ticket();
  };
}

void PageServer::install_routes() {
  auto& s = *server_;

  // Every request passes the gate before anything else happens, its body unread.
  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    GateVerdict v = gate_->check(facts_of(req));
    if (v != GateVerdict::Forbid && req.has_header("Content-Length")) {
      // A body over the limit is refused before it is read (a chunked one is cut off by the server).
      const std::string len = req.get_header_value("Content-Length");
      if (len.empty() || len.size() > 12 || len.find_first_not_of("0123456789") != std::string::npos ||
          std::stoull(len) > kMaxBody)
        v = GateVerdict::Forbid;
    }
    if (v == GateVerdict::Forbid) {
      forbid(res);
      return httplib::Server::HandlerResponse::Handled;
    }
    if (v == GateVerdict::AllowAndSetCookie) {
      res.status = 303;
      res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + gate_->secret() +
                                       "; Path=/; HttpOnly; SameSite=Strict");
      // Always the page's root: a path of the request ("//host/...") could make the redirect leave this server.
      res.set_header("Location", "/");
      res.set_header("Cache-Control", "no-store");
      res.set_header("Referrer-Policy", "no-referrer");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
    std::string text = "the request failed unexpectedly";
    try {
      std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      text += std::string(": ") + e.what();
    } catch (...) {
    }
    reply_json(res, 500, nlohmann::json{{"ok", false}, {"error", text}});
  });

  s.Post(R"(/ipc/([A-Za-z_]+))", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    if (!PageCommands::is_page_command(name)) {
      reply_json(res, 404, PageReply::failure("unknown page command '" + name + "'").to_json());
      return;
    }
    nlohmann::json args = nlohmann::json::object();
    if (!req.body.empty()) {
      args = nlohmann::json::parse(req.body, nullptr, false);
      if (args.is_discarded()) {
        reply_json(res, 400, PageReply::failure("the arguments of " + name + " are not valid JSON").to_json());
        return;
      }
    }
    reply_json(res, 200, commands_.route_command(name, args).to_json());
  });

  s.Get("/events", [this](const httplib::Request&, httplib::Response& res) {
    auto sub = events_.subscribe();
    res.set_header("Cache-Control", "no-store");
    res.set_chunked_content_provider(
        "text/event-stream",
        [sub, first = true](size_t, httplib::DataSink& sink) mutable {
          if (first) {
            first = false;
            const std::string hello = ": connected\nretry: 1000\n\n";
            return sink.write(hello.data(), hello.size());
          }
          if (sub->closed()) {
            sink.done();
            return true;
          }
          auto e = sub->next(std::chrono::seconds(15));
          const std::string frame = e ? sse_frame(*e) : std::string(": ping\n\n");
          if (!e && sub->closed()) {
            sink.done();
            return true;
          }
          return sink.is_writable() && sink.write(frame.data(), frame.size());
        },
        [this, sub](bool) { events_.unsubscribe(sub); });
  });

  s.Get("/__norvo/bridge.js", [this](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(bridge_js_, "text/javascript; charset=utf-8");
  });

  s.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    const PageFile f = lookup_page_file(config_, req.path);
    if (f.path.size() >= 5 && f.path.compare(f.path.size() - 5, 5, ".html") == 0) {
      res.set_header("Content-Security-Policy", csp_);
      res.set_header("Cache-Control", "no-store");
      res.set_content(with_bridge_script(f.bytes), f.content_type);
      return;
    }
    res.set_content(std::string(f.bytes), f.content_type);
  });
}

void PageServer::start() {
  thread_ = std::thread([this] {
    server_->listen_after_bind();
    listen_ended_.store(true);
  });
  // The server's stop() does nothing until its loop runs, and the loop would then serve forever: an exit
  // asked for in that gap (a stop signal right after start-up, on a loaded machine) would never end. So
  // start returns only once the loop runs, or its thread has ended.
  while (!server_->is_running() && !listen_ended_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void PageServer::stop() {
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace norvo::app
