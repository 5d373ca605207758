// One P6 project has one key whatever it was read from: what is filed for it on an XER import is found on
// its P6 XML import, and what was filed under an XER's PROJECT row GUID, before the project's node GUID was
// kept, is found on every later version of the project.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include "command_support.hpp"
#include "norvo/base/sqlite.hpp"
#include "norvo/builder/schedule_builder.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/xer/reader.hpp"

namespace norvo::commands {
namespace {

using ProjectKeyCommandTest = testing::CommandTest;

// One project whose PROJECT row and project node carry different GUIDs, as P6 exports them.
constexpr const char* kKeyedXer =
    "ERMHDR\t8.2\t2024-01-01\tProject\tadmin\tadmin\tdb\tProject Management\tUSD\n"
    "%T\tPROJECT\n%F\tproj_id\tproj_short_name\tguid\n%R\t7\tPLANT\tK4DbcwgvfkKz8ytf+MZzHA\n"
    "%T\tPROJWBS\n%F\twbs_id\tproj_id\tparent_wbs_id\twbs_short_name\twbs_name\tproj_node_flag\tguid\n"
    "%R\t70\t7\t\tPLANT\tPlant\tY\tL56sQzMw10CHnm54Jbc87A\n"
    "%T\tTASK\n%F\ttask_id\tproj_id\twbs_id\ttask_code\ttask_name\tguid\n"
    "%R\t71\t7\t70\tA1\tone\tSrku3cUgVU2awGSJDttRVQ\n%E\n";

Json ids(int64_t dataset, int64_t project) { return {{"datasetId", dataset}, {"projectId", project}}; }

Json with(Json args, const char* key, Json value) {
  args[key] = std::move(value);
  return args;
}

// The titles of a project's risks, the names of its baselines and scenarios, and its saved setup.
struct Filed {
  std::vector<std::string> risks, baselines, scenarios;
  Json setup;
};

class Filing : public ProjectKeyCommandTest {
 protected:
  void file_all(const Json& at, const std::string& tag) {
    ok("risk_save", with(at, "risk", {{"title", "risk " + tag}}));
    ok("baseline_create", with(at, "name", "baseline " + tag));
    ok("scenario_save", with(at, "name", "scenario " + tag));
    ok("mc_config_set", with(at, "config", {{"iterations", 100}, {"seed", 7}}));
  }
  Filed filed(const Json& at) {
    Filed f;
    for (const Json& r : ok("risk_list", at)) f.risks.push_back(r["title"]);
    const Json versions = ok("versions", at);
    for (const Json& b : versions["baselines"]) f.baselines.push_back(b["baseline"]["name"]);
    for (const Json& s : ok("scenario_list", at)) f.scenarios.push_back(s["name"]);
    std::sort(f.scenarios.begin(), f.scenarios.end());
    f.setup = ok("mc_config_get", at);
    return f;
  }
  // Whether the versions of `at` list the other dataset's project as the same project.
  bool same_project(const Json& at, int64_t other_dataset, int64_t other_project) {
    const std::string ref = "ds:" + std::to_string(other_dataset) + ":" + std::to_string(other_project);
    const Json versions = ok("versions", at);
    for (const Json& v : versions["others"])
      if (v["ref"] == ref) return v["sameProject"].get<bool>();
    ADD_FAILURE() << ref << " is not listed";
    return false;
  }
};

TEST_F(Filing, WhatWasFiledUnderTheProjectRowGuidIsKept) {
  // A store written with the old keys: the dataset's payload holds no node GUID, so its project is keyed
  // by its PROJECT row, and the store has no aliases yet.
  auto tables = read_xer_tables(kKeyedXer);
  ASSERT_TRUE(tables) << tables.error().text();
  Schedule old_payload = build_schedule(*tables, "plant.xer");
  for (WbsNode& n : old_payload.wbs) n.guid.reset();
  int64_t old_dataset = 0;
  {
    auto store = service_->store.lock();
    ASSERT_TRUE(store);
    auto inserted = core::store_insert_dataset(**store, "original", "plant.xer", old_payload, std::nullopt);
    ASSERT_TRUE(inserted) << inserted.error().text();
    old_dataset = *inserted;
  }
  const Json old_at = ids(old_dataset, 7);
  file_all(old_at, "old");
  EXPECT_EQ(ok("versions", old_at)["projectKey"], "guid:K4DbcwgvfkKz8ytf+MZzHA");
  service_.reset();
  {
    auto db = base::Db::open((dir_.path() / "data" / "norvo.db").string(), SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec("DROP TABLE project_key_aliases"));
  }
  service_ = core::testing::open_service(dir_.path() / "data");
  ASSERT_TRUE(service_);
  EXPECT_EQ(filed(old_at).risks, std::vector<std::string>{"risk old"});

  // The same project imported now is keyed by its node; everything filed before is found on it, and
  // what is filed on it is found on the old version.
  const Json imported = ok("import_xer_path", {{"path", write_file("plant.xer", kKeyedXer).string()}});
  const Json new_at = ids(imported["datasetId"], 7);
  EXPECT_EQ(ok("versions", new_at)["projectKey"], "guid:L56sQzMw10CHnm54Jbc87A");
  EXPECT_EQ(ok("versions", old_at)["projectKey"], "guid:L56sQzMw10CHnm54Jbc87A");
  const Filed before = filed(new_at);
  EXPECT_EQ(before.risks, std::vector<std::string>{"risk old"});
  EXPECT_EQ(before.baselines, std::vector<std::string>{"baseline old"});
  EXPECT_EQ(before.scenarios, std::vector<std::string>{"scenario old"});
  EXPECT_EQ(before.setup, (Json{{"iterations", 100}, {"seed", 7}}));
  EXPECT_TRUE(same_project(new_at, old_dataset, 7));
  EXPECT_TRUE(same_project(old_at, imported["datasetId"], 7));

  file_all(new_at, "new");
  const Filed both = filed(old_at);
  EXPECT_EQ(both.risks, (std::vector<std::string>{"risk old", "risk new"}));
  EXPECT_EQ(both.baselines, (std::vector<std::string>{"baseline new", "baseline old"}));
  EXPECT_EQ(both.scenarios, (std::vector<std::string>{"scenario new", "scenario old"}));
  EXPECT_EQ(ok("versions", old_at)["baselines"][0]["baseline"]["version"], 2);
  const Filed on_new = filed(new_at);
  EXPECT_EQ(on_new.risks, both.risks);
  EXPECT_EQ(on_new.baselines, both.baselines);
  EXPECT_EQ(on_new.scenarios, both.scenarios);

  // Nothing is left under the row's key.
  auto store = service_->store.lock();
  ASSERT_TRUE(store);
  for (const char* table : {"risks", "baselines", "scenarios"}) {
    auto count = (*store)->db.prepare(std::string("SELECT count(*) FROM ") + table + " WHERE project_key=?1");
    ASSERT_TRUE(count);
    ASSERT_TRUE(count->bind(1, std::string("guid:K4DbcwgvfkKz8ytf+MZzHA")));
    ASSERT_TRUE(count->step());
    EXPECT_EQ(*count->get_int(0), 0) << table;
  }
}

TEST_F(Filing, TheRatesPairIsOneProject) {
  const auto fixtures = std::filesystem::path(NORVO_FIXTURES_DIR);
  if (!std::filesystem::exists(fixtures / "rates.xer") || !std::filesystem::exists(fixtures / "rates.xml"))
    GTEST_SKIP() << "the P6 fixtures are not here: " << fixtures;
  const Json xer = ok("import_xer_path", {{"path", (fixtures / "rates.xer").string()}});
  const Json xml = ok("import_xer_path", {{"path", (fixtures / "rates.xml").string()}});
  const Json xer_at = ids(xer["datasetId"], 368), xml_at = ids(xml["datasetId"], 368);
  EXPECT_EQ(ok("versions", xer_at)["projectKey"], "guid:L56sQzMw10CHnm54Jbc87A");
  EXPECT_EQ(ok("versions", xml_at)["projectKey"], "guid:L56sQzMw10CHnm54Jbc87A");
  // The editor's context names the same key.
  EXPECT_EQ(ok("scenario_context", xml_at)["projectKey"], "guid:L56sQzMw10CHnm54Jbc87A");
  file_all(xer_at, "xer");
  const Filed on_xml = filed(xml_at);
  EXPECT_EQ(on_xml.risks, std::vector<std::string>{"risk xer"});
  EXPECT_EQ(on_xml.baselines, std::vector<std::string>{"baseline xer"});
  EXPECT_EQ(on_xml.scenarios, std::vector<std::string>{"scenario xer"});
  EXPECT_EQ(on_xml.setup, (Json{{"iterations", 100}, {"seed", 7}}));
  EXPECT_TRUE(same_project(xml_at, xer["datasetId"], 368));
  const Json compared =
      ok("compare_versions", {{"a", "ds:" + std::to_string(xer["datasetId"].get<int64_t>()) + ":368"},
                              {"b", "ds:" + std::to_string(xml["datasetId"].get<int64_t>()) + ":368"}});
  EXPECT_EQ(compared["summary"]["matchedByGuid"], 1);
}

}  // namespace
}  // namespace norvo::commands
