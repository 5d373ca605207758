// The names and texts the baseline, scenario and risk commands store are bounded as an import bounds a
// file's texts, and the reply says what was changed in its `warnings`; a reply of texts stored as given
// keeps its form.
#include <gtest/gtest.h>

#include <string>

#include "command_support.hpp"
#include "norvo/text/text_bounds.hpp"

namespace norvo::commands {
namespace {

using testing::CommandTest;

const std::string kNul("\0", 1);
const std::string kNel = "\xC2\x85";  // U+0085, a C1 control

// The stored baseline of an id, as the version list shows it.
Json baseline_row(const Json& versions, const Json& id) {
  for (const Json& row : versions["baselines"])
    if (row["baseline"]["id"] == id) return row["baseline"];
  return Json();
}

TEST_F(CommandTest, BaselineNamesAndNotesAreBounded) {
  const int64_t d = import_two_projects();
  const Json project = {{"datasetId", d}, {"projectId", 1}};
  auto with = [&](Json extra) {
    Json a = project;
    a.update(extra);
    return a;
  };
  const std::string long_name(kNameBytes + 10, 'n');
  struct Case {
    std::string what;
    Json args;
    std::string name;  // as stored
    Json notes;
    Json warnings;  // null: the reply has none
  };
  const Case cases[] = {
      {"plain", with({{"name", " Tender "}, {"notes", "a\tb\r\nc"}}), " Tender ", "a\tb\r\nc", nullptr},
      {"NUL", with({{"name", "n" + kNul + "m"}}), "nm", nullptr, Json{"name: 1 control characters removed"}},
      {"C1 and C0",
       with({{"name",
              "Emb\x0bVT\x0c"
              "FF" +
                  kNel + "NEL"},
             {"notes", kNul + "x"}}),
       "EmbVTFFNEL", "x", Json{"name: 3 control characters removed", "notes: 1 control characters removed"}},
      {"long", with({{"name", long_name}}), long_name.substr(0, kNameBytes), nullptr,
       Json{"name: cut from 4106 to 4096 bytes"}},
  };
  for (const Case& c : cases) {
    const Json created = ok("baseline_create", c.args);
    EXPECT_EQ(created.contains("warnings") ? created["warnings"] : Json(), c.warnings) << c.what;
    const Json row = baseline_row(ok("versions", project), created["id"]);
    EXPECT_EQ(row["name"], c.name) << c.what;
    EXPECT_EQ(row["notes"], c.notes) << c.what;
    // The snapshot dataset takes the same name.
    for (const Json& ds : ok("list_datasets")) {
      if (ds["id"] == created["datasetId"]) {
        EXPECT_EQ(ds["name"], c.name) << c.what;
      }
    }
  }
  // A plain reply keeps its form.
  EXPECT_EQ(ok("baseline_create", with({{"name", "Plain"}})).size(), 2u);

  // A name of control characters only is as good as none: the default name, and the warning.
  const Json unnamed = ok("baseline_create", with({{"name", kNul + kNul}}));
  EXPECT_EQ(unnamed["warnings"], Json{"name: 2 control characters removed"});
  EXPECT_TRUE(baseline_row(ok("versions", project), unnamed["id"])["name"].get<std::string>().starts_with("Snapshot "));

  // Renaming and registering are bounded alike.
  const Json renamed = ok("baseline_update", {{"id", unnamed["id"]}, {"name", "r" + kNel + "1"}, {"notes", kNul}});
  EXPECT_EQ(renamed,
            (Json{{"ok", true},
                  {"warnings", {"name: 1 control characters removed", "notes: 1 control characters removed"}}}));
  const Json row = baseline_row(ok("versions", project), unnamed["id"]);
  EXPECT_EQ(row["name"], "r1");
  EXPECT_EQ(row["notes"], "");
  EXPECT_EQ(ok("baseline_update", {{"id", unnamed["id"]}, {"notes", "n"}}), Json({{"ok", true}}));
  const Json registered =
      ok("baseline_register", with({{"sourceDatasetId", d}, {"sourceProjectId", 2}, {"name", "B" + kNul}}));
  EXPECT_EQ(registered["warnings"], Json{"name: 1 control characters removed"});
  EXPECT_EQ(baseline_row(ok("versions", project), registered["id"])["name"], "B");
}

TEST_F(CommandTest, ScenarioNamesKindsAndDescriptionsAreBounded) {
  const int64_t d = import_two_projects();
  const Json project = {{"datasetId", d}, {"projectId", 1}};
  auto with = [&](Json extra) {
    Json a = project;
    a.update(extra);
    return a;
  };
  const std::string long_text(kTextBytes + 1, 'd');
  struct Case {
    std::string what;
    Json args;
    std::string name, kind;
    Json description;
    Json warnings;
  };
  const Case cases[] = {
      {"plain", with({{"name", " Fast "}, {"description", " kept \n"}}), "Fast", "what-if", " kept \n", nullptr},
      // The name is trimmed after the removal bared its blanks.
      {"name", with({{"name", kNul + " Fast" + kNel + "er " + kNul}}), "Faster", "what-if", nullptr,
       Json{"name: 3 control characters removed"}},
      {"kind and description", with({{"name", "K"}, {"kind", "de" + kNul + "lay"}, {"description", long_text}}), "K",
       "delay", long_text.substr(0, kTextBytes),
       Json{"kind: 1 control characters removed", "description: cut from 65537 to 65536 bytes"}},
  };
  for (const Case& c : cases) {
    const Json saved = ok("scenario_save", c.args);
    EXPECT_EQ(saved.contains("warnings") ? saved["warnings"] : Json(), c.warnings) << c.what;
    const Json got = ok("scenario_get", {{"id", saved["id"]}});
    EXPECT_EQ(got["name"], c.name) << c.what;
    EXPECT_EQ(got["kind"], c.kind) << c.what;
    EXPECT_EQ(got["description"], c.description) << c.what;
  }
  // A name of control characters and blanks only is no name.
  EXPECT_EQ(fails("scenario_save", with({{"name", kNul + " " + kNel}})), "give the scenario a name");
  // A copy's name is bounded too.
  const Json first = ok("scenario_save", with({{"name", "First"}}));
  const Json copy = ok("scenario_duplicate", {{"id", first["id"]}, {"name", "Co" + kNul + "py"}});
  EXPECT_EQ(copy["warnings"], Json{"name: 1 control characters removed"});
  EXPECT_EQ(ok("scenario_get", {{"id", copy["id"]}})["name"], "Copy");
  EXPECT_EQ(ok("scenario_duplicate", {{"id", first["id"]}}).size(), 2u);
}

TEST_F(CommandTest, RiskTitlesAndTextsAreBounded) {
  const int64_t d = import_two_projects();
  const Json project = {{"datasetId", d}, {"projectId", 1}};
  auto save = [&](Json risk) {
    Json a = project;
    a["risk"] = std::move(risk);
    return a;
  };
  const std::string long_code(kCodeBytes + 1, 'C');
  const Json saved = ok("risk_save", save({{"title", "Late" + kNul + " steel"},
                                           {"code", long_code},
                                           {"cause", "Mill" + kNel + " strike"},
                                           {"probability", 40},
                                           {"activities", {"A1", "A" + kNul + "2"}},
                                           {"response", {{"owner", "PM" + kNul}}},
                                           {"createdBy", "x" + kNul}}));
  EXPECT_EQ(saved["code"], long_code.substr(0, kCodeBytes));
  EXPECT_EQ(saved["warnings"],
            (Json{"risk.activities[1]: 1 control characters removed", "risk.cause: 1 control characters removed",
                  "risk.code: cut from 1025 to 1024 bytes", "risk.response.owner: 1 control characters removed",
                  "risk.title: 1 control characters removed"}));
  const Json listed = ok("risk_list", project).at(0);
  EXPECT_EQ(listed["title"], "Late steel");
  EXPECT_EQ(listed["cause"], "Mill strike");
  EXPECT_EQ(listed["activities"], (Json{"A1", "A2"}));
  EXPECT_EQ(listed["response"]["owner"], "PM");
  EXPECT_EQ(listed["probability"], 40);

  // A title of control characters only is no title; a code of them only is none, and one is given.
  EXPECT_EQ(fails("risk_save", save({{"title", kNul + kNel}})), "give the risk a title");
  const Json coded = ok("risk_save", save({{"title", "Crane"}, {"code", kNul}}));
  EXPECT_EQ(coded["code"], "R-001");
  EXPECT_EQ(coded["warnings"], Json{"risk.code: 1 control characters removed"});
  EXPECT_EQ(ok("risk_save", save({{"title", "Plain"}})).size(), 2u);

  // Many texts: the first fifty, then a count.
  Json many = {{"title", "Many"}};
  for (int i = 0; i < 60; ++i) many["steps"].push_back("s" + kNul);
  const Json w = ok("risk_save", save(many))["warnings"];
  ASSERT_EQ(w.size(), kListedBoundedTexts + 1);
  EXPECT_EQ(w[0], "risk.steps[0]: 1 control characters removed");
  EXPECT_EQ(w.back(), "10 more texts held control characters or were too long, and were bounded alike");
}

}  // namespace
}  // namespace norvo::commands
