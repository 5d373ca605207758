/*
 * Drives EventStreams through real socket pairs: the server side goes to add(), and the test reads
 * the other side as a browser would. Events emitted on an EventHub must come out as framed text on
 * each open stream. The tests start the streams before opening any client and wait for the
 * greeting before emitting, so that a stream is known to be listening. Endings are checked by
 * polling count(), and in places the hub's subscriber count, which must fall with it.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "event_streams.hpp"

namespace norvo::app {
namespace {

using namespace std::chrono_literals;

// The client's end of a stream over a socket pair.
struct Client {
  int fd = -1;
  std::string got;
  explicit Client(int f) : fd(f) {}
  // The moved-from client gives up its descriptor, so only one destructor closes it; a vector of
  // clients relies on this when it grows.
  Client(Client&& o) noexcept : fd(o.fd), got(std::move(o.got)) { o.fd = -1; }
  ~Client() {
    if (fd >= 0) close(fd);
  }
  // Received bytes pile up in got across calls, so text that came earlier matches at once without
  // reading. The limit covers the whole call, not each poll; a timeout, an error or the peer's
  // close gives false.
  bool read_until(const std::string& text, std::chrono::milliseconds limit = 10s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    char buf[4096];
    while (got.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      pollfd p{fd, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      const ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return false;
      got.append(buf, static_cast<size_t>(n));
    }
    return true;
  }
};

// Opens a stream and gives its client end.
Client open_stream(EventStreams& streams) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return Client(-1);
  // Only the client's end is closed by this test code; the other end is handed over here.
  streams.add(pair[0]);
  return Client(pair[1]);
}

bool wait_for_count(const EventStreams& streams, size_t count) {
  // Up to 500 looks 20 ms apart, so about 10 seconds before giving up.
  for (int i = 0; i < 500; ++i) {
    if (streams.count() == count) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

TEST(EventStreams, DeliverEveryEventEmittedAfterTheStreamOpened) {
  EventHub hub;
  auto streams = EventStreams::open(hub, 60s);
  ASSERT_TRUE(streams.ok());
  (*streams)->start();
  hub.emit("norvo://before", "{}");
  Client a = open_stream(**streams);
  ASSERT_TRUE(a.read_until(": connected\nretry: 1000\n\n"));
  EXPECT_EQ(a.got.rfind(std::string(kEventStreamHead), 0), 0u);
  hub.emit("norvo://one", R"({"n":1})");
  hub.emit("norvo://two", R"({"n":2})");
  ASSERT_TRUE(a.read_until("event: norvo://two\ndata: {\"n\":2}\n\n"));
  // One unbroken match across both events proves their order and that nothing came between them.
  EXPECT_NE(a.got.find("event: norvo://one\ndata: {\"n\":1}\n\nevent: norvo://two"), std::string::npos);
  EXPECT_EQ(a.got.find("norvo://before"), std::string::npos);
  EXPECT_EQ((*streams)->count(), 1u);
  // The hub's closing (the program's exit) ends every stream.
  hub.close();
  EXPECT_TRUE(wait_for_count(**streams, 0));
}

TEST(EventStreams, AClosedOrStalledClientEndsItsStream) {
  EventHub hub;
  auto streams = EventStreams::open(hub, 300ms);
  ASSERT_TRUE(streams.ok());
  (*streams)->start();
  {
    Client gone = open_stream(**streams);
    ASSERT_TRUE(gone.read_until(": connected"));
  }
  EXPECT_TRUE(wait_for_count(**streams, 0)) << "a closed client, noticed without an event or a ping";

  // A reader that takes nothing while events pile up is given up with a reset.
  Client stalled = open_stream(**streams);
  ASSERT_TRUE(stalled.read_until(": connected"));
  const std::string payload = "\"" + std::string(16 * 1024, 'x') + "\"";
  // Each payload is 16 KiB plus two quotes, so 2000 would be about 31 MiB, far more than an unread
  // socket normally buffers; the loop stops early once the stream is gone.
  for (int i = 0; i < 2000 && (*streams)->count() == 1; ++i) hub.emit("norvo://big", payload);
  EXPECT_TRUE(wait_for_count(**streams, 0));
  EXPECT_EQ(hub.subscriber_count(), 0u);

  // Once stopped, a new stream is closed at once.
  (*streams)->stop();
  Client late = open_stream(**streams);
  EXPECT_FALSE(late.read_until(": connected", 2s));
  EXPECT_EQ((*streams)->count(), 0u);
}

// Past the cap the oldest streams close (their clients read the end), the newest stay and hear events.
TEST(EventStreams, PastTheCapTheOldestStreamsClose) {
  EventHub hub;
  auto streams = EventStreams::open(hub, 60s, 3);
  ASSERT_TRUE(streams.ok());
  (*streams)->start();
  std::vector<Client> clients;
  for (int i = 0; i < 5; ++i) {
    clients.push_back(open_stream(**streams));
    // Waiting for each greeting before opening the next fixes the streams' age, so clients 0 and 1
    // are the oldest.
    ASSERT_TRUE(clients.back().read_until(": connected"));
  }
  EXPECT_TRUE(wait_for_count(**streams, 3));
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(clients[i].read_until("never sent", 5s)) << "stream " << i << " still open";
  hub.emit("norvo://one", "{}");
  for (int i = 2; i < 5; ++i) EXPECT_TRUE(clients[i].read_until("event: norvo://one\n")) << "stream " << i;
  EXPECT_EQ(hub.subscriber_count(), 3u);
}

TEST(EventStreams, TheCapFollowsTheDescriptorLimit) {
  EXPECT_EQ(event_stream_cap(1024), 128u);
  EXPECT_EQ(event_stream_cap(256), 32u);
  // An eighth of 20 would be 2, but the cap stays at 8; the two cases above are exact eighths.
  EXPECT_EQ(event_stream_cap(20), 8u);
  EXPECT_EQ(event_stream_cap(65536), kMaxEventStreams);
}

}  // namespace
}  // namespace norvo::app
