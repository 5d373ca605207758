// The real program under hostile clients on its own machine: deep bodies, slow and flooding heads,
// idle sockets past the descriptor limit, bodies announced large, bodies left unread.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "event_streams.hpp"
#include "support/norvo_process.hpp"
#include "support/raw_http.hpp"

namespace norvo::test {
namespace {

using nlohmann::json;

class HostileClients : public ::testing::Test {
 protected:
  void SetUp() override {
    norvo = std::make_unique<Norvo>(home);
    auto i = norvo->wait_ready();
    ASSERT_TRUE(i) << norvo->process().stderr_text();
    inst = *i;
  }
  void TearDown() override {
    if (norvo) {
      EXPECT_EQ(norvo->stop(), 0) << norvo->process().stderr_text();
    }
  }

  std::string host() const { return "127.0.0.1:" + std::to_string(inst.port); }
  // A page command's body sent as it stands.
  std::pair<int, json> post_text(const std::string& body) const {
    httplib::Client c("127.0.0.1", inst.port);
    c.set_read_timeout(30, 0);
    auto r = c.Post("/ipc/norvo_call", bearer(inst), body, "application/json");
    if (!r) return {0, nullptr};
    return {r->status, json::parse(r->body, nullptr, false)};
  }
  // A whole request with the start's secret.
  std::string request(const std::string& method, const std::string& path, const std::string& body = "") const {
    std::string r =
        method + " " + path + " HTTP/1.1\r\nHost: " + host() + "\r\nAuthorization: Bearer " + inst.token + "\r\n";
    if (method == "POST")
      r += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    return r + "\r\n" + body;
  }
  bool answers() const {
    auto [status, reply] = page_command(inst, "norvo_call", {{"cmd", "app_info"}});
    return status == 200 && reply.is_object() && reply["ok"] == true;
  }

  TempHome home;
  std::unique_ptr<Norvo> norvo;
  Instance inst;
};

std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string repeated_numbers(size_t count) {
  std::string s;
  for (size_t i = 0; i < count; ++i) s += i ? ",7" : "7";
  return s;
}

TEST_F(HostileClients, DeepBodiesAreRefusedAndTheProgramAnswersOn) {
  auto [status, reply] = post_text(R"({"cmd":"app_info","args":)" + nested(1'000'000) + "}");
  EXPECT_EQ(status, 400);
  ASSERT_TRUE(reply.is_object());
  EXPECT_EQ(reply["ok"], false);
  EXPECT_NE(reply["error"].get<std::string>().find("nests deeper than 128 levels"), std::string::npos) << reply;
  EXPECT_TRUE(answers()) << norvo->process().stderr_text();

  // Values that would be stored: refused whole, far past the limit or just past it.
  const std::string stores[] = {
      R"({"cmd":"settings_set","args":{"settings":{"deep":)" + nested(100'000) + "}}}",
      R"({"cmd":"settings_set","args":{"settings":{"deep":)" + nested(130) + "}}}",
      R"({"cmd":"risk_save","args":{"datasetId":1,"projectId":1,"risk":{"title":"r","notes":)" + nested(100'000) +
          "}}}",
      R"({"cmd":"mc_config_set","args":{"datasetId":1,"projectId":1,"config":{"x":)" + nested(100'000) + "}}}",
  };
  for (const auto& body : stores) {
    auto [s, r] = post_text(body);
    EXPECT_EQ(s, 400) << body.substr(0, 60);
    EXPECT_EQ(r["ok"], false) << body.substr(0, 60);
  }
  EXPECT_TRUE(answers()) << norvo->process().stderr_text();
  auto [gs, settings] = page_command(inst, "norvo_call", {{"cmd", "settings_get"}});
  ASSERT_EQ(gs, 200);
  EXPECT_FALSE(settings["data"].contains("deep"));
  // Within the limit a nested value is kept as it was sent.
  const json modest = json::parse(nested(100));
  auto [ss, saved] =
      page_command(inst, "norvo_call", {{"cmd", "settings_set"}, {"args", {{"settings", {{"deep", modest}}}}}});
  ASSERT_EQ(ss, 200);
  EXPECT_EQ(saved["data"]["deep"], modest);
}

// Slow clients hold a socket each, never a thread: the page is answered while they trickle on.
TEST_F(HostileClients, SlowHeadsDoNotHoldThePage) {
  std::vector<RawConnection> slow;
  for (int i = 0; i < 200; ++i) {
    slow.emplace_back(inst.port);
    ASSERT_TRUE(slow.back().ok());
    ASSERT_TRUE(slow.back().send_all("GET / HTTP/1.1\r\nHost: " + host() + "\r\n"));
  }
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    while (!done.load()) {
      for (auto& c : slow) (void)c.send_all("X");
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(answers()) << "call " << i;
  done.store(true);
  trickle.join();
}

TEST_F(HostileClients, AHeadFloodIsRefusedAtOnce) {
  RawConnection c(inst.port);
  ASSERT_TRUE(c.ok());
  ASSERT_TRUE(c.send_all("GET / HTTP/1.1\r\nHost: " + host() + "\r\nAuthorization: Bearer " + inst.token + "\r\n"));
  size_t sent = 0;
  std::string reply;
  for (int line = 0; line < 1'000'000; ++line) {
    const std::string field = "X-Flood-" + std::to_string(line) + ": 0123456789\r\n";
    if (!c.send_all(field)) break;
    sent += field.size();
    if (line % 64 == 0) {
      pollfd p{c.fd(), POLLIN, 0};
      if (poll(&p, 1, 0) > 0) break;
    }
  }
  reply = c.read_to_end(std::chrono::seconds(5));
  EXPECT_EQ(reply.rfind("HTTP/1.1 431", 0), 0u) << reply.substr(0, 80);
  EXPECT_LT(sent, 4u << 20) << "the flood was read on";
  EXPECT_TRUE(answers());

  // One long field: the byte limit.
  RawConnection big(inst.port);
  ASSERT_TRUE(big.send_all("GET / HTTP/1.1\r\nHost: " + host() + "\r\nX-Big: " + std::string(20000, 'a')));
  EXPECT_EQ(big.read_to_end(std::chrono::seconds(5)).rfind("HTTP/1.1 431", 0), 0u);
}

TEST_F(HostileClients, ASecondHostIsRefused) {
  for (const std::string& second : {std::string("evil.example"), host()}) {
    RawConnection c(inst.port);
    ASSERT_TRUE(c.send_all("GET / HTTP/1.1\r\nHost: " + host() + "\r\nHost: " + second + "\r\nAuthorization: Bearer " +
                           inst.token + "\r\n\r\n"));
    const std::string reply = c.read_to_end(std::chrono::seconds(5));
    EXPECT_EQ(reply.rfind("HTTP/1.1 400", 0), 0u) << reply.substr(0, 80);
    EXPECT_NE(reply.find("more than one Host"), std::string::npos);
  }
}

// A number of the program's /proc status, in kB.
long status_kb(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  return -1;
}

size_t open_descriptors(pid_t pid) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) ++n;
  return n;
}

// A client without the secret that keeps more idle sockets open than the program may hold: the oldest of
// them go, whether the cap of ungated connections or the descriptor limit itself is reached first, and
// the page is always answered.
TEST_F(HostileClients, IdleSocketsPastTheDescriptorLimitDoNotStallThePage) {
  const pid_t pid = norvo->process().pid();
  rlimit started{};
  ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, nullptr, &started), 0);
  // The soft limit only: the hard one could not be raised again.
  const auto limit_to = [&](rlim_t n) {
    const rlimit r{n, started.rlim_max};
    return prlimit(pid, RLIMIT_NOFILE, &r, nullptr) == 0;
  };
  // The cap: a quarter of 256 descriptors.
  ASSERT_TRUE(limit_to(256));
  {
    std::vector<RawConnection> idle;
    for (int i = 0; i < 300; ++i) {
      idle.emplace_back(inst.port);
      ASSERT_TRUE(idle.back().ok());
    }
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(answers()) << "call " << i;
  }
  // The limit itself: a few descriptors more than the program holds now, fewer than the cap would keep.
  for (int i = 0; i < 100 && open_descriptors(pid) > 40; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(limit_to(open_descriptors(pid) + 12));
  {
    std::vector<RawConnection> idle;
    for (int i = 0; i < 300; ++i) {
      idle.emplace_back(inst.port);
      ASSERT_TRUE(idle.back().ok());
    }
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(answers()) << "call " << i;
  }
  EXPECT_TRUE(limit_to(started.rlim_cur));
}

// Heads that never end, a byte at a time, cost the program only the bytes that come: the page is
// answered meanwhile, and a long head that arrives in small pieces is read whole.
TEST_F(HostileClients, UnfinishedLongHeadsDoNotHoldThePage) {
  std::vector<RawConnection> slow;
  for (int i = 0; i < 100; ++i) {
    slow.emplace_back(inst.port);
    ASSERT_TRUE(slow.back().ok());
    ASSERT_TRUE(slow.back().send_all("GET / HTTP/1.1\r\nX-Long: " + std::string(15800, 'a')));
  }
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    while (!done.load()) {
      for (auto& c : slow) (void)c.send_all("a");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(answers()) << "call " << i;
  RawConnection c(inst.port);
  const std::string head = request("GET", "/__norvo/bridge.js");
  const std::string padded = head.substr(0, head.size() - 2) + "X-Pad: " + std::string(14000, 'p') + "\r\n\r\n";
  for (size_t at = 0; at < padded.size(); at += 100) ASSERT_TRUE(c.send_all(padded.substr(at, 100)));
  EXPECT_EQ(c.read_reply(std::chrono::seconds(10)).rfind("HTTP/1.1 200", 0), 0u);
  done.store(true);
  trickle.join();
}

// A command answered before its body was read leaves nothing behind: a request hidden in the body never
// runs, whether the body came with the head or after the answer.
TEST_F(HostileClients, ABodyLeftUnreadIsNeverReadAsARequest) {
  const json change = {{"cmd", "settings_set"}, {"args", {{"settings", {{"schedule", {{"nearCriticalDays", 99}}}}}}}};
  const std::string hidden = request("POST", "/ipc/norvo_call", change.dump());
  for (const std::string path : {"/ipc/bad1", "/ipc/norvo_call/", "/ipc/shell_exec"}) {
    RawConnection with(inst.port);
    ASSERT_TRUE(with.send_all(request("POST", path, hidden) + request("GET", "/__norvo/bridge.js")));
    EXPECT_EQ(with.read_reply(std::chrono::seconds(10)).rfind("HTTP/1.1 404", 0), 0u) << path;
    // The body was dropped whole, so the request after it is the next one.
    const std::string next = with.read_reply(std::chrono::seconds(10));
    EXPECT_EQ(next.rfind("HTTP/1.1 200", 0), 0u) << path;
    EXPECT_NE(next.find("text/javascript"), std::string::npos) << path;
    if (path == "/ipc/shell_exec") continue;  // a well-formed name: its body is read before the answer

    RawConnection after(inst.port);
    std::string head = request("POST", path, hidden);
    head.resize(head.size() - hidden.size());
    ASSERT_TRUE(after.send_all(head));
    const std::string reply = after.read_reply(std::chrono::seconds(10));
    EXPECT_EQ(reply.rfind("HTTP/1.1 404", 0), 0u) << path;
    EXPECT_NE(reply.find("Connection: close"), std::string::npos) << path;
    (void)after.send_all(hidden);
    EXPECT_EQ(after.read_to_end(std::chrono::seconds(5)), "") << path;
  }
  auto [status, settings] = page_command(inst, "norvo_call", {{"cmd", "settings_get"}});
  ASSERT_EQ(status, 200);
  EXPECT_NE(settings["data"]["schedule"]["nearCriticalDays"], 99);
}

// Bodies announced at the limit and sent a byte at a time hold only the bytes that came.
TEST_F(HostileClients, AnnouncedBodiesTakeMemoryOnlyAsTheyArrive) {
  const pid_t pid = norvo->process().pid();
  const long before = status_kb(pid, "VmRSS");
  ASSERT_GT(before, 0);
  {
    std::vector<RawConnection> large;
    for (int i = 0; i < 8; ++i) {
      large.emplace_back(inst.port);
      std::string head = request("POST", "/ipc/norvo_call", "");
      head.replace(head.find("Content-Length: 0"), 17, "Content-Length: " + std::to_string(64u << 20));
      ASSERT_TRUE(large.back().send_all(head + "{"));
    }
    // Each is being read by now (an answer comes after the heads that came first).
    EXPECT_TRUE(answers());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long during = status_kb(pid, "VmRSS");
    EXPECT_LT(during - before, 64 * 1024) << "kB held for eight bodies of one byte each";
  }
  EXPECT_TRUE(answers());
}

// A body whose tree would cost far more than the body is refused as it arrives with a clear 413, the
// rest of it unread; a body that is mostly text is read whole however large; the program answers on.
TEST_F(HostileClients, CostlyBodiesAreRefusedAsTheyArrive) {
  // Small numbers: about sixteen bytes of tree for each byte of text.
  const size_t size = 32u << 20;
  std::string numbers = R"({"cmd":"app_info","args":[)";
  numbers.reserve(size + 16);
  while (numbers.size() < size) numbers += "0,";
  numbers += "0]}";
  const std::string whole = request("POST", "/ipc/norvo_call", numbers);
  std::string().swap(numbers);
  RawConnection c(inst.port);
  size_t sent = 0;
  for (; sent < whole.size(); sent += 1u << 20) {
    pollfd p{c.fd(), POLLIN, 0};
    if (poll(&p, 1, 0) > 0) break;  // answered before the whole body came
    if (!c.send_all(std::string_view(whole).substr(sent, 1u << 20))) break;
  }
  const std::string reply = c.read_reply(std::chrono::seconds(10));
  ASSERT_EQ(reply.rfind("HTTP/1.1 413 Payload Too Large\r\n", 0), 0u) << reply.substr(0, 200);
  EXPECT_NE(reply.find("Connection: close"), std::string::npos);
  const json refusal = json::parse(reply_body(reply), nullptr, false);
  EXPECT_EQ(refusal["ok"], false);
  EXPECT_EQ(refusal["error"].get<std::string>().rfind("the arguments of norvo_call are too large: reading them would "
                                                      "take more than 96 MiB of memory",
                                                      0),
            0u)
      << refusal;
  EXPECT_LT(sent, 3 * whole.size() / 4) << "the body was read on";
  EXPECT_TRUE(answers());

  // Text of nearly the body limit, and a structured value within the limit, are read.
  const std::string text(40u << 20, 't');
  auto [status, read] = post_text(R"({"cmd":"app_info","args":{"note":")" + text + R"("}})");
  EXPECT_EQ(status, 200);
  EXPECT_EQ(read["ok"], true);
  auto [s2, list] = post_text(R"({"cmd":"app_info","args":[)" + repeated_numbers(1'000'000) + "]}");
  EXPECT_EQ(s2, 200);
  EXPECT_EQ(list["ok"], true);
}

// Empty lines before a request line are passed over: at the start of a connection, and after a body as
// some clients send them.
TEST_F(HostileClients, EmptyLinesBeforeARequestAreIgnored) {
  RawConnection c(inst.port);
  ASSERT_TRUE(c.send_all("\r\n" + request("GET", "/__norvo/bridge.js")));
  EXPECT_EQ(c.read_reply(std::chrono::seconds(10)).rfind("HTTP/1.1 200", 0), 0u);
  const json info = {{"cmd", "app_info"}};
  ASSERT_TRUE(
      c.send_all(request("POST", "/ipc/norvo_call", info.dump()) + "\r\n" + request("GET", "/__norvo/bridge.js")));
  const std::string first = c.read_reply(std::chrono::seconds(10));
  ASSERT_EQ(first.rfind("HTTP/1.1 200", 0), 0u) << first;
  EXPECT_EQ(reply_body(first).substr(0, 8), R"({"data":)");
  EXPECT_TRUE(reply_body(first).ends_with(R"(,"ok":true})"));
  EXPECT_EQ(c.read_reply(std::chrono::seconds(10)).rfind("HTTP/1.1 200", 0), 0u);
}

// Threads of the program now.
long thread_count(pid_t pid) { return status_kb(pid, "Threads"); }

// Event streams hold no worker: with many of them open the program's threads do not grow with them,
// commands answer, every stream hears of an event emitted after it opened, and a stream whose client
// closed is let go at once rather than at its next ping.
TEST_F(HostileClients, ManyEventStreamsHoldNoWorker) {
  const pid_t pid = norvo->process().pid();
  const size_t before = open_descriptors(pid);
  const long threads_before = thread_count(pid);
  rlimit limit{};
  ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, nullptr, &limit), 0);
  // As many as the program keeps under its descriptor limit (the cap's own test is below).
  const size_t count = std::min<size_t>(120, app::event_stream_cap(limit.rlim_cur));
  std::vector<RawConnection> streams;
  for (size_t i = 0; i < count; ++i) {
    streams.emplace_back(inst.port);
    ASSERT_TRUE(streams.back().send_all(request("GET", "/events")));
  }
  for (auto& s : streams) ASSERT_TRUE(s.read_until(": connected\n", std::chrono::seconds(10)));
  EXPECT_EQ(streams.front().received().rfind("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n", 0), 0u);
  EXPECT_LT(thread_count(pid), threads_before + 20) << "threads before the streams: " << threads_before;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(answers()) << "call " << i;

  // A later start hands its command line over, and the page hears of it on every stream.
  Norvo later(home, {"--from-p6", "--module=Monte-Carlo"}, {}, "later");
  EXPECT_EQ(later.process().wait_exit(std::chrono::seconds(10)), 0) << later.process().stderr_text();
  for (auto& s : streams) EXPECT_TRUE(s.read_until("event: norvo://launch\ndata: {", std::chrono::seconds(10)));

  streams.clear();
  // Well within the ping's interval, each closed stream's socket is gone.
  size_t now = open_descriptors(pid);
  for (int i = 0; i < 250 && now > before + 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    now = open_descriptors(pid);
  }
  EXPECT_LE(now, before + 2) << "descriptors before the streams: " << before;
  EXPECT_TRUE(answers());
}

// Streams with the secret past the cap (an eighth of 256 descriptors here): the oldest close, the newest
// stay and hear events, and a flood of more streams than the program has descriptors leaves every
// command answered.
TEST_F(HostileClients, EventStreamsPastTheCapCloseTheOldestAndCommandsAnswer) {
  const pid_t pid = norvo->process().pid();
  rlimit started{};
  ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, nullptr, &started), 0);
  const rlimit lowered{256, started.rlim_max};
  ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &lowered, nullptr), 0);
  {
    std::vector<RawConnection> streams;
    for (int i = 0; i < 80; ++i) {
      streams.emplace_back(inst.port);
      ASSERT_TRUE(streams.back().send_all(request("GET", "/events")));
      ASSERT_TRUE(streams.back().read_until(": connected\n", std::chrono::seconds(10))) << "stream " << i;
    }
    Norvo later(home, {"--from-p6", "--module=Monte-Carlo"}, {}, "later");
    EXPECT_EQ(later.process().wait_exit(std::chrono::seconds(10)), 0) << later.process().stderr_text();
    for (size_t i = 48; i < streams.size(); ++i)
      EXPECT_TRUE(streams[i].read_until("event: norvo://launch\n", std::chrono::seconds(10))) << "stream " << i;
    for (size_t i = 0; i < 48; ++i) {
      bool failed = false;
      const std::string rest = streams[i].read_to_end(std::chrono::seconds(5), &failed);
      EXPECT_FALSE(failed) << "stream " << i << " was not closed";
      EXPECT_EQ(rest.find("norvo://launch"), std::string::npos) << "stream " << i;
    }
  }
  {
    // More streams than descriptors, sent without waiting for any of them.
    std::vector<RawConnection> flood;
    for (int i = 0; i < 400; ++i) {
      flood.emplace_back(inst.port);
      if (flood.back().ok()) (void)flood.back().send_all(request("GET", "/events"));
    }
    int answered = 0;
    for (int i = 0; i < 20; ++i) answered += answers() ? 1 : 0;
    EXPECT_EQ(answered, 20);
    EXPECT_LE(open_descriptors(pid), 256u);
  }
  EXPECT_EQ(prlimit(pid, RLIMIT_NOFILE, &started, nullptr), 0);
}

}  // namespace
}  // namespace norvo::test
