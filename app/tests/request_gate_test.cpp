/*
 * Checks which HTTP requests the gate lets through, how one-time page tickets behave, what a new
 * session secret looks like and how one cookie is picked out of a header. The command cases start
 * from one accepted request and change it before asking for a verdict, so a refusal points at that
 * change. The ticket test drives the gate through a clock it controls, and its steps depend on
 * their order because a successful check uses the ticket up.
 */
#include <gtest/gtest.h>

#include "request_gate.hpp"

#include <chrono>

namespace norvo::app {
namespace {

// Host and secret come from the gate itself, so the request stays acceptable whatever secret and
// port a test picks.
RequestFacts command_request(const RequestGate& g) {
  RequestFacts f;
  f.method = "POST";
  f.path = "/ipc/norvo_call";
  f.host = g.host();
  f.content_type = "application/json";
  f.authorization = "Bearer " + g.secret();
  return f;
}

TEST(RequestGate, AllowsOnlyRequestsWithEverythingRight) {
  // The secret has 64 characters, as many as the wrong one below, so that case differs in content
  // and not in length. The foreign host cases keep port 4321, so only the host name is off.
  RequestGate g(std::string(64, 'a'), 4321);
  struct Case {
    const char* name;
    // A plain function pointer suffices because the lambdas capture nothing; the gate arrives as
    // an argument.
    void (*change)(RequestFacts&, const RequestGate&);
    GateVerdict expected;
  };
  const Case cases[] = {
      {"bearer", [](RequestFacts&, const RequestGate&) {}, GateVerdict::Allow},
      {"cookie instead of bearer",
       [](RequestFacts& f, const RequestGate& g) {
         f.authorization.reset();
         // Another cookie comes first, so the lookup has to go past it.
         f.cookie = "theme=dark; norvo_session=" + g.secret();
       },
       GateVerdict::Allow},
      {"own origin", [](RequestFacts& f, const RequestGate& g) { f.origin = g.origin(); }, GateVerdict::Allow},
      {"json with charset",
       [](RequestFacts& f, const RequestGate&) { f.content_type = "Application/JSON; charset=utf-8"; },
       GateVerdict::Allow},
      {"no secret", [](RequestFacts& f, const RequestGate&) { f.authorization.reset(); }, GateVerdict::Forbid},
      {"wrong secret",
       [](RequestFacts& f, const RequestGate&) { f.authorization = std::string("Bearer ").append(64, 'b'); },
       GateVerdict::Forbid},
      {"secret prefix",
       [](RequestFacts& f, const RequestGate& g) {
         // Takes the first 10 of the 64 characters; a comparison that stopped at the shorter
         // length would accept them.
         f.authorization = std::string("Bearer ").append(g.secret(), 0, 10);
       },
       GateVerdict::Forbid},
      {"wrong cookie",
       [](RequestFacts& f, const RequestGate&) {
         f.authorization.reset();
         f.cookie = "norvo_session=x";
       },
       GateVerdict::Forbid},
      {"foreign host", [](RequestFacts& f, const RequestGate&) { f.host = "evil.example:4321"; }, GateVerdict::Forbid},
      {"localhost is another host", [](RequestFacts& f, const RequestGate&) { f.host = "localhost:4321"; },
       GateVerdict::Forbid},
      {"no host", [](RequestFacts& f, const RequestGate&) { f.host.reset(); }, GateVerdict::Forbid},
      {"foreign origin", [](RequestFacts& f, const RequestGate&) { f.origin = "http://evil.example"; },
       GateVerdict::Forbid},
      {"null origin", [](RequestFacts& f, const RequestGate&) { f.origin = "null"; }, GateVerdict::Forbid},
      {"other port origin", [](RequestFacts& f, const RequestGate&) { f.origin = "http://127.0.0.1:1"; },
       GateVerdict::Forbid},
      {"form body", [](RequestFacts& f, const RequestGate&) { f.content_type = "text/plain"; }, GateVerdict::Forbid},
      {"no content type", [](RequestFacts& f, const RequestGate&) { f.content_type.reset(); }, GateVerdict::Forbid},
      {"command by GET", [](RequestFacts& f, const RequestGate&) { f.method = "GET"; }, GateVerdict::Forbid},
      {"secret as k on a command",
       [](RequestFacts& f, const RequestGate& g) {
         f.authorization.reset();
         f.key_param = g.secret();
       },
       GateVerdict::Forbid},
  };
  for (const auto& c : cases) {
    // Built anew for each case, so no change leaks into the next.
    RequestFacts f = command_request(g);
    c.change(f, g);
    EXPECT_EQ(g.check(f), c.expected) << c.name;
  }
}

// A ticket lets one page in, once, within its minute; the secret itself is no ticket.
TEST(RequestGate, ATicketIsSwappedForTheCookieOnceWithinAMinute) {
  // The gate's clock captures this variable by reference, so adding to it moves the gate's time
  // without sleeping.
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  RequestGate g(std::string(64, 'c'), 80, [&now] { return now; });
  auto page = [&](std::optional<std::string> k) {
    // The values are positional and must follow the field order of RequestFacts; the ticket goes
    // last.
    return RequestFacts{"GET", std::string(1, '/'), g.host(), {}, {}, {}, {}, std::move(k)};
  };
  const std::string ticket = g.issue_ticket();
  EXPECT_EQ(ticket.size(), 64u);
  EXPECT_NE(ticket, g.secret());
  EXPECT_EQ(g.check(page(g.secret())), GateVerdict::Forbid) << "the secret as a ticket";
  EXPECT_EQ(g.check(page("nope")), GateVerdict::Forbid);
  EXPECT_EQ(g.check(page(std::nullopt)), GateVerdict::Forbid);
  // Runs before the ticket's first use, so the success below also shows that a refused path does
  // not use it up.
  RequestFacts events = page(ticket);
  events.path = "/events";
  EXPECT_EQ(g.check(events), GateVerdict::Forbid) << "a ticket lets in pages only";
  EXPECT_EQ(g.check(page(ticket)), GateVerdict::AllowAndSetCookie);
  EXPECT_EQ(g.check(page(ticket)), GateVerdict::Forbid) << "the second use";

  // Each ticket counts on its own, and expires a minute after its issue.
  const std::string a = g.issue_ticket();
  now += std::chrono::seconds(30);
  const std::string b = g.issue_ticket();
  // Now a is exactly 60 seconds old and already refused, while b is 30 seconds old and still good.
  now += std::chrono::seconds(30);
  EXPECT_EQ(g.check(page(a)), GateVerdict::Forbid) << "an expired ticket";
  EXPECT_EQ(g.check(page(b)), GateVerdict::AllowAndSetCookie);

  RequestFacts put = page(std::nullopt);
  put.method = "PUT";
  // The secret is right, so it alone does not open the page path to a PUT.
  put.authorization = "Bearer " + g.secret();
  EXPECT_EQ(g.check(put), GateVerdict::Forbid);
}

TEST(SessionSecret, IsFreshAndLong) {
  const auto a = new_session_secret();
  const auto b = new_session_secret();
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
  // No position found means that every character is a lowercase hex digit.
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(CookieValue, FindsTheNamedCookie) {
  EXPECT_EQ(cookie_value("a=1; norvo_session=xyz; b=2", "norvo_session"), "xyz");
  EXPECT_EQ(cookie_value("norvo_session=\"q\"", "norvo_session"), "q");
  // The name must match whole; a plain substring search would find it at index 1.
  EXPECT_EQ(cookie_value("xnorvo_session=1", "norvo_session"), std::nullopt);
  EXPECT_EQ(cookie_value("", "norvo_session"), std::nullopt);
}

}  // namespace
}  // namespace norvo::app
