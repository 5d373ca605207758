/*
 * Copies each event into the queue of every current subscription, from which next takes them in
 * order. The hub's lock guards the list and is taken before a subscription's own lock, which
 * guards its queue and closed flag. After close, new subscriptions start out closed.
 */
#include "event_hub.hpp"

#include <algorithm>

namespace norvo::app {

std::optional<PageEvent> EventHub::Subscription::next(std::chrono::milliseconds timeout) {
  std::unique_lock lock(lock_);
  ready_.wait_for(lock, timeout, [this] { return closed_ || !queue_.empty(); });
  // The queue is tested, not closed_, so events queued before a close are still handed out;
  // nullopt means a timeout or a drained, closed subscription.
  if (queue_.empty()) return std::nullopt;
  PageEvent e = std::move(queue_.front());
  queue_.pop_front();
  return e;
}

bool EventHub::Subscription::closed() const {
  std::lock_guard lock(lock_);
  return closed_;
}

std::shared_ptr<EventHub::Subscription> EventHub::subscribe(std::function<void()> notify) {
  auto sub = std::make_shared<Subscription>();
  sub->notify_ = std::move(notify);
  std::lock_guard lock(lock_);
  if (closed_)
    sub->closed_ = true;
  else
    subs_.push_back(sub);
  return sub;
}

void EventHub::unsubscribe(const std::shared_ptr<Subscription>& sub) {
  std::lock_guard lock(lock_);
  subs_.erase(std::remove(subs_.begin(), subs_.end(), sub), subs_.end());
}

void EventHub::emit(std::string name, std::string payload_json) {
  std::lock_guard lock(lock_);
  for (const auto& s : subs_) {
    {
      std::lock_guard sl(s->lock_);
      // A full queue loses its oldest event: with 1000 waiting, the first goes and the new one
      // takes the last place.
      if (s->queue_.size() >= 1000) s->queue_.pop_front();
      s->queue_.push_back(PageEvent{name, payload_json});
    }
    s->ready_.notify_all();
    // Runs under the hub's lock, so a slow notify_ holds up every other emit, subscribe and
    // unsubscribe.
    if (s->notify_) s->notify_();
  }
}

void EventHub::close() {
  std::lock_guard lock(lock_);
  closed_ = true;
  for (const auto& s : subs_) {
    {
      std::lock_guard sl(s->lock_);
      s->closed_ = true;
    }
    s->ready_.notify_all();
    if (s->notify_) s->notify_();
  }
  subs_.clear();
}

size_t EventHub::subscriber_count() const {
  std::lock_guard lock(lock_);
  return subs_.size();
}

std::string sse_frame(const PageEvent& event) {
  // JSON text has no raw line breaks, so the payload fits one data line.
  return "event: " + event.name + "\ndata: " + event.payload_json + "\n\n";
}

}  // namespace norvo::app
