/*
 * Tests the risk register through its JSON commands for saving, listing and deleting, and the
 * helpers that read and write risk codes directly. The fixture opens a service on a temporary
 * folder with the launch user "author" and stores one dataset holding projects 10 and 20. Most
 * tests save through one fixture helper and read the result back through the other, so what they
 * check is the stored state. Calls expected to fail go to the commands directly, because the
 * helpers count an error as a test failure.
 */
#include "norvo/core/risks.hpp"

#include <gtest/gtest.h>

#include "norvo/core/datasets.hpp"
#include "schedule_fixture.hpp"
#include "test_support.hpp"

namespace norvo::core {
namespace {

using nlohmann::json;
using testing::TempDir;

class RiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    p6::LaunchContext launch;
    launch.user = "author";
    service = testing::open_service(tmp.path(), launch);
    ASSERT_TRUE(service);
    auto store = service->store.lock();
    dataset = *store_insert_dataset(**store, "original", "plan", testing::two_project_schedule(), std::nullopt);
  }
  // EXPECT is used because a gtest ASSERT cannot return from a function with a result. After an
  // error the caller gets a null JSON value, so an index such as ["code"] yields null and the
  // comparison fails without a crash.
  json save(const json& risk, int64_t project = 10) {
    auto r = risk_save(*service, json{{"datasetId", dataset}, {"projectId", project}, {"risk", risk}});
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().text());
    return r.ok() ? *r : json();
  }
  json list(int64_t project = 10) {
    auto r = risk_list(*service, json{{"datasetId", dataset}, {"projectId", project}});
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().text());
    return r.ok() ? *r : json();
  }
  // Declared before the service so that it is destroyed after it: the folder object outlives the
  // store opened inside it.
  TempDir tmp;
  std::shared_ptr<Service> service;
  int64_t dataset = 0;
};

TEST_F(RiskTest, CodesAreNumberedAfterTheHighest) {
  EXPECT_EQ(list(), json::array());
  EXPECT_EQ(save({{"title", "Late steel"}})["code"], "R-001");
  EXPECT_EQ(save({{"title", "b"}, {"code", "R-007"}})["code"], "R-007");
  EXPECT_EQ(save({{"title", "c"}, {"code", "R-012"}})["code"], "R-012");
  // A code of blanks counts as no code. The numbers present are 1, 7 and 12, so the next is 12 + 1
  // = 13; the gaps are not filled.
  EXPECT_EQ(save({{"title", "d"}, {"code", "   "}})["code"], "R-013");
  // Another project's register numbers on its own.
  EXPECT_EQ(save({{"title", "other"}}, 20)["code"], "R-001");
}

TEST_F(RiskTest, CodesWithoutNumbersStartAgainAndTheLargestNumberIsRefused) {
  save({{"title", "a"}, {"code", "ABC"}});
  EXPECT_EQ(save({{"title", "b"}})["code"], "R-001");
  // This is the largest signed 64-bit number, so one more would overflow. The next save without a
  // code must fail and store nothing, which leaves "ABC", "R-001" and this one.
  save({{"title", "max"}, {"code", "R-9223372036854775807"}});
  auto r = risk_save(*service, json{{"datasetId", dataset}, {"projectId", 10}, {"risk", {{"title", "next"}}}});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(list().size(), 3u);
}

TEST_F(RiskTest, UpdateKeepsCreationAndStaysInItsProject) {
  json first = save({{"title", "a"}, {"probability", 0.3}});
  int64_t id = first["id"];
  json stored = list()[0];
  EXPECT_EQ(stored["createdBy"], "author");
  EXPECT_EQ(stored["probability"], 0.3);
  // The creation members sent by the caller must lose against those of the stored row; otherwise
  // any update could rewrite who created a risk and when.
  json update = {{"id", id}, {"title", "a2"}, {"code", "R-001"}, {"createdAt", "1999"}, {"createdBy", "mallory"}};
  EXPECT_EQ(save(update)["id"], id);
  json after = list()[0];
  EXPECT_EQ(after["title"], "a2");
  EXPECT_EQ(after["createdAt"], stored["createdAt"]);
  EXPECT_EQ(after["createdBy"], "author");
  EXPECT_FALSE(after.contains("probability"));  // the payload is replaced whole

  // The same id given for another project does not touch this project's risk.
  auto cross = risk_save(*service, json{{"datasetId", dataset}, {"projectId", 20}, {"risk", update}});
  ASSERT_FALSE(cross.ok());
  EXPECT_EQ(cross.error().message, "risk " + std::to_string(id) + " not found");
  EXPECT_EQ(list()[0]["title"], "a2");

  // An id that matches no row is an error. It does not create a risk under that id, so the
  // register still holds one.
  auto gone =
      risk_save(*service, json{{"datasetId", dataset}, {"projectId", 10}, {"risk", {{"id", 555}, {"title", "x"}}}});
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().message, "risk 555 not found");
  EXPECT_EQ(list().size(), 1u);
}

TEST_F(RiskTest, RefusalsAndDelete) {
  struct Case {
    json args;
    const char* message;
  };
  // A title of white space and a title that is no text get the same refusal as a title that is
  // missing in effect. The unknown dataset 4242 is reported by its number.
  for (const Case& c :
       {Case{json{{"datasetId", dataset}, {"projectId", 10}}, "missing risk"},
        Case{json{{"datasetId", dataset}, {"projectId", 10}, {"risk", {{"title", " \t"}}}}, "give the risk a title"},
        Case{json{{"datasetId", dataset}, {"projectId", 10}, {"risk", {{"title", 5}}}}, "give the risk a title"},
        Case{json{{"projectId", 10}, {"risk", {{"title", "x"}}}}, "missing argument 'datasetId'"},
        Case{json{{"datasetId", 4242}, {"projectId", 10}, {"risk", {{"title", "x"}}}}, "dataset 4242 not found"}}) {
    auto r = risk_save(*service, c.args);
    ASSERT_FALSE(r.ok()) << c.args.dump();
    EXPECT_EQ(r.error().message, c.message);
  }
  json saved = save({{"title", "a"}, {"id", 2.5}});  // a fractional id makes a new risk
  EXPECT_EQ(*risk_delete(*service, json{{"id", saved["id"]}}), (json{{"ok", true}}));
  // Deleting an id that does not exist answers the same as a real deletion, so a repeated delete
  // is harmless to the caller.
  EXPECT_EQ(*risk_delete(*service, json{{"id", 999}}), (json{{"ok", true}}));
  EXPECT_EQ(risk_delete(*service, json::object()).error().message, "missing argument 'id'");
  EXPECT_EQ(list(), json::array());
}

TEST_F(RiskTest, UnreadablePayloadShowsOnlyTheRowMembers) {
  {
    // The inner block releases the store guard before list() goes through the service.
    auto store = service->store.lock();
    // Written with SQL because the test needs a payload that is not JSON. The key 'code:p1' is
    // what project 10 is listed under: its short name "P1" in lower case, as the fixture gives it
    // no guid.
    ASSERT_TRUE((*store)
                    ->db
                    .exec("INSERT INTO risks(project_key,payload,created_at,updated_at,created_by) "
                          "VALUES('code:p1','{bad','t1','t2',NULL)")
                    .ok());
  }
  // The row is kept in the listing, built from its columns alone, and the NULL creator becomes a
  // JSON null. The id is 1 as this is the first row of a new store.
  EXPECT_EQ(list(), (json::array({json{{"id", 1}, {"createdAt", "t1"}, {"updatedAt", "t2"}, {"createdBy", nullptr}}})));
}

TEST(RiskCodes, NumbersAndTexts) {
  struct Case {
    json code;
    std::optional<int64_t> number;
  };
  // A repeated prefix, a missing prefix and a plus sign are all accepted, while a space before the
  // digits or a code that is no text gives no number.
  for (const Case& c : {Case{"R-012", 12}, Case{"R-R-7", 7}, Case{"12", 12}, Case{"R-+3", 3}, Case{"R-x", std::nullopt},
                        Case{"R- 1", std::nullopt}, Case{5, std::nullopt}}) {
    EXPECT_EQ(risk_code_number(json{{"code", c.code}}), c.number) << c.code.dump();
  }
  // The numbers are compared as numbers: as text "R-7" would rank above "R-12". Codes without a
  // number are passed over.
  EXPECT_EQ(max_risk_code_number({json{{"code", "R-7"}}, json{{"code", "x"}}, json{{"code", "R-12"}}}),
            std::optional<int64_t>(12));
  EXPECT_EQ(max_risk_code_number({json{{"code", "x"}}}), std::nullopt);
  EXPECT_EQ(risk_code_text(1), "R-001");
  EXPECT_EQ(risk_code_text(999), "R-999");
  EXPECT_EQ(risk_code_text(1000), "R-1000");
  // Three is the least width, not a limit, and the minus sign counts towards it: -4 becomes "-04"
  // after the prefix.
  EXPECT_EQ(risk_code_text(-4), "R--04");
}

}  // namespace
}  // namespace norvo::core
