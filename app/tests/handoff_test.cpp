// A later start of the real program hands its command line to the running one.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "support/norvo_process.hpp"

namespace norvo::test {
namespace {

using nlohmann::json;

// Listens on /events and collects the events that arrive.
class EventListener {
 public:
  // The thread starts in the body and not in the initializer list, because thread_ is declared
  // before the mutex, the condition variable and the buffers that run() uses. By the time the body
  // runs, those members exist.
  explicit EventListener(const Instance& inst) : inst_(inst) {
    thread_ = std::thread([this] { run(); });
  }
  ~EventListener() {
    // The flag is only looked at when bytes arrive on the stream, so the join below can last until
    // the next data, the end of the stream or the read timeout.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool wait_connected(std::chrono::milliseconds t) {
    std::unique_lock l(m_);
    // The predicate is checked before the first wait, so a connection made before this call
    // returns true at once.
    return cv_.wait_for(l, t, [this] { return connected_; });
  }
  // The payload of the first event with this name.
  std::optional<json> wait_event(const std::string& name, std::chrono::milliseconds t) {
    std::unique_lock l(m_);
    std::optional<json> found;
    // The search covers the stored events from the oldest on and removes none, so an event that
    // came before the call is found, and a second call with the same name gives the same payload
    // again.
    cv_.wait_for(l, t, [&] {
      for (const auto& [n, data] : events_)
        if (n == name) {
          // Parsing without exceptions turns a malformed payload into a discarded value, and the
          // optional still counts as filled.
          found = json::parse(data, nullptr, false);
          return true;
        }
      return false;
    });
    return found;
  }

 private:
  void run() {
    httplib::Client c("127.0.0.1", inst_.port);
    c.set_read_timeout(20, 0);
    c.Get("/events", bearer(inst_), [this](const char* data, size_t len) {
      std::lock_guard l(m_);
      buffer_.append(data, len);
      // The greeting is looked for before frames are cut off, since the loop below erases the
      // frame that holds it. A greeting split over two chunks is found once its rest has been
      // appended.
      if (buffer_.find(": connected") != std::string::npos) connected_ = true;
      size_t end;
      // A chunk can hold part of a frame or several. With "event: a\ndata: 1\n\nevent: b" in the
      // buffer, the pair (a, 1) is stored and "event: b" stays for the next chunk.
      while ((end = buffer_.find("\n\n")) != std::string::npos) {
        const std::string frame = buffer_.substr(0, end);
        buffer_.erase(0, end + 2);
        std::string name, payload;
        size_t pos = 0;
        while (pos < frame.size()) {
          size_t nl = frame.find('\n', pos);
          if (nl == std::string::npos) nl = frame.size();
          const std::string line = frame.substr(pos, nl - pos);
          // The offsets 7 and 6 are the lengths of the two prefixes. If a frame has several data
          // lines, the last one is kept.
          if (line.rfind("event: ", 0) == 0) name = line.substr(7);
          if (line.rfind("data: ", 0) == 0) payload = line.substr(6);
          pos = nl + 1;
        }
        if (!name.empty()) events_.emplace_back(name, payload);
      }
      cv_.notify_all();
      // Returning false makes the client drop the request, which ends run() and lets the
      // destructor join.
      return !stop_.load();
    });
  }

  Instance inst_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex m_;
  std::condition_variable cv_;
  bool connected_ = false;
  std::string buffer_;
  std::vector<std::pair<std::string, std::string>> events_;
};

TEST(HandOff, ASecondStartReachesTheRunningInstanceAndThePage) {
  TempHome home;
  Norvo first(home, {}, {}, "first");
  auto inst = first.wait_ready();
  ASSERT_TRUE(inst) << first.process().stderr_text();

  EventListener events(*inst);
  // The second start must wait for the stream to be open, or its launch event could go out before
  // this listener is there to receive it.
  ASSERT_TRUE(events.wait_connected(5s));

  const auto start = std::chrono::steady_clock::now();
  // No shell is involved, so the quotes around 1234 are really part of the argument. The event
  // below holds the id without them, and the module in lower case.
  Norvo second(home, {"--from-p6", "--project-ids=\"1234\"", "--module=Monte-Carlo"}, {}, "second");
  EXPECT_EQ(second.process().wait_exit(2s), 0) << second.process().stderr_text();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);

  auto launch = events.wait_event("norvo://launch", 5s);
  ASSERT_TRUE(launch);
  EXPECT_EQ((*launch)["projectIds"], json::array({"1234"}));
  EXPECT_EQ((*launch)["selectedProjectId"], "1234");
  EXPECT_EQ((*launch)["module"], "monte-carlo");
  EXPECT_EQ((*launch)["launchedFromP6"], true);
  // The exact number of keys makes the test fail when a field is added to or dropped from the
  // payload, even one not compared above.
  EXPECT_EQ(launch->size(), 18u);

  // The service holds the new record.
  auto [status, reply] = page_command(*inst, "norvo_call", {{"cmd", "launch_context"}});
  EXPECT_EQ(reply["data"]["projectIds"], json::array({"1234"}));

  // A relative path is kept as written; the second start's working folder is not applied.
  Norvo third(home, {"plans/next.xer"}, {}, "third");
  EXPECT_EQ(third.process().wait_exit(2s), 0);
  std::optional<json> opened;
  // The record is polled because it may change only after the third process has exited. The loop
  // makes at most 100 tries with 20 ms between them, and the checks after it report a record that
  // never changed.
  for (int i = 0; i < 100 && !(opened && (*opened)["openFile"] == "plans/next.xer"); ++i) {
    opened = page_command(*inst, "norvo_call", {{"cmd", "launch_context"}}).second["data"];
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ((*opened)["openFile"], "plans/next.xer");
  // The new launch replaces the record as a whole: project 1234 of the second start is gone.
  EXPECT_EQ((*opened)["projectIds"], json::array());

  // The running instance is the same one, still serving.
  EXPECT_EQ(read_instance(home.instance_file())->pid, first.process().pid());
  EXPECT_EQ(first.stop(), 0);
}

TEST(HandOff, AStaleLockAfterAKillDoesNotBlockTheNextStart) {
  TempHome home;
  {
    Norvo killed(home, {}, {}, "killed");
    ASSERT_TRUE(killed.wait_ready());
    // SIGKILL cannot be caught, so the process has no chance to remove its socket. The file
    // checked below is therefore a real leftover, and wait_exit gives a death by signal as the
    // negative signal number.
    killed.process().signal(SIGKILL);
    EXPECT_EQ(killed.process().wait_exit(5s), -SIGKILL);
  }
  EXPECT_TRUE(fs::exists(home.runtime / "com.brantel.norvo" / "instance.sock"));
  Norvo next(home, {}, {}, "next");
  auto inst = next.wait_ready(5s);
  ASSERT_TRUE(inst) << next.process().stderr_text();
  EXPECT_EQ(page_command(*inst, "norvo_call", {{"cmd", "list_datasets"}}).first, 200);
  EXPECT_EQ(next.stop(), 0);
}

}  // namespace
}  // namespace norvo::test
