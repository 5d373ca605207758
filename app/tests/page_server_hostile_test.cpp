// The real program under hostile clients on its own machine: deep bodies, slow and flooding heads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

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
  bool answers() const {
    auto [status, reply] = page_command(inst, "norvo_call", {{"cmd", "app_info"}});
    return status == 200 && reply.is_object() && reply["ok"] == true;
  }

  TempHome home;
  std::unique_ptr<Norvo> norvo;
  Instance inst;
};

std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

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

}  // namespace
}  // namespace norvo::test
