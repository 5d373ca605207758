#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

#include <nlohmann/json.hpp>
#include <thread>
#include <vector>
#include "page_server.hpp"
#include "support/in_process_server.hpp"
#include "support/raw_http.hpp"

namespace norvo::app {
namespace {

using namespace std::chrono_literals;

// An exit asked for at once after the start (a stop signal on a loaded machine) must still end the
// server: its thread may not have begun serving yet when stop() comes.
TEST(PageServerStop, StopRightAfterStartAlwaysEndsTheServer) {
  AppConfig config;
  ServicePort service;
  BlockingPool pool(2);
  PageCommands commands(config, service, pool, nullptr);
  EventHub events;
  for (int i = 0; i < 200; ++i) {
    auto done = std::async(std::launch::async, [&] {
      PageServer server(config, commands, events, BridgeSettings{"browser", false});
      if (!server.bind(0).ok()) return false;
      server.start();
      server.stop();
      return true;
    });
    if (done.wait_for(10s) != std::future_status::ready) {
      // The server's thread still runs on this test's objects: nothing can end it, so the test ends here.
      std::fprintf(stderr, "start and stop number %d never ended\n", i);
      std::_Exit(1);
    }
    ASSERT_TRUE(done.get());
  }
}

// A page server in this process over a stand-in service whose every call answers a large value.
struct LargeReplies : test::InProcessServer {
  nlohmann::json value;

  explicit LargeReplies(size_t rows)
      : InProcessServer([this](const std::string&, const nlohmann::json&) -> Result<nlohmann::json> { return value; },
                        64) {
    for (size_t i = 0; i < rows; ++i)
      value.push_back({{"id", i}, {"name", std::string(40, static_cast<char>('a' + i % 26))}, {"float", i * 0.5}});
  }
  std::string request(const char* accept_encoding) const {
    const std::string body = R"({"cmd":"schedule_view","args":{}})";
    return "POST /ipc/norvo_call HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server->port()) +
           "\r\nAuthorization: Bearer " + server->secret() + "\r\nContent-Type: application/json\r\n" +
           "Accept-Encoding: " + accept_encoding + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body;
  }
};

// Many readers at once, some of them pausing longer than a writer would wait, all get the whole reply,
// as it was made: uncompressed, also to a client that takes br.
TEST(PageServerReplies, LargeRepliesToManyAndSlowReadersArriveWhole) {
  LargeReplies s(30000);  // about 2 MB of reply
  const nlohmann::json expected = {{"ok", true}, {"data", s.value}};
  constexpr int kClients = 100;
  std::vector<std::string> replies(kClients);
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([&, i] {
      test::RawConnection c(s.server->port());
      if (!c.send_all(s.request(i % 2 ? "gzip, deflate, br" : "identity"))) return;
      // A tenth of the readers take nothing for a while, as a busy page does.
      if (i % 10 == 0) std::this_thread::sleep_for(6s);
      replies[i] = c.read_reply(60s);
    });
  }
  for (auto& t : clients) t.join();
  for (int i = 0; i < kClients; ++i) {
    ASSERT_EQ(replies[i].rfind("HTTP/1.1 200", 0), 0u) << "reader " << i;
    EXPECT_EQ(replies[i].find("Content-Encoding"), std::string::npos) << "reader " << i;
    const auto body = test::reply_body(replies[i]);
    EXPECT_TRUE(nlohmann::json::parse(body, nullptr, false) == expected)
        << "reader " << i << " got " << body.size() << " bytes";
  }
}

// Requests on one kept-alive connection, one of them sent in pieces, the next one along with it.
TEST(PageServerReplies, AKeptAliveConnectionServesRequestsInTurn) {
  LargeReplies s(3);
  test::RawConnection c(s.server->port());
  const std::string one = s.request("identity");
  ASSERT_TRUE(c.send_all(one.substr(0, 20)));
  std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(c.send_all(one.substr(20) + one));
  for (int i = 0; i < 2; ++i) {
    const std::string reply = c.read_reply(10s);
    ASSERT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << i;
    EXPECT_EQ(nlohmann::json::parse(test::reply_body(reply))["data"], s.value);
  }
}

}  // namespace
}  // namespace norvo::app
