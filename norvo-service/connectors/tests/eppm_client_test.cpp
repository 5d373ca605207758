#include <gtest/gtest.h>

#include "fake_eppm_server.hpp"
#include "norvo/connectors/eppm_client.hpp"

namespace norvo::connectors {
namespace {

using testing::FakeEppmServer;

TEST(EppmAddress, NormalisesAndRefuses) {
  struct Case {
    const char* typed;
    const char* base;  // empty: refused with `error`
    const char* error;
  };
  const Case cases[] = {
      {"p6.example.org", "https://p6.example.org/p6ws/restapi", ""},
      {"  https://h:8443/p6ws/  ", "https://h:8443/p6ws/restapi", ""},
      {"https://h/p6ws/restapi/ ", "https://h/p6ws/restapi", ""},
      {"https://h/restapi/more", "https://h/restapi/more", ""},
      {"https://h/x", "https://h/x/p6ws/restapi", ""},
      {"http://localhost:8080", "http://localhost:8080/p6ws/restapi", ""},
      {"http://127.0.0.1:1/p6ws", "http://127.0.0.1:1/p6ws/restapi", ""},
      {"http://[::1]:9/p6ws/restapi", "http://[::1]:9/p6ws/restapi", ""},
      {"///", "", "enter the P6 EPPM server address, e.g. https://p6.example.com/p6ws/restapi"},
      {"   ", "", "enter the P6 EPPM server address, e.g. https://p6.example.com/p6ws/restapi"},
      {"HTTPS://h", "", "the server address must start with https://"},
      {"ftp://h", "", "the server address must start with https://"},
      {"http://p6.example.org", "",
       "plain http:// is accepted only for a server on this computer; the server "
       "address must start with https://"},
      {"http://localhost.evil.org", "",
       "plain http:// is accepted only for a server on this computer; the server "
       "address must start with https://"},
      {"https://admin:pw@h/p6ws", "",
       "the server address must not contain a user name or password; enter them in "
       "their own fields"},
  };
  for (const Case& c : cases) {
    auto got = eppm_base_url(c.typed);
    if (*c.base) {
      ASSERT_TRUE(got) << c.typed << ": " << got.error().text();
      EXPECT_EQ(*got, c.base) << c.typed;
    } else {
      ASSERT_FALSE(got) << c.typed;
      EXPECT_EQ(got.error().text(), c.error) << c.typed;
    }
  }
}

TEST(EppmAddress, ProxyExclusions) {
  struct Case {
    const char* host;
    std::optional<std::string> list;
    bool proxy;
  };
  const Case cases[] = {
      {"localhost", std::nullopt, false},
      {"::1", std::nullopt, false},
      {"p6.corp.com", std::nullopt, true},
      {"p6.corp.com", "*", false},
      {"p6.corp.com", " .CORP.com ", false},
      {"corp.com", "*.corp.com", false},
      {"xcorp.com", "corp.com", true},
      {"p6.other.com", "a.com,,corp.com", true},
      {"anything", ".*", false},
      {"p6.corp.com", "*., ", true},
  };
  for (const Case& c : cases) EXPECT_EQ(use_environment_proxy_with(c.host, c.list), c.proxy) << c.host;
}

TEST(EppmAddress, QueryEncoding) {
  EXPECT_EQ(eppm_query_encode("ObjectId :lt: 0"), "ObjectId%20%3Alt%3A%200");
  EXPECT_EQ(eppm_query_encode("a,b-c.d_e~f"), "a,b-c.d_e~f");
  EXPECT_EQ(eppm_query_encode("\xc3\xa9/+"), "%C3%A9%2F%2B");
}

TEST(EppmErrors, TextsPerFailure) {
  EXPECT_EQ(eppm_error_text({true, 0, "Connection refused"}, "Sign-in"),
            "Sign-in: could not reach the server (Connection refused)");
  EXPECT_EQ(eppm_error_text({false, 403, "x"}, "Reading project"),
            "Reading project: P6 refused the sign-in or the session has expired (HTTP 401/403). Check the user "
            "name, password or token and that the user has P6 web access.");
  EXPECT_EQ(eppm_error_text({false, 404, ""}, "Reading wbs"),
            "Reading wbs: not found (HTTP 404). Check the server address ends in /p6ws/restapi and that the REST "
            "API is enabled on the P6 server.");
  // 300 characters, not bytes: each "é" is two bytes.
  std::string body;
  for (int i = 0; i < 400; ++i) body += "\xc3\xa9";
  const std::string text = eppm_error_text({false, 500, body}, "Reading activity");
  std::string expected = "Reading activity: HTTP 500 ";
  for (int i = 0; i < 300; ++i) expected += "\xc3\xa9";
  EXPECT_EQ(text, expected);
  EXPECT_EQ(eppm_error_text({false, 502, "\xff"}, "Sign-in"), "Sign-in: HTTP 502 \xef\xbf\xbd");
}

wire::EppmConfig basic_config(const FakeEppmServer& server, std::optional<std::string> db = std::nullopt) {
  return wire::EppmConfig{server.url(), std::move(db), "planner", "basic"};
}

TEST(EppmSignIn, RequestFormsOfUserNameAndTokenSessions) {
  FakeEppmServer server;
  auto session = eppm_sign_in(basic_config(server, "My DB"), " pa:ss ");
  ASSERT_TRUE(session) << session.error().text();
  EXPECT_FALSE((*session)->token);
  EXPECT_EQ((*session)->database, "My DB");
  EXPECT_EQ((*session)->connected_at.size(), 19u);
  auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 2u);
  // Sign-in: POST with the database encoded and the credentials in both headers ("planner: pa:ss ").
  EXPECT_EQ(reqs[0].method, "POST");
  EXPECT_EQ(reqs[0].target, "/p6ws/restapi/login?DatabaseName=My%20DB");
  EXPECT_EQ(reqs[0].authorization, "Basic cGxhbm5lcjogcGE6c3Mg");
  EXPECT_EQ(reqs[0].auth_token, "cGxhbm5lcjogcGE6c3Mg");
  EXPECT_EQ(reqs[0].accept, "application/json");
  // The probe: the cookie of the sign-in, no credentials.
  EXPECT_EQ(reqs[1].method, "GET");
  EXPECT_EQ(reqs[1].target, "/p6ws/restapi/project?Fields=ObjectId&Filter=ObjectId%20%3Alt%3A%200");
  EXPECT_EQ(reqs[1].cookie, "JSESSIONID=abc123");
  EXPECT_EQ(reqs[1].authorization, "");
  EXPECT_EQ(reqs[1].auth_token, "");

  server.clear();
  eppm_logout(**session);
  reqs = server.requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "POST");
  EXPECT_EQ(reqs[0].path, "/p6ws/restapi/logout");
  EXPECT_EQ(reqs[0].cookie, "JSESSIONID=abc123");

  // A token session: no sign-in request, no database anywhere, the token trimmed on every read.
  server.clear();
  auto token = eppm_sign_in(wire::EppmConfig{server.url(), "DB", "planner", "token"}, "  tok-1  ");
  ASSERT_TRUE(token) << token.error().text();
  reqs = server.requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].path, "/p6ws/restapi/project");
  EXPECT_EQ(reqs[0].authorization, "Bearer tok-1");
  EXPECT_EQ(reqs[0].target.find("DatabaseName"), std::string::npos);
  server.clear();
  eppm_logout(**token);
  EXPECT_TRUE(server.requests().empty());

  // "Token" is not "token": a user-name sign-in; a database of spaces sends no DatabaseName.
  server.clear();
  auto capital = eppm_sign_in(wire::EppmConfig{server.url(), "   ", "planner", "Token"}, "pw");
  ASSERT_TRUE(capital);
  EXPECT_FALSE((*capital)->database);
  EXPECT_EQ(server.requests()[0].target, "/p6ws/restapi/login");
}

TEST(EppmSignIn, RefusalsSendNothingOrWordTheAnswer) {
  FakeEppmServer server;
  struct Case {
    wire::EppmConfig config;
    const char* secret;
    const char* error;
  };
  const Case local[] = {
      {{server.url(), std::nullopt, std::nullopt, "basic"}, "pw", "enter a P6 user name"},
      {{server.url(), std::nullopt, "  ", "basic"}, "pw", "enter a P6 user name"},
      {{server.url(), std::nullopt, "u", "basic"}, "", "enter the P6 password"},
      {{server.url(), std::nullopt, "u", "token"}, "  \t", "paste an OAuth access token"},
      {{server.url(), std::nullopt, std::nullopt, ""}, "pw", "enter a P6 user name"},
      {{server.url(), std::nullopt, std::nullopt, "Token"},
       "tok",
       "unknown sign-in kind \"Token\": use \"token\" for an OAuth access token or \"basic\" for a P6 user name "
       "and password"},
      {{server.url(), std::nullopt, std::nullopt, "kerberos"},
       "pw",
       "unknown sign-in kind \"kerberos\": use \"token\" for an OAuth access token or \"basic\" for a P6 user "
       "name and password"},
  };
  for (const Case& c : local) {
    auto got = eppm_sign_in(c.config, c.secret);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().text(), c.error);
  }
  EXPECT_TRUE(server.requests().empty());

  server.set_answer([](const testing::SeenRequest&, httplib::Response& res) {
    res.status = 401;
    res.set_content("denied", "text/plain");
  });
  auto refused = eppm_sign_in(basic_config(server), "secret-password");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text().rfind("Sign-in: P6 refused the sign-in", 0), 0u) << refused.error().text();
  EXPECT_EQ(refused.error().text().find("secret-password"), std::string::npos);

  // A redirect is not followed: it is a failure, and the credentials go nowhere else.
  server.clear();
  server.set_answer([](const testing::SeenRequest& req, httplib::Response& res) {
    if (req.path.ends_with("/login")) res.set_redirect("http://127.0.0.1:1/elsewhere");
  });
  auto redirected = eppm_sign_in(basic_config(server), "pw");
  ASSERT_FALSE(redirected);
  EXPECT_EQ(redirected.error().text().rfind("Sign-in: HTTP 302", 0), 0u) << redirected.error().text();
  EXPECT_EQ(server.requests().size(), 1u);

  // The probe's failure is the sign-in's, worded as a read of project.
  server.set_answer([](const testing::SeenRequest& req, httplib::Response& res) {
    if (req.path.ends_with("/project")) res.set_content("<html>", "text/html");
  });
  auto not_json = eppm_sign_in(basic_config(server), "pw");
  ASSERT_FALSE(not_json);
  EXPECT_EQ(not_json.error().text(), "Reading project: could not reach the server (the answer is not JSON)");

  auto unreachable = eppm_sign_in(wire::EppmConfig{"http://127.0.0.1:1", std::nullopt, "u", "basic"}, "pw");
  ASSERT_FALSE(unreachable);
  EXPECT_EQ(unreachable.error().text().rfind("Sign-in: could not reach the server (", 0), 0u);
}

TEST(EppmRead, AnswerShapesAndSessionEnd) {
  FakeEppmServer server;
  auto session = eppm_sign_in(basic_config(server), "pw");
  ASSERT_TRUE(session);
  server.set_answer([](const testing::SeenRequest& req, httplib::Response& res) {
    if (req.path.ends_with("/one"))
      res.set_content(R"({"ObjectId": 1})", "application/json");
    else if (req.path.ends_with("/num"))
      res.set_content("7", "application/json");
    else if (req.path.ends_with("/gone"))
      res.status = 401;
    else
      res.set_content(R"([{"a":1},{"b":2}])", "application/json");
  });
  auto two = eppm_read(**session, "many", {"a", "b"}, std::nullopt);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->size(), 2u);
  EXPECT_EQ(server.requests().back().target, "/p6ws/restapi/many?Fields=a,b");
  EXPECT_EQ(eppm_read(**session, "one", {"a"}, std::nullopt)->size(), 1u);
  EXPECT_EQ(eppm_read(**session, "num", {"a"}, std::nullopt)->size(), 0u);
  auto gone = eppm_read(**session, "gone", {"a"}, std::nullopt);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().text().rfind("Reading gone: P6 refused", 0), 0u);

  // An ended session stops its running read.
  (*session)->ended = true;
  auto stopped = eppm_read(**session, "many", {"a"}, std::nullopt);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().text(), "Reading many: could not reach the server (the request was stopped)");
}

}  // namespace
}  // namespace norvo::connectors
