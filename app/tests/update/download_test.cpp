// Downloads from a server of the test on 127.0.0.1: lengths, progress and every failure's message.
#include <gtest/gtest.h>

#include "support/update_fixtures.hpp"
#include "update/download.hpp"

namespace norvo::app {
namespace {

using test::FeedServer;

// One entry per progress report in both lists, at the same index. The lists are only appended to,
// so each download needs a fresh object.
struct Seen {
  std::vector<uint64_t> downloaded;
  std::vector<std::optional<uint64_t>> totals;
};

// The default cap of 1 MiB (1048576 bytes) leaves room for the 300000-byte body; failure cases
// pass a smaller one.
Result<std::string> fetch(const std::string& url, Seen& seen, uint64_t cap = 1u << 20) {
  DownloadLimits limits;
  limits.max_bytes = cap;
  limits.total_timeout = std::chrono::seconds(20);
  return download(url, limits, [&](uint64_t d, std::optional<uint64_t> t) {
    seen.downloaded.push_back(d);
    seen.totals.push_back(t);
  });
}

TEST(Download, GivesTheBodyAndReportsEveryChunk) {
  FeedServer feed;
  const std::string body(300000, 'p');
  feed.serve("/with-length", 200, body);
  feed.serve("/no-length", 200, body, true);

  for (const bool announced : {true, false}) {
    Seen seen;
    auto r = fetch(feed.url(announced ? "/with-length" : "/no-length"), seen);
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(*r, body);
    // With a single report the loop below would compare nothing, so more than one is required
    // first.
    ASSERT_GT(seen.downloaded.size(), 1u);
    for (size_t i = 1; i < seen.downloaded.size(); ++i) EXPECT_GT(seen.downloaded[i], seen.downloaded[i - 1]);
    EXPECT_EQ(seen.downloaded.back(), body.size());
    // A chunked answer announces no length, so its reports must carry no total, not a zero.
    for (const auto& t : seen.totals) EXPECT_EQ(t, announced ? std::optional<uint64_t>(body.size()) : std::nullopt);
  }
}

TEST(Download, FailuresHaveTheirMessages) {
  FeedServer feed;
  const std::string body(5000, 'p');
  feed.serve("/gone", 404, "no such release");
  feed.serve("/error", 500, "oops");
  // Announces 5000 bytes and closes after 1200; both numbers appear in the expected message.
  feed.serve("/cut", 200, body, false, 1200);
  feed.serve("/big", 200, body);
  // Without an announced length, the limit can only be noticed from the bytes that arrive.
  feed.serve("/big-chunked", 200, body, true);
  struct Case {
    std::string path;
    uint64_t cap;
    std::string message;
  };
  // Nothing is served at /missing, so the feed's own 404 answers it. The cap of /cut is above
  // 5000, otherwise the size limit could be reported instead of the early end.
  const std::vector<Case> cases = {
      {"/gone", 4096, "the server answered HTTP 404"},
      {"/missing", 4096, "the server answered HTTP 404"},
      {"/error", 4096, "the server answered HTTP 500"},
      {"/cut", 10000, "the download ended after 1200 of 5000 bytes"},
      {"/big", 4096, "the download is larger than the limit of 4096 bytes"},
      {"/big-chunked", 4096, "the download is larger than the limit of 4096 bytes"},
  };
  for (const auto& [path, cap, message] : cases) {
    Seen seen;
    auto r = fetch(feed.url(path), seen, cap);
    ASSERT_FALSE(r.ok()) << path;
    EXPECT_EQ(r.error().text(), message) << path;
  }
}

TEST(Download, OnlyHttpsOrTheOwnMachine) {
  for (const char* ok : {"https://example.org/x", "http://127.0.0.1:9/x", "http://localhost/x", "http://[::1]:8/x",
                         "HTTPS://Example.org/x"})
    EXPECT_TRUE(check_download_address(ok).ok()) << ok;
  // The second address begins like the loopback address but names another host, so comparing only
  // the start of the host would let it through.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"http://example.org/x", "'http://example.org/x' is not an https address"},
      {"http://127.0.0.1.example.org/x", "'http://127.0.0.1.example.org/x' is not an https address"},
      {"ftp://example.org/x", "'ftp://example.org/x' is not an https address"},
      {"file:///etc/passwd", "'file:///etc/passwd' is not an https address"},
      {"not a url", "'not a url' is not a valid address"},
  };
  for (const auto& [url, message] : refused) {
    EXPECT_EQ(check_download_address(url).error().text(), message);
    Seen seen;
    // The download itself must refuse with the same text, so a caller that skips the check gains
    // nothing.
    EXPECT_EQ(fetch(url, seen).error().text(), message);
  }
}

TEST(Download, RedirectsOnlyToHttps) {
  FeedServer feed;
  feed.serve("/final", 200, "x");
  httplib::Server redirector;
  // The target exists and would answer 200, so a failure comes from the redirect and not from a
  // missing page.
  redirector.Get("/r", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(feed.url("/final")); });
  const int port = redirector.bind_to_any_port("127.0.0.1");
  std::thread t([&] { redirector.listen_after_bind(); });
  while (!redirector.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  Seen seen;
  // A plain-http redirect is not followed, not even to the own machine.
  auto plain = fetch(base + "/r", seen);
  // Stopped and joined before the assertions: a failing ASSERT returns from the test, and
  // destroying a thread that is still joinable ends the whole process.
  redirector.stop();
  t.join();
  ASSERT_FALSE(plain.ok());
  EXPECT_EQ(plain.error().text(), "the server redirected to an address that is not https");
}

}  // namespace
}  // namespace norvo::app
