#include <gtest/gtest.h>

#include "fake_eppm_server.hpp"
#include "norvo/connectors/eppm_reads.hpp"

namespace norvo::connectors {
namespace {

using testing::FakeEppmServer;
using testing::SeenRequest;

const char* kCalendarNote =
    "calendar work weeks and holidays are not exposed as fields by the P6 REST API; Mon\u2013Fri at each "
    "calendar's hours/day is assumed \u2014 compare dates with P6";

std::vector<std::string> entities(const std::vector<SeenRequest>& reqs) {
  std::vector<std::string> out;
  for (const SeenRequest& r : reqs) out.push_back(r.path.substr(r.path.rfind('/') + 1));
  return out;
}

struct Signed {
  FakeEppmServer server;
  std::shared_ptr<EppmSession> session;
  Signed() {
    server.set_answer([](const SeenRequest& r, httplib::Response& res) { testing::small_project_answer(r, res); });
    auto s = eppm_sign_in(wire::EppmConfig{server.url(), std::nullopt, "u", "basic"}, "pw");
    EXPECT_TRUE(s) << (s ? "" : s.error().text());
    if (s) session = *s;
    server.clear();
  }
};

TEST(EppmLoad, ReadsInOrderAndSkipsEmptyFollowUps) {
  Signed s;
  ASSERT_TRUE(s.session);
  auto set = eppm_load_project(*s.session, 77);
  ASSERT_TRUE(set) << set.error().text();
  const auto reqs = s.server.requests();
  EXPECT_EQ(entities(reqs),
            (std::vector<std::string>{"project", "wbs", "activity", "relationship", "calendar", "resourceassignment",
                                      "activitycodeassignment", "activityexpense"}));
  EXPECT_EQ(reqs[0].filter, "ObjectId :eq: 77");
  EXPECT_EQ(reqs[3].filter, "SuccessorProjectObjectId :eq: 77 :or: PredecessorProjectObjectId :eq: 77");
  EXPECT_EQ(reqs[4].target.find("Filter"), std::string::npos);
  EXPECT_EQ(std::count(reqs[2].fields.begin(), reqs[2].fields.end(), ',') + 1, 36);
  for (const SeenRequest& r : reqs) EXPECT_EQ(r.cookie, "JSESSIONID=abc123");
  EXPECT_EQ(set->projects.size(), 1u);
  EXPECT_EQ(set->activities.size(), 2u);
  EXPECT_EQ(set->calendars.size(), 1u);
  EXPECT_FALSE(set->calendars[0].work_week);
  EXPECT_EQ(set->warnings, std::vector<std::string>{kCalendarNote});

  // With code assignments the code types and codes are read too.
  s.server.clear();
  s.server.set_answer(
      [](const SeenRequest& r, httplib::Response& res) { testing::small_project_answer(r, res, true); });
  ASSERT_TRUE(eppm_load_project(*s.session, 77));
  const auto with_codes = entities(s.server.requests());
  EXPECT_NE(std::find(with_codes.begin(), with_codes.end(), "activitycodetype"), with_codes.end());
  EXPECT_NE(std::find(with_codes.begin(), with_codes.end(), "activitycode"), with_codes.end());

  auto missing = eppm_load_project(*s.session, 5);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), "project 5 was not found, or this user cannot see it in P6");
}

TEST(EppmLoad, FallBacksWarningsAndFailures) {
  Signed s;
  ASSERT_TRUE(s.session);
  // 400 to the full activity list, 500 to expenses and code assignments.
  s.server.set_answer([](const SeenRequest& r, httplib::Response& res) {
    if (r.path.ends_with("/activity") && r.fields.find("GUID") != std::string::npos) {
      res.status = 400;
      return;
    }
    if (r.path.ends_with("/activityexpense") || r.path.ends_with("/activitycodeassignment")) {
      res.status = 500;
      res.set_content("boom", "text/plain");
      return;
    }
    testing::small_project_answer(r, res);
  });
  auto set = eppm_load_project(*s.session, 77);
  ASSERT_TRUE(set) << set.error().text();
  EXPECT_EQ(set->activities.size(), 2u);
  EXPECT_EQ(set->warnings, (std::vector<std::string>{
                               "activity: this P6 version rejected some optional fields; read the core fields only",
                               "activity codes not read: Reading activitycodeassignment: HTTP 500 boom",
                               "expenses not read: Reading activityexpense: HTTP 500 boom", kCalendarNote}));

  // A second 400 fails the load with the read's own text; a 500 on a required read fails it too.
  s.server.set_answer([](const SeenRequest& r, httplib::Response& res) {
    if (r.path.ends_with("/activity")) {
      res.status = 400;
      res.set_content("bad fields", "text/plain");
      return;
    }
    if (r.path.ends_with("/calendar")) {
      res.status = 503;
      return;
    }
    testing::small_project_answer(r, res);
  });
  auto failed = eppm_load_project(*s.session, 77);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text(), "Reading activity: HTTP 400 bad fields");
}

// Fields as texts but for the object id, which stays the number the server gives.
TEST(EppmList, ProjectsAsTextsWithTheirObjectId) {
  Signed s;
  ASSERT_TRUE(s.session);
  auto list = eppm_list_projects(*s.session);
  ASSERT_TRUE(list) << list.error().text();
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0], nlohmann::json({{"ObjectId", 77}, {"Id", "P-77"}, {"Name", "Plant"}}));
  EXPECT_EQ(s.server.requests()[0].fields,
            "ObjectId,Id,Name,Status,DataDate,ParentEPSObjectId,ParentEPSName,StartDate,FinishDate");
}

}  // namespace
}  // namespace norvo::connectors
