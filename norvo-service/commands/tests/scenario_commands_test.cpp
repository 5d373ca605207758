// The scenario commands through the command entry: saving and versions, listing, duplicates, restore,
// runs (from the arguments and from the store) and comparisons.
#include <gtest/gtest.h>

#include "command_support.hpp"

namespace norvo::commands {
namespace {

namespace fs = std::filesystem;

class ScenarioCommandTest : public testing::CommandTest {
 protected:
  // Saves into project 1 under the name "Plan" unless `extra` says otherwise: its keys replace the
  // defaults one by one, and an `id` among them turns the save into a new version of that
  // scenario.
  Json save(int64_t d, const Json& extra) {
    Json args = {{"datasetId", d}, {"projectId", 1}, {"name", "Plan"}};
    for (const auto& [k, v] : extra.items()) args[k] = v;
    return ok("scenario_save", args);
  }
  // Gives -1 when the reply carries no dataset id, so later calls fail on an unknown dataset.
  int64_t import_takt() {
    const fs::path takt = fs::path(NORVO_FIXTURES_DIR) / "takt.xer";
    return ok("import_xer_path", {{"path", takt.string()}}).value("datasetId", int64_t{-1});
  }
  // The project id comes from the imported file, so it is looked up in the dataset list rather
  // than written here. The first project is taken; -1 means the dataset was not listed.
  int64_t takt_project(int64_t d) {
    const Json list = ok("list_datasets");
    for (const Json& ds : list)
      if (ds["id"] == d) return ds["projects"][0]["projectId"].get<int64_t>();
    return -1;
  }
};

const Json kEdit = {{"id", "e1"}, {"op", "duration"}, {"activity", "A1"}, {"mode", "set"}, {"value", 2}};

// One scenario is taken through its whole life here, and the version numbers and list counts
// further down rest on each earlier save.
TEST_F(ScenarioCommandTest, SavesVersionsWithoutGapsAndRestoresAsANewVersion) {
  const int64_t d = import_two_projects();
  EXPECT_EQ(fails("scenario_save", {{"datasetId", d}, {"projectId", 1}, {"name", "  "}}), "give the scenario a name");
  EXPECT_EQ(fails("scenario_save", {{"datasetId", d}, {"projectId", 1}, {"name", "x"}, {"edits", 5}}),
            "invalid edit: invalid type: integer `5`, expected a sequence");
  // A kind that is not text does not fail the save; the scenario reads back as "what-if" below.
  const Json first = save(d, {{"name", "  Plan A  "}, {"edits", Json::array({kEdit})}, {"kind", 5}});
  EXPECT_EQ(first["version"], 1);
  const int64_t id = first["id"];
  // Versions count up per scenario, not across the table, so saving under the same id gives 2 and
  // then 3.
  EXPECT_EQ(save(d, {{"id", id}, {"name", "Plan B"}, {"description", "second"}})["version"], 2);
  EXPECT_EQ(save(d, {{"id", id}, {"name", "Plan C"}})["version"], 3);
  EXPECT_EQ(fails("scenario_save", {{"datasetId", d}, {"projectId", 1}, {"name", "x"}, {"id", 99}}),
            "scenario 99 not found");
  // A text id is no id: a new scenario.
  EXPECT_EQ(save(d, {{"id", std::to_string(id)}})["version"], 1);
  // A scenario stays with its project.
  EXPECT_EQ(fails("scenario_save", {{"datasetId", d}, {"projectId", 2}, {"name", "x"}, {"id", id}}),
            "scenario " + std::to_string(id) + " belongs to another project (code:a)");

  const Json got = ok("scenario_get", {{"id", id}});
  EXPECT_EQ(got["name"], "Plan C");
  EXPECT_EQ(got["kind"], "what-if");
  // The second save set a description and the third sent none: a save replaces the description
  // rather than keeping the old one.
  EXPECT_TRUE(got["description"].is_null());
  ASSERT_EQ(got["versions"].size(), 3u);
  // Versions are listed newest first, and `edits` in a version row is a count, while the payload
  // holds the latest version's content.
  EXPECT_EQ(got["versions"][0]["version"], 3);
  EXPECT_EQ(got["versions"][2]["version"], 1);
  EXPECT_EQ(got["versions"][2]["edits"], 1);
  EXPECT_EQ(got["versions"][0]["edits"], 0);
  EXPECT_EQ(got["payload"]["events"], Json::array());

  // Restoring adds a version with the old content instead of rewinding: version 1 comes back as
  // version 4, and 2 and 3 stay in the history. The name is not restored, so "Plan C" remains.
  const Json restored = ok("scenario_restore", {{"id", id}, {"version", 1}});
  EXPECT_EQ(restored["version"], 4);
  const Json after = ok("scenario_get", {{"id", id}});
  EXPECT_EQ(after["payload"]["edits"][0]["activity"], "A1");
  EXPECT_EQ(after["name"], "Plan C");
  EXPECT_EQ(after["versions"].size(), 4u);
  EXPECT_EQ(fails("scenario_restore", {{"id", id}, {"version", 9}}),
            "version 9 of scenario " + std::to_string(id) + " not found");

  const Json copy = ok("scenario_duplicate", {{"id", id}});
  EXPECT_EQ(copy["version"], 1);
  EXPECT_EQ(ok("scenario_get", {{"id", copy["id"]}})["name"], "Plan C (copy)");
  // An empty name that is given is taken as it is; only an absent one yields the "(copy)" name.
  EXPECT_EQ(ok("scenario_get", {{"id", ok("scenario_duplicate", {{"id", id}, {"name", ""}})["id"]}})["name"], "");

  const Json list = ok("scenario_list", {{"datasetId", d}, {"projectId", 1}});
  // Four scenarios: the original, the one saved with a text id, and the two duplicates. Refused
  // saves added none.
  ASSERT_EQ(list.size(), 4u);
  for (const Json& row : list) {
    // List rows leave the payload null; scenario_get is what returns the content.
    EXPECT_TRUE(row["payload"].is_null());
    EXPECT_TRUE(row["sameBase"].get<bool>());
    EXPECT_EQ(row["baseName"], "two");
  }
  EXPECT_EQ(ok("scenario_delete", {{"id", id}})["ok"], true);
  // A second delete of the same id still answers ok, though reading it now fails.
  EXPECT_EQ(ok("scenario_delete", {{"id", id}})["ok"], true);
  EXPECT_EQ(fails("scenario_get", {{"id", id}}), "scenario " + std::to_string(id) + " not found");
  EXPECT_EQ(ok("scenario_list", {{"datasetId", d}, {"projectId", 1}}).size(), 3u);
}

// The same edit is run from the arguments and then from the saved scenario, so the two results can
// be held against each other.
TEST_F(ScenarioCommandTest, RunsRecordAndCompareOnTakt) {
  const fs::path takt = fs::path(NORVO_FIXTURES_DIR) / "takt.xer";
  if (!fs::exists(takt)) GTEST_SKIP() << "the P6 fixtures are not here: " << takt;
  const int64_t d = import_takt();
  const int64_t p = takt_project(d);
  const Json edit = {{"id", "e1"}, {"op", "duration"}, {"activity", "A1010"}, {"mode", "delta"}, {"value", 5}};
  const Json run = ok("scenario_run", {{"datasetId", d}, {"projectId", p}, {"edits", Json::array({edit})}});
  EXPECT_GT(run["finishDeltaDays"].get<double>(), 0.0);
  // Without `record` nothing is stored, hence no run id.
  EXPECT_FALSE(run.contains("runId"));
  EXPECT_EQ(run["comparison"]["b"]["label"], "Scenario");
  EXPECT_EQ(fails("scenario_run", {{"datasetId", d}, {"projectId", p}, {"events", Json::array({5})}}),
            "invalid delay event: invalid type: integer `5`, expected struct DelayEvent");

  const int64_t id =
      ok("scenario_save", {{"datasetId", d}, {"projectId", p}, {"name", "Late"}, {"edits", Json::array({edit})}})["id"];
  // From the store: its own data, its summary kept, the recorded run linked.
  const Json saved_run = ok("scenario_run", {{"scenarioId", id}, {"record", true}});
  EXPECT_EQ(saved_run["finishDeltaDays"], run["finishDeltaDays"]);
  ASSERT_TRUE(saved_run.contains("runId"));
  const Json got = ok("scenario_get", {{"id", id}});
  // Running from the store also writes a summary back to the scenario, which is read here through
  // scenario_get.
  EXPECT_EQ(got["lastSummary"]["deltaDays"], run["finishDeltaDays"]);
  EXPECT_EQ(got["lastSummary"]["applied"], 1);
  const Json runs = ok("list_runs");
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs[0]["runType"], "scenario");
  EXPECT_EQ(runs[0]["scenarioId"], id);
  // With edits in the arguments the scenario id ties nothing: no summary, no link.
  const Json args_run =
      ok("scenario_run",
         {{"scenarioId", id}, {"datasetId", d}, {"projectId", p}, {"edits", Json::array()}, {"record", true}});
  // The saved scenario moves the finish, so a zero here shows that the empty edits in the
  // arguments were used and not the stored ones.
  EXPECT_EQ(args_run["finishDeltaDays"], 0.0);
  EXPECT_TRUE(ok("list_runs")[0]["scenarioId"].is_null());

  const int64_t other = ok("scenario_save", {{"datasetId", d}, {"projectId", p}, {"name", "None"}})["id"];
  // Ids that are not whole numbers are dropped without an error, so "x" and 2.5 vanish and the two
  // real scenarios stay in the order given.
  const Json cmp = ok("scenario_compare", {{"datasetId", d}, {"projectId", p}, {"ids", {id, "x", 2.5, other}}});
  ASSERT_EQ(cmp["scenarios"].size(), 2u);
  EXPECT_EQ(cmp["scenarios"][0]["deltaDays"], run["finishDeltaDays"]);
  EXPECT_EQ(cmp["scenarios"][0]["edits"], 1);
  EXPECT_EQ(cmp["scenarios"][1]["deltaDays"], 0.0);
  EXPECT_EQ(ok("scenario_compare", {{"datasetId", d}, {"projectId", p}})["scenarios"], Json::array());
  // A whole number that matches no scenario fails the entire comparison instead of being skipped.
  EXPECT_EQ(fails("scenario_compare", {{"datasetId", d}, {"projectId", p}, {"ids", {12345}}}),
            "scenario 12345 not found");

  // The saved scenario as a version to compare with.
  const Json versus = ok("compare_versions", {{"a", "eng:" + std::to_string(d) + ":" + std::to_string(p)},
                                              {"b", "sc:" + std::to_string(id)}});
  // The label carries the version as well as the name; this scenario was saved once, so it is v1.
  EXPECT_EQ(versus["b"]["label"], "Scenario \u00B7 Late (v1)");
  EXPECT_GT(versus["summary"]["finishLater"].get<int>(), 0);

  const Json ctx = ok("scenario_context", {{"datasetId", d}, {"projectId", p}});
  EXPECT_EQ(ctx["activities"].size(), 25u);
  EXPECT_EQ(ctx["relationships"].size(), 40u);
  EXPECT_FALSE(ctx["calendars"].empty());
}

// Each edit names the event it belongs to, and the analysis measures the events through their
// edits. The same input is given first as arguments and then as a saved scenario.
TEST_F(ScenarioCommandTest, DelayAnalysisFromArgumentsAndFromTheStore) {
  const fs::path takt = fs::path(NORVO_FIXTURES_DIR) / "takt.xer";
  if (!fs::exists(takt)) GTEST_SKIP() << "the P6 fixtures are not here: " << takt;
  const int64_t d = import_takt();
  const int64_t p = takt_project(d);
  // The third edit points to an event that is not in the list below.
  const Json edits = Json::array(
      {{{"id", "a"}, {"event", "E1"}, {"op", "duration"}, {"activity", "A1010"}, {"mode", "delta"}, {"value", 3}},
       {{"id", "b"}, {"event", "E2"}, {"op", "duration"}, {"activity", "A1050"}, {"mode", "delta"}, {"value", 2}},
       {{"id", "c"}, {"event", "gone"}, {"op", "duration"}, {"activity", "A1020"}, {"mode", "delta"}, {"value", 2}}});
  // E2 has no party, which the analysis reports as "Unassigned".
  const Json events =
      Json::array({{{"id", "E1"}, {"name", "Design"}, {"party", "Owner"}}, {{"id", "E2"}, {"name", "Steel"}}});
  const Json r = ok("delay_analysis",
                    {{"datasetId", d}, {"projectId", p}, {"edits", edits}, {"events", events}, {"record", true}});
  EXPECT_EQ(r["runs"], 6);
  EXPECT_EQ(r["events"][1]["party"], "Unassigned");
  // The edit adds 2 days to A1050, which its 8 days of float absorb, so E2 alone does not move the
  // finish.
  EXPECT_EQ(r["events"][1]["isolatedDays"], 0.0);   // A1050 has 8 days of float
  EXPECT_EQ(r["combined"]["outcomes"].size(), 2u);  // the orphaned edit is in no run
  ASSERT_TRUE(r.contains("runId"));
  EXPECT_EQ(ok("list_runs")[0]["runType"], "delay-impact");

  const int64_t id = ok("scenario_save", {{"datasetId", d},
                                          {"projectId", p},
                                          {"name", "Claims"},
                                          {"kind", "delay"},
                                          {"edits", edits},
                                          {"events", events}})["id"];
  const Json from_store = ok("delay_analysis", {{"scenarioId", id}});
  EXPECT_EQ(from_store["combinedDays"], r["combinedDays"]);
  // The analysis from the store leaves its summary on the scenario even though this call did not
  // ask for a recorded run.
  const Json summary = ok("scenario_get", {{"id", id}})["lastSummary"];
  EXPECT_EQ(summary["events"], 2);
  EXPECT_EQ(summary["combinedDays"], r["combinedDays"]);
  EXPECT_EQ(summary["byParty"], r["byParty"]);
}

}  // namespace
}  // namespace norvo::commands
