#pragma once
// Events for the page: every listener of /events receives every event emitted after it subscribed.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace norvo::app {

struct PageEvent {
  std::string name;          // "norvo://launch", ...
  std::string payload_json;  // the payload as JSON text
};

class EventHub {
 public:
  class Subscription {
   public:
    // The next event, or none after the timeout or once the hub is closed (see closed()).
    std::optional<PageEvent> next(std::chrono::milliseconds timeout);
    bool closed() const;

   private:
    friend class EventHub;
    std::function<void()> notify_;  // set once at subscribe, called after each event and at close
    mutable std::mutex lock_;
    std::condition_variable ready_;
    std::deque<PageEvent> queue_;
    bool closed_ = false;
  };

  // notify (may be empty) runs after each event is queued for this subscription and when the hub
  // closes, on the emitting thread, until unsubscribe() returns; it must not call into the hub.
  std::shared_ptr<Subscription> subscribe(std::function<void()> notify = {});
  void unsubscribe(const std::shared_ptr<Subscription>& sub);
  // Delivers the event to every current subscriber; with none it is dropped. A listener that falls
  // more than 1000 events behind loses the oldest.
  void emit(std::string name, std::string payload_json);
  // Wakes and closes every subscription; later subscriptions are closed at once.
  void close();
  // The current subscriptions: kept for the tests, which check that an ended stream has left the hub.
  size_t subscriber_count() const;

 private:
  mutable std::mutex lock_;
  std::vector<std::shared_ptr<Subscription>> subs_;
  bool closed_ = false;
};

// The server-sent-events text of one event.
std::string sse_frame(const PageEvent& event);

}  // namespace norvo::app
