#pragma once
// The page's event streams (/events): one thread writes every open stream, so a stream holds a socket,
// never a thread; a stream whose client closed ends at once. Past a cap (event_stream_cap) the oldest
// streams close, so that streams never take the descriptors the page's commands need.
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "event_hub.hpp"
#include "norvo/text/result.hpp"

namespace norvo::app {

// The head of every stream's reply; the stream ends with its connection.
inline constexpr std::string_view kEventStreamHead =
    "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
// A stream with nothing to say for this long writes a comment line, so that the page sees it is alive.
inline constexpr std::chrono::seconds kEventPingInterval{15};
// Streams kept open at once, whatever the descriptor limit: a page needs one.
inline constexpr size_t kMaxEventStreams = 256;

// How many event streams are kept open at once under a descriptor limit: an eighth of it, from 8 to
// kMaxEventStreams. The limit is read as streams are added, so a limit lowered while the program runs
// is kept to as well.
size_t event_stream_cap(size_t descriptor_limit);

class EventStreams {
 public:
  // stalled_limit: a stream whose reader takes nothing for this long is given up (reset). max_streams:
  // streams kept open at once, at most (the descriptor limit's cap may be lower).
  static Result<std::unique_ptr<EventStreams>> open(EventHub& hub, std::chrono::milliseconds stalled_limit,
                                                    size_t max_streams = kMaxEventStreams);
  ~EventStreams();
  EventStreams(const EventStreams&) = delete;
  EventStreams& operator=(const EventStreams&) = delete;

  void start();
  // Takes a connection whose request for /events passed the gate (any socket mode): the stream's head
  // goes out, then every event emitted from now on, until the client closes, the hub closes or stop().
  void add(int fd);
  // Ends every stream and the thread; idempotent. Streams added later are closed at once.
  void stop();
  // Streams open now.
  size_t count() const;

 private:
  using Clock = std::chrono::steady_clock;
  struct Stream {
    int fd = -1;
    std::shared_ptr<EventHub::Subscription> sub;
    std::string out;  // written from `sent` on
    size_t sent = 0;
    Clock::time_point last_write;
    Clock::time_point stalled_since = Clock::time_point::max();  // output waiting with no progress
  };
  EventStreams(EventHub& hub, int wake_fd, std::chrono::milliseconds stalled_limit, size_t max_streams);
  void run();
  void wake();
  // Takes the stream's events, writes what it can; false when the stream is over.
  bool pump(Stream& s, Clock::time_point now);
  // Reads and drops what the client sends; false once it closed.
  static bool drain(const Stream& s);
  void end(Stream& s, bool reset);
  // Closes the oldest streams past the cap.
  void keep_to_cap();

  EventHub& hub_;
  int wake_fd_;
  const std::chrono::milliseconds stalled_limit_;
  const size_t max_streams_;
  std::thread thread_;
  mutable std::mutex lock_;
  bool stopping_ = false;
  size_t open_ = 0;
  std::vector<Stream> added_;    // waiting for the thread
  std::vector<Stream> streams_;  // the thread's own
};

}  // namespace norvo::app
