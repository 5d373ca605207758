#include "page_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "arguments_reading.hpp"
#include "embedded_files.hpp"
#include "norvo/wire/json.hpp"
#include "page_files.hpp"
#include "reply_frame.hpp"

namespace norvo::app {

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// A reply larger than this hands its memory back to the system once the program rests.
constexpr size_t kLargeReply = 1u << 20;
// Between two bytes of a request body.
constexpr timeval kBodyReadTimeout{30, 0};
// How long large arguments wait for their memory while others hold it.
constexpr std::chrono::seconds kBodyBudgetWait{30};

RequestFacts facts_of(const RequestHead& head) {
  RequestFacts f;
  f.method = head.method;
  f.path = head.path;
  f.host = head.field("Host");
  f.origin = head.field("Origin");
  f.cookie = head.field("Cookie");
  f.authorization = head.field("Authorization");
  f.content_type = head.field("Content-Type");
  f.key_param = query_param(head.query, "k");
  return f;
}

// A worker writes and reads in blocking mode, within the body's and the stalled reader's limits.
bool blocking_with_timeouts(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return false;
  const timeval stall{static_cast<time_t>(kStalledReaderLimit.count()), 0};
  return setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &kBodyReadTimeout, sizeof kBodyReadTimeout) == 0 &&
         setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &stall, sizeof stall) == 0;
}

bool is_command_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

std::string mib(size_t bytes) { return std::to_string(bytes >> 20); }

std::string too_large(const std::string& name, size_t allowance) {
  return "the arguments of " + name + " are too large: reading them would take more than " + mib(allowance) +
         " MiB of memory (a command takes arguments of up to " + mib(kArgumentsTreeLimit) +
         " MiB in memory, or text of up to " + mib(kMaxBody) + " MiB)";
}

}  // namespace

// One request on a worker: its connection and whether the connection can take another request.
struct PageServer::Served {
  Connection conn;
  bool keep_alive = true;
  bool head_only = false;  // HEAD: the reply's fields without its body
  size_t body_unread = 0;  // bytes of the request's body not read yet

  // For an answer given without the body: the body is dropped when it came with the head, else the
  // answer says the connection closes (and it does, its bytes dropped).
  void skip_body() {
    if (body_unread == 0) return;
    if (conn.pending.size() >= body_unread) {
      conn.pending.erase(0, body_unread);
      body_unread = 0;
    } else {
      keep_alive = false;
    }
  }

  bool reply(int status, const Fields& fields, std::vector<std::string_view> body) {
    size_t size = 0;
    for (auto b : body) size += b.size();
    const std::string head = reply_head(status, fields, size, keep_alive);
    std::vector<std::string_view> pieces{head};
    if (!head_only) pieces.insert(pieces.end(), body.begin(), body.end());
    return write_all(conn.fd, std::move(pieces));
  }
  bool reply_json(int status, std::string_view text) {
    return reply(status, {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}}, {text});
  }
};

PageServer::PageServer(const AppConfig& config, PageCommands& commands, EventHub& events, BridgeSettings bridge)
    : config_(config), commands_(commands), events_(events), bridge_(std::move(bridge)) {}

PageServer::~PageServer() { stop(); }

Result<int> PageServer::bind(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return Error("starting the page server", {std::strerror(errno)});
  int yes = 1;
  if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0) {
    const int err = errno;
    close(fd);
    return Error("starting the page server", {std::strerror(err)});
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t len = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 1024) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    close(fd);
    if (port == 0) return Error("starting the page server", {"no free port on 127.0.0.1"});
    return Error("starting the page server", {"port " + std::to_string(port) + " on 127.0.0.1 is not free"});
  }
  port_ = ntohs(a.sin_port);
  gate_ = std::make_shared<RequestGate>(new_session_secret(), port_);
  csp_ = content_security_policy(port_);
  const nlohmann::json settings = {{"version", config_.version}, {"mode", bridge_.mode}, {"dialogs", bridge_.dialogs}};
  bridge_js_ = std::string(bridge_script_template());
  const std::string marker = "__NORVO_SETTINGS__";
  if (const size_t at = bridge_js_.find(marker); at != std::string::npos)
    bridge_js_.replace(at, marker.size(), settings.dump());
  auto streams = EventStreams::open(events_, kStalledReaderLimit);
  if (!streams.ok()) {
    close(fd);
    return streams.take_error();
  }
  streams_ = std::move(streams).value();
  auto reader = HeadReader::open(fd, [this](Connection c, RequestHead h) { on_head(std::move(c), std::move(h)); });
  if (!reader.ok()) return reader.take_error();
  reader_ = std::move(reader).value();
  workers_ = std::make_unique<BlockingPool>(kPageServerWorkers);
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

void PageServer::start() {
  if (streams_) streams_->start();
  if (reader_) reader_->start();
}

void PageServer::stop() {
  stopping_.store(true);
  arguments_.stop();
  if (reader_) reader_->stop();
  if (streams_) streams_->stop();
  {
    // Requests blocked on their client (a body that does not come, a reader that does not read) end now.
    std::lock_guard lock(active_lock_);
    for (int fd : active_) shutdown(fd, SHUT_RDWR);
  }
  if (workers_) workers_->shutdown();
}

bool PageServer::track(int fd) {
  std::lock_guard lock(active_lock_);
  if (stopping_.load()) return false;
  active_.insert(fd);
  return true;
}

void PageServer::untrack(int fd) {
  std::lock_guard lock(active_lock_);
  active_.erase(fd);
}

void PageServer::on_head(Connection conn, RequestHead head) {
  // Every request passes the gate before anything else happens, its body unread.
  GateVerdict v = gate_->check(facts_of(head));
  if (v == GateVerdict::Forbid) return reader_->refuse(conn.fd, 403, "forbidden");
  // A body over the limit is refused from its length, before it is read.
  if (head.content_length && *head.content_length > kMaxBody)
    return reader_->refuse(conn.fd, 413, "the request body is larger than " + mib(kMaxBody) + " MiB");
  if (head.method != "POST" && head.content_length.value_or(0) > 0)
    return reader_->refuse(conn.fd, 400, "only a command carries a body");
  if (v == GateVerdict::AllowAndSetCookie) {
    // Always the page's root: a path of the request ("//host/...") could make the redirect leave this server.
    const std::string reply = reply_head(
        303,
        {{"Set-Cookie", std::string(kSessionCookie) + "=" + gate_->secret() + "; Path=/; HttpOnly; SameSite=Strict"},
         {"Location", "/"},
         {"Cache-Control", "no-store"},
         {"Referrer-Policy", "no-referrer"}},
        0, head.keep_alive);
    const ssize_t sent = send(conn.fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent == static_cast<ssize_t>(reply.size()) && head.keep_alive)
      reader_->give_back(std::move(conn));
    else
      close(conn.fd);
    return;
  }
  // An event stream takes no worker: the streams' own thread writes it from now on.
  if (head.method == "GET" && head.path == "/events") return streams_->add(conn.fd);
  auto shared = std::make_shared<std::pair<Connection, RequestHead>>(std::move(conn), std::move(head));
  const int fd = shared->first.fd;
  bool queued = false;
  try {
    queued = workers_->submit([this, shared] { serve(std::move(shared->first), shared->second); }, [fd] { close(fd); });
  } catch (const std::exception&) {
    queued = false;
  }
  if (!queued) reader_->refuse(fd, 503, "the page server is stopping");
}

void PageServer::serve(Connection conn, const RequestHead& head) {
  const int fd = conn.fd;
  if (!track(fd)) {
    close(fd);
    return;
  }
  if (!blocking_with_timeouts(fd)) {
    untrack(fd);
    return reset_connection(fd);
  }

  Served s{std::move(conn), head.keep_alive, head.method == "HEAD", head.content_length.value_or(0)};
  bool whole = false;
  try {
    if (head.method == "POST") {
      static constexpr std::string_view kIpc = "/ipc/";
      if (head.path.rfind(kIpc, 0) == 0 && is_command_name(std::string_view(head.path).substr(kIpc.size()))) {
        whole = serve_command(s, head, head.path.substr(kIpc.size()));
      } else {
        s.skip_body();
        whole = s.reply(404, {{"Content-Type", "text/plain; charset=utf-8"}}, {"not found\n"});
      }
    } else if (head.path == "/events") {
      whole = serve_events_head(s);
      s.keep_alive = false;
    } else if (head.path == "/__norvo/bridge.js") {
      whole = s.reply(200, {{"Content-Type", "text/javascript; charset=utf-8"}, {"Cache-Control", "no-store"}},
                      {bridge_js_});
    } else {
      whole = serve_file(s, head);
    }
  } catch (const std::exception& e) {
    // Nothing of the reply went out yet when these throw (a failed allocation while it was made).
    s.skip_body();
    whole = s.reply_json(500, error_frame(std::string("the request failed unexpectedly: ") + e.what()));
  }
  untrack(fd);
  if (!whole) return reset_connection(fd);
  // A body left unread would be read as the next request: the connection ends, its bytes dropped.
  if (s.body_unread > 0) return reader_->linger_close(fd);
  if (!s.keep_alive || stopping_.load()) {
    close(fd);
    return;
  }
  reader_->give_back(std::move(s.conn));
}

bool PageServer::serve_command(Served& s, const RequestHead& head, const std::string& name) {
  // The program is busy from the body's first byte to the reply's last one: no memory goes back meanwhile.
  const MemoryReturn::Call busy(memory_);
  // The body: what came with the head, then the rest from the socket, the buffer growing as bytes
  // arrive (never to the announced length before they do). What its tree will cost is known as it
  // comes: a body that would cost more than it may is refused at once, the rest of it unread.
  const size_t length = s.body_unread;
  const size_t allowance = arguments_allowance(length);
  ArgumentsCost cost;
  const auto refuse = [&](size_t read) {
    s.body_unread = length - read;
    if (s.body_unread > 0) s.keep_alive = false;
    return s.reply_json(413, error_frame(too_large(name, allowance)));
  };
  std::string body;
  const size_t first = std::min(length, s.conn.pending.size());
  cost.feed(std::string_view(s.conn.pending).substr(0, first));
  if (cost.bytes() > allowance) {
    s.conn.pending.erase(0, first);
    return refuse(first);
  }
  if (s.conn.pending.size() >= length) {
    body.assign(s.conn.pending, 0, length);
    s.conn.pending.erase(0, length);
  } else {
    if (head.expect_continue && !write_all(s.conn.fd, {"HTTP/1.1 100 Continue\r\n\r\n"})) return false;
    body = std::move(s.conn.pending);
    s.conn.pending.clear();
    char piece[64 * 1024];
    while (body.size() < length) {
      const ssize_t n = recv(s.conn.fd, piece, std::min(sizeof piece, length - body.size()), 0);
      if (n > 0) {
        cost.feed(std::string_view(piece, static_cast<size_t>(n)));
        if (cost.bytes() > allowance) return refuse(body.size() + static_cast<size_t>(n));
        body.append(piece, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      return false;  // the client went away, or stopped sending
    }
  }
  s.body_unread = 0;
  if (!PageCommands::is_page_command(name))
    return s.reply_json(404, error_frame("unknown page command '" + name + "'"));
  // Large arguments wait for their memory while others hold it.
  ArgumentsBudget::Share share;
  if (!arguments_.take(cost.bytes() + body.size(), kBodyBudgetWait, share))
    return s.reply_json(503, error_frame("Norvo is busy with other large requests: try again in a moment"));
  nlohmann::json args = nlohmann::json::object();
  if (!body.empty()) {
    // Nesting is limited before the value is built: a deep body would otherwise exhaust the stack.
    auto parsed = read_arguments(std::move(body), cost.long_texts());
    if (!parsed)
      return s.reply_json(400,
                          error_frame("the arguments of " + name + " are not valid JSON: " + parsed.error().text()));
    args = std::move(parsed).value();
  }
  std::string().swap(body);
  PageReply r = commands_.route_command(name, std::move(args));
  share.release();
  if (!r.ok) return s.reply_json(200, error_frame(r.error));
  std::string text = r.take_data_text();  // only the text is kept while it goes out
  const bool whole = s.reply(200, {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}},
                             {kDataFrameOpen, text, kDataFrameClose});
  if (text.size() >= kLargeReply) {
    std::string().swap(text);
    memory_.returned_large_block();
  }
  return whole;
}

bool PageServer::serve_events_head(Served& s) { return write_all(s.conn.fd, {kEventStreamHead}); }

bool PageServer::serve_file(Served& s, const RequestHead& head) {
  const PageFile f = lookup_page_file(config_, head.path);
  const bool html = f.path.size() >= 5 && f.path.compare(f.path.size() - 5, 5, ".html") == 0;
  if (!html && (!f.brotli || accepts_brotli(head.field("Accept-Encoding").value_or("")))) {
    // As stored at build time.
    Fields fields{{"Content-Type", f.content_type}};
    if (f.brotli) {
      fields.emplace_back("Content-Encoding", "br");
      fields.emplace_back("Vary", "Accept-Encoding");
    }
    return s.reply(200, fields, {f.bytes});
  }
  auto plain = page_file_plain(f);
  if (!plain) return s.reply_json(500, error_frame(plain.error().text()));
  if (!html) return s.reply(200, {{"Content-Type", f.content_type}, {"Vary", "Accept-Encoding"}}, {*plain});
  const std::string page = with_bridge_script(*plain);
  return s.reply(200,
                 {{"Content-Type", f.content_type}, {"Content-Security-Policy", csp_}, {"Cache-Control", "no-store"}},
                 {page});
}

}  // namespace norvo::app
