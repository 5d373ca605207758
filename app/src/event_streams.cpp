/*
 * Writes the open event streams from a single thread that sleeps in poll() on their sockets and
 * one eventfd. add() subscribes a connection to the hub and leaves it in added_ under lock_; the
 * thread moves it to streams_, which stop() touches only after joining. Each round trims to the
 * cap, pumps events into the sockets, sleeps until the nearest ping or stall deadline, then drops
 * clients that closed. The hub's notify writes the eventfd, so an emitted event cuts the sleep
 * short. Streams counted in open_ leave through end(), which takes lock_ itself.
 */
#include "event_streams.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "page_server_connections.hpp"

namespace norvo::app {

namespace {

// Events are taken from a stream's subscription only while less than this waits to be written: a
// reader that falls behind loses the oldest events in the hub, never grows the program's memory.
constexpr size_t kOutputHeld = 64 * 1024;

}  // namespace

// A limit of 1024 gives 128 streams, 40 gives 8 (not 5), and 4096 gives 256 (not 512).
size_t event_stream_cap(size_t limit) { return std::clamp<size_t>(limit / 8, 8, kMaxEventStreams); }

Result<std::unique_ptr<EventStreams>> EventStreams::open(EventHub& hub, std::chrono::milliseconds stalled_limit,
                                                         size_t max_streams) {
  const int wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_fd < 0) return Error("starting the page's event streams", {std::strerror(errno)});
  return std::unique_ptr<EventStreams>(new EventStreams(hub, wake_fd, stalled_limit, max_streams));
}

// A max_streams of 0 becomes 1, so keep_to_cap() leaves at least the newest stream.
EventStreams::EventStreams(EventHub& hub, int wake_fd, std::chrono::milliseconds stalled_limit, size_t max_streams)
    : hub_(hub), wake_fd_(wake_fd), stalled_limit_(stalled_limit), max_streams_(std::max<size_t>(max_streams, 1)) {}

EventStreams::~EventStreams() {
  stop();
  // Closed last: until stop() has unsubscribed the streams, their notify still writes to this
  // descriptor.
  close(wake_fd_);
}

void EventStreams::start() {
  thread_ = std::thread([this] { run(); });
}

void EventStreams::wake() {
  const uint64_t one = 1;
  (void)!write(wake_fd_, &one, sizeof one);
}

void EventStreams::add(int fd) {
  Stream s;
  s.fd = fd;
  // Subscribed before anything else: every event emitted from here on reaches the stream.
  s.sub = hub_.subscribe([this] { wake(); });
  s.out.assign(kEventStreamHead);
  // A line starting with a colon is a comment to the browser; retry makes it wait 1000 ms before
  // it reconnects.
  s.out.append(": connected\nretry: 1000\n\n");
  s.last_write = Clock::now();
  {
    std::lock_guard lock(lock_);
    if (!stopping_) {
      added_.push_back(std::move(s));
      ++open_;
      // Moving a Stream copies its descriptor number, so it is cleared by hand; a number still set
      // below means the stream was refused.
      s.fd = -1;
    }
  }
  // A refused stream was not counted in open_, so it is undone here and not through end().
  if (s.fd >= 0) {
    hub_.unsubscribe(s.sub);
    close(s.fd);
    return;
  }
  wake();
}

void EventStreams::stop() {
  {
    std::lock_guard lock(lock_);
    if (stopping_ && !thread_.joinable()) return;
    stopping_ = true;
  }
  wake();
  if (thread_.joinable()) thread_.join();
  std::vector<Stream> added;
  {
    std::lock_guard lock(lock_);
    // Swapped out under the lock because end() locks lock_ again, and the mutex is not recursive.
    added.swap(added_);
  }
  for (auto& s : streams_) end(s, false);
  for (auto& s : added) end(s, false);
  streams_.clear();
}

size_t EventStreams::count() const {
  std::lock_guard lock(lock_);
  return open_;
}

void EventStreams::end(Stream& s, bool reset) {
  hub_.unsubscribe(s.sub);
  s.sub.reset();
  if (reset)
    reset_connection(s.fd);
  else
    close(s.fd);
  s.fd = -1;
  std::lock_guard lock(lock_);
  --open_;
}

void EventStreams::keep_to_cap() {
  // The list keeps the order the streams came in: the first ones are the oldest. A page whose stream
  // closed opens a new one, which then counts as the newest.
  const size_t cap = std::min(max_streams_, event_stream_cap(descriptor_limit()));
  if (streams_.size() <= cap) return;
  // With 10 streams and a cap of 8, over is 2 and the first two are ended and erased.
  const auto over = static_cast<std::ptrdiff_t>(streams_.size() - cap);
  for (auto s = streams_.begin(); s != streams_.begin() + over; ++s) end(*s, false);
  streams_.erase(streams_.begin(), streams_.begin() + over);
}

bool EventStreams::drain(const Stream& s) {
  char sink[4096];
  // At most 16 reads of 4096 bytes, so a client that keeps sending cannot hold up the other
  // streams; the next poll() reports what is left.
  for (int i = 0; i < 16; ++i) {
    const ssize_t n = recv(s.fd, sink, sizeof sink, MSG_DONTWAIT);
    if (n > 0) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
    return false;  // closed by the client, or failed
  }
  return true;
}

bool EventStreams::pump(Stream& s, Clock::time_point now) {
  if (s.sub->closed()) return false;  // the program is exiting
  // The size is checked before each event, so the waiting output can pass the limit by one frame.
  while (s.out.size() - s.sent < kOutputHeld) {
    auto e = s.sub->next(std::chrono::milliseconds(0));
    if (!e) break;
    s.out.append(sse_frame(*e));
  }
  // A ping is added only when nothing else waits, since waiting output already shows the page that
  // the stream is alive.
  if (s.sent == s.out.size() && now - s.last_write >= kEventPingInterval) s.out.append(": ping\n\n");
  const size_t before = s.sent;
  while (s.sent < s.out.size()) {
    const ssize_t n = send(s.fd, s.out.data() + s.sent, s.out.size() - s.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      s.sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    return false;
  }
  if (s.sent == s.out.size()) {
    s.out.clear();
    s.sent = 0;
  }
  // Progress restarts the stall clock, and an empty buffer switches it off with max(). Without
  // progress the first time stays: with a limit of 20 s, output stuck since second 10 is given up
  // at second 30.
  if (s.sent != before || s.out.empty()) {
    if (s.sent != before) s.last_write = now;
    s.stalled_since = s.out.empty() ? Clock::time_point::max() : now;
  } else if (s.stalled_since == Clock::time_point::max()) {
    s.stalled_since = now;
  }
  return true;
}

void EventStreams::run() {
  std::vector<pollfd> fds;
  while (true) {
    {
      std::lock_guard lock(lock_);
      if (stopping_) return;
      for (auto& s : added_) streams_.push_back(std::move(s));
      added_.clear();
    }
    keep_to_cap();
    const auto now = Clock::now();
    auto next = now + kEventPingInterval;
    fds.clear();
    fds.push_back(pollfd{wake_fd_, POLLIN, 0});
    std::erase_if(streams_, [&](Stream& s) {
      if (!pump(s, now)) {
        end(s, false);
        return true;
      }
      if (s.stalled_since != Clock::time_point::max() && now - s.stalled_since >= stalled_limit_) {
        end(s, true);  // never left short: the reader sees an error
        return true;
      }
      return false;
    });
    for (const auto& s : streams_) {
      const bool waiting = !s.out.empty();
      // POLLOUT is asked for only while output waits; an idle socket is writable, and poll() would
      // return at once every round.
      fds.push_back(pollfd{s.fd, static_cast<short>(POLLIN | POLLRDHUP | (waiting ? POLLOUT : 0)), 0});
      next = std::min(next, waiting ? s.stalled_since + stalled_limit_ : s.last_write + kEventPingInterval);
    }
    // The cast drops fractions of a millisecond, so 1 is added; otherwise the loop would wake just
    // before the deadline.
    const auto wait_ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
    const int ready = poll(fds.data(), fds.size(), static_cast<int>(std::clamp<long long>(wait_ms, 1, 60000)));
    if (ready < 0) {
      // The pause keeps a poll() that fails repeatedly from spinning the thread.
      if (errno != EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    // One read sets the eventfd's counter back to zero however many wakes came in; the next
    // round's pump() takes the events.
    if (fds[0].revents) {
      uint64_t count = 0;
      (void)!read(wake_fd_, &count, sizeof count);
    }
    // A client that closed, or sent what a stream never reads, is noticed here at once.
    std::vector<Stream> kept;
    kept.reserve(streams_.size());
    for (size_t i = 0; i < streams_.size(); ++i) {
      Stream& s = streams_[i];
      // Entry 0 is the eventfd, so stream i is at i + 1; streams_ must not change between filling
      // fds and this loop.
      const short ev = fds[i + 1].revents;
      if ((ev & (POLLERR | POLLHUP | POLLNVAL)) || ((ev & (POLLIN | POLLRDHUP)) && !drain(s))) {
        end(s, false);
        continue;
      }
      kept.push_back(std::move(s));
    }
    streams_.swap(kept);
  }
}

}  // namespace norvo::app
