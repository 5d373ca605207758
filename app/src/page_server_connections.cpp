/*
 * Takes connections from the listening socket until each has sent a whole request head, and
 * supplies the socket writing that replies use. One thread polls the listening socket, the
 * connections still sending heads and those being drained after their last reply. A complete head
 * goes to the handler with its descriptor, and the reader forgets that connection until a worker
 * returns it. Other threads reach the reader through two queues under lock_ and an eventfd that
 * ends the poll; waiting_ and closing_ belong to the reader's thread and need no lock. Once stop()
 * has begun, returned descriptors are closed instead of queued.
 */
#include "page_server_connections.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace norvo::app {

namespace {

using Clock = std::chrono::steady_clock;

const char* reason_of(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 303:
      return "See Other";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 408:
      return "Request Timeout";
    case 413:
      return "Payload Too Large";
    case 417:
      return "Expectation Failed";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return "Unknown";
  }
}

}  // namespace

// content_length is the size of the full body even when the caller sends none, as for HEAD. The
// Connection field must match what the caller then does with the socket.
std::string reply_head(int status, const std::vector<std::pair<std::string, std::string>>& fields,
                       size_t content_length, bool keep_alive) {
  std::string h = "HTTP/1.1 " + std::to_string(status) + " " + reason_of(status) + "\r\n";
  for (const auto& [n, v] : fields) h.append(n).append(": ").append(v).append("\r\n");
  h.append("Content-Length: ").append(std::to_string(content_length)).append("\r\n");
  h.append(keep_alive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n");
  return h;
}

// Expects a blocking socket and views that stay valid until it returns. After false, part of the
// reply may already be out, so the connection cannot carry another one.
bool write_all(int fd, std::vector<std::string_view> pieces) {
  size_t first = 0;
  while (first < pieces.size()) {
    iovec iov[16];
    int n = 0;
    for (size_t i = first; i < pieces.size() && n < 16; ++i) {
      // Empty pieces take no slot; if nothing is left but empty ones, n stays 0 and the reply is
      // complete.
      if (pieces[i].empty()) continue;
      iov[n].iov_base = const_cast<char*>(pieces[i].data());
      iov[n].iov_len = pieces[i].size();
      ++n;
    }
    if (n == 0) return true;
    msghdr msg{};
    msg.msg_iov = iov;
    msg.msg_iovlen = static_cast<size_t>(n);
    const ssize_t sent = sendmsg(fd, &msg, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;  // EAGAIN here is the stalled-reader timeout
    }
    size_t left = static_cast<size_t>(sent);
    // A send may stop inside a piece. With pieces of 120 and 1000 bytes and 500 sent, the first is
    // passed over, 380 is left, and the second is cut to its last 620 bytes.
    while (first < pieces.size() && left >= pieces[first].size()) {
      left -= pieces[first].size();
      ++first;
    }
    if (first < pieces.size()) pieces[first].remove_prefix(left);
  }
  return true;
}

void reset_connection(int fd) {
  // Lingering for zero seconds makes close() send a reset, so the client sees a failure and not an
  // ordinary end after a partial reply.
  linger l{1, 0};
  // Should the system refuse the reset, the close still ends the connection: its reader then finds the
  // reply shorter than its Content-Length.
  if (setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l) != 0) shutdown(fd, SHUT_RDWR);
  close(fd);
}

void raise_descriptor_limit() {
  rlimit r{};
  if (getrlimit(RLIMIT_NOFILE, &r) != 0) return;
  // The soft limit rises to the hard one, but to no more than 65536, and is never lowered: a hard
  // limit of 4096 gives 4096, one of 524288 gives 65536.
  const rlim_t want = std::min<rlim_t>(r.rlim_max, 65536);
  if (r.rlim_cur >= want) return;
  r.rlim_cur = want;
  (void)setrlimit(RLIMIT_NOFILE, &r);  // refused: the server keeps to the limit it has
}

size_t descriptor_limit() {
  rlimit r{};
  if (getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return 1024;
  return static_cast<size_t>(r.rlim_cur);
}

// A quarter of the descriptors, leaving the rest for requests being served, streams and files: a
// limit of 1024 gives 256, 40 gives 16, 65536 gives 1024.
size_t ungated_connection_cap(size_t limit) { return std::clamp<size_t>(limit / 4, 16, 1024); }

void HeadReader::refuse(int fd, int status, std::string_view text) {
  // The extra byte is the newline appended below: "forbidden" is announced as 10 bytes.
  std::string all = reply_head(status, {{"Content-Type", "text/plain; charset=utf-8"}, {"Cache-Control", "no-store"}},
                               text.size() + 1, false);
  all.append(text).push_back('\n');
  (void)send(fd, all.data(), all.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  linger_close(fd);
}

void HeadReader::linger_close(int fd) {
  // A close with unread bytes would reset the connection, and the client could lose the reply. The
  // bytes are read with MSG_DONTWAIT, whatever the socket's mode.
  shutdown(fd, SHUT_WR);
  {
    std::lock_guard lock(lock_);
    // Checked under the same lock stop() takes, so the descriptor is either queued before stop()
    // empties the queue or closed here; fd = -1 marks that it now belongs to the queue.
    if (!stopping_) {
      closing_queued_.push_back(Closing{fd, Clock::now() + kRefusalLinger});
      fd = -1;
    }
  }
  if (fd >= 0)
    close(fd);
  else
    wake();
}

bool HeadReader::drain(const Closing& c) {
  char sink[16 * 1024];
  // At most 64 reads of 16 KiB, 1 MiB a round, so one client that keeps sending cannot hold up the
  // others.
  for (int i = 0; i < 64; ++i) {
    const ssize_t n = recv(c.fd, sink, sizeof sink, MSG_DONTWAIT);
    if (n > 0) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
    close(c.fd);
    return false;
  }
  return true;  // more to come: the next round reads on, until the linger ends
}

// Owns listen_fd from the call on, also when it fails: the caller must not close it.
Result<std::unique_ptr<HeadReader>> HeadReader::open(int listen_fd, HeadHandler handler, size_t max_ungated) {
  const int wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_fd < 0) {
    const int err = errno;
    close(listen_fd);
    return Error("starting the page server", {std::strerror(err)});
  }
  return std::unique_ptr<HeadReader>(new HeadReader(listen_fd, wake_fd, std::move(handler), max_ungated));
}

HeadReader::HeadReader(int listen_fd, int wake_fd, HeadHandler handler, size_t max_ungated)
    : listen_fd_(listen_fd),
      wake_fd_(wake_fd),
      handler_(std::move(handler)),
      max_ungated_(std::max<size_t>(max_ungated, 1)) {}

HeadReader::~HeadReader() {
  stop();
  // Closed here and not in stop(), since a thread that queued a connection just before the stop
  // may still be about to call wake().
  if (wake_fd_ >= 0) close(wake_fd_);
}

void HeadReader::start() {
  thread_ = std::thread([this] { run(); });
}

// Must not run on the reader's own thread, which it joins. The lists and the listening socket are
// closed only after the join, when no poll can still be using them.
void HeadReader::stop() {
  {
    std::lock_guard lock(lock_);
    if (stopping_ && !thread_.joinable()) return;
    stopping_ = true;
  }
  wake();
  if (thread_.joinable()) thread_.join();
  for (auto& w : waiting_) close(w.fd);
  waiting_.clear();
  for (auto& c : closing_) close(c.fd);
  closing_.clear();
  std::vector<Connection> returned;
  std::vector<Closing> closing;
  {
    std::lock_guard lock(lock_);
    returned.swap(returned_);
    closing.swap(closing_queued_);
  }
  for (auto& c : returned) close(c.fd);
  for (auto& c : closing) close(c.fd);
  if (listen_fd_ >= 0) {
    close(listen_fd_);
    listen_fd_ = -1;
  }
}

void HeadReader::give_back(Connection conn) {
  {
    std::lock_guard lock(lock_);
    if (!stopping_) {
      returned_.push_back(std::move(conn));
      // Moving leaves the number in place, so it is cleared by hand; otherwise the connection
      // would be closed below while it waits in the queue.
      conn.fd = -1;
    }
  }
  if (conn.fd >= 0)
    close(conn.fd);
  else
    wake();
}

void HeadReader::wake() {
  const uint64_t one = 1;
  (void)!write(wake_fd_, &one, sizeof one);
}

// True means the head is incomplete and the connection stays in the list. False means its
// descriptor was handed on or refused, so the caller drops the entry without closing it.
bool HeadReader::take_head(Waiting& w) {
  const HeadEnd end = w.scanner.scan(w.bytes);
  if (end.scan == HeadScan::Incomplete) return true;
  if (end.scan == HeadScan::TooLarge) {
    refuse(w.fd, 431, "the request head is too large");
    return false;
  }
  HeadParse parsed = parse_request_head(std::string_view(w.bytes).substr(0, end.size));
  if (parsed.refusal_status != 0) {
    refuse(w.fd, parsed.refusal_status, parsed.refusal);
    return false;
  }
  // Bytes after the head go along as pending: of 300 received with a head of 200, the last 100 are
  // the body's start or the next request.
  Connection conn{w.fd, w.bytes.substr(end.size)};
  handler_(std::move(conn), std::move(parsed.head));
  return false;
}

bool HeadReader::read_from(Waiting& w) {
  char buf[16 * 1024];
  while (true) {
    const ssize_t n = recv(w.fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      const auto now = Clock::now();
      // Set by the head's first byte only, so sending slowly extends the idle limit but not this
      // deadline.
      if (w.head_until == Clock::time_point::max()) w.head_until = now + kHeadDeadline;
      w.idle_until = now + kIdleLimit;
      w.bytes.append(buf, static_cast<size_t>(n));
      // Checked as the bytes come: a head past its limits is refused at once, not read to its end.
      if (!take_head(w)) return false;
      // A short read has most likely emptied the socket; anything that comes later makes poll
      // report it again.
      if (static_cast<size_t>(n) < sizeof buf) return true;
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n < 0 && errno == EINTR) continue;
    close(w.fd);  // closed by the client, or failed
    return false;
  }
}

void HeadReader::run() {
  Clock::time_point accept_paused_until{};
  std::vector<pollfd> fds;
  while (true) {
    std::vector<Connection> returned;
    {
      // Released before any head is handled: the handler may call give_back() or refuse(), which
      // take this lock again.
      std::lock_guard lock(lock_);
      if (stopping_) return;
      returned.swap(returned_);
      closing_.insert(closing_.end(), closing_queued_.begin(), closing_queued_.end());
      closing_queued_.clear();
    }
    const auto now = Clock::now();
    for (auto& c : returned) {
      Waiting w{c.fd, std::move(c.pending), now + kIdleLimit, Clock::time_point::max(), true};
      // These bytes have already left the socket, so poll would not report them and the request
      // would sit unanswered.
      if (!w.bytes.empty()) {
        w.head_until = now + kHeadDeadline;  // a next request sent along with the last one
        if (!take_head(w)) continue;
      }
      waiting_.push_back(std::move(w));
    }
    // Connections past their time go; a client that began a head hears why.
    std::erase_if(waiting_, [&](Waiting& w) {
      if (now < w.idle_until && now < w.head_until) return false;
      if (w.bytes.empty())
        close(w.fd);
      else
        refuse(w.fd, 408, "the request head did not arrive in time");
      return true;
    });
    std::erase_if(closing_, [&](const Closing& c) {
      if (now < c.until) return false;
      close(c.fd);
      return true;
    });

    fds.clear();
    fds.push_back(pollfd{wake_fd_, POLLIN, 0});
    const bool accepting = now >= accept_paused_until;
    // poll skips a negative descriptor, so a pause keeps slot 1 and the connections still begin at
    // slot 2.
    fds.push_back(pollfd{accepting ? listen_fd_ : -1, POLLIN, 0});
    auto next = now + kIdleLimit;
    for (const auto& w : waiting_) {
      fds.push_back(pollfd{w.fd, POLLIN, 0});
      next = std::min({next, w.idle_until, w.head_until});
    }
    for (const auto& c : closing_) {
      fds.push_back(pollfd{c.fd, POLLIN, 0});
      next = std::min(next, c.until);
    }
    if (!accepting) next = std::min(next, accept_paused_until);
    // The division rounds down, so one is added to avoid waking just before the deadline: 2.7 ms
    // becomes 3.
    const auto wait_ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
    const int ready = poll(fds.data(), fds.size(), static_cast<int>(std::clamp<long long>(wait_ms, 1, 60000)));
    if (ready < 0) {
      if (errno == EINTR) continue;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    if (fds[0].revents) {
      uint64_t count = 0;
      (void)!read(wake_fd_, &count, sizeof count);
    }
    // The connections first (their places in fds follow waiting_, then closing_), then the new ones.
    // Refusals made meanwhile queue for the next round, so both lists keep their places here.
    const size_t waiting_count = waiting_.size();
    std::vector<Closing> still_closing;
    for (size_t i = 0; i < closing_.size(); ++i)
      if (!fds[2 + waiting_count + i].revents || drain(closing_[i])) still_closing.push_back(closing_[i]);
    closing_.swap(still_closing);
    std::vector<Waiting> kept;
    kept.reserve(waiting_count);
    for (size_t i = 0; i < waiting_count; ++i) {
      Waiting& w = waiting_[i];
      if (fds[i + 2].revents && !read_from(w)) continue;
      kept.push_back(std::move(w));
    }
    waiting_.swap(kept);
    // Last, because accepting can add to and erase from both lists, which would break their match
    // with fds.
    if (fds[1].revents) accept_new(accept_paused_until);
  }
}

void HeadReader::accept_new(Clock::time_point& paused_until) {
  // Only accepted connections count. Those beyond the round's share stay in the listen queue, and
  // the next poll reports them.
  for (size_t taken = 0; taken < kAcceptsPerRound;) {
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // Out of descriptors: the connections that need no answer make room, else accepting pauses for a
      // moment rather than spin on the listening socket.
      if (errno == EMFILE || errno == ENFILE) {
        if (evict(kEvictedWhenOut) > 0) continue;
        paused_until = Clock::now() + std::chrono::milliseconds(100);
      } else if (errno == ENOBUFS || errno == ENOMEM) {
        paused_until = Clock::now() + std::chrono::milliseconds(100);
      }
      break;
    }
    ++taken;
    const auto t = Clock::now();
    waiting_.push_back(Waiting{fd, {}, t + kIdleLimit, Clock::time_point::max(), false});
  }
  const size_t cap = std::min(max_ungated_, ungated_connection_cap(descriptor_limit()));
  const size_t ungated =
      static_cast<size_t>(std::count_if(waiting_.begin(), waiting_.end(), [](const Waiting& w) { return !w.gated; }));
  // The oldest ungated connections close without a reply: with a cap of 256 and 260 waiting, the
  // first 4 go. Connections returned after a request are gated and not counted.
  if (ungated > cap) {
    size_t over = ungated - cap;
    std::erase_if(waiting_, [&](const Waiting& w) {
      if (over == 0 || w.gated) return false;
      --over;
      close(w.fd);
      return true;
    });
  }
}

// Connections being drained go first, as their reply is already sent, then ungated ones. With
// count 8 and 3 draining, up to 5 waiting ones follow. Zero tells the caller that nothing could be
// freed.
size_t HeadReader::evict(size_t count) {
  size_t closed = 0;
  // The list keeps the order the connections came in, so the first ones are the oldest.
  const size_t refused = std::min(count, closing_.size());
  for (size_t i = 0; i < refused; ++i) close(closing_[i].fd);
  closing_.erase(closing_.begin(), closing_.begin() + static_cast<std::ptrdiff_t>(refused));
  closed += refused;
  std::erase_if(waiting_, [&](const Waiting& w) {
    if (closed == count || w.gated) return false;
    ++closed;
    close(w.fd);
    return true;
  });
  return closed;
}

}  // namespace norvo::app
