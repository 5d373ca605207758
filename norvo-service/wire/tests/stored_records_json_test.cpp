/*
 * Checks the JSON for stored datasets, runs and saved scenarios, and the edit count taken from a
 * scenario's saved content. Records are filled in by hand and converted directly, with no database
 * involved. Exact text comparisons fix key order, number form and the nulls written for unset
 * fields. The scenario tests share one fixture, so the full view and the list row can be compared
 * on the same data.
 */
#include "norvo/wire/stored_records_json.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "reply_check.hpp"

namespace norvo::wire {
namespace {

using testing::keys_in_byte_order;
using testing::text_of;

TEST(StoredRecordsJson, DatasetOfAnImportedFile) {
  DatasetRecord d;
  d.id = 3;
  d.kind = "original";
  d.name = "Plant";
  d.source_kind = "xer";
  d.file_name = "plant.xer";
  d.sha256 = "ab";
  d.imported_at = "2024-03-01 08:00:00";
  d.payload_bytes = 1234;
  // The missing project name is written as null, and the date text keeps its space separator
  // because it is passed through as stored.
  d.projects.push_back({12, "P-1", std::nullopt, 40, "2024-02-01 08:00:00"});
  const Json j = dataset_record_to_json(std::vector<DatasetRecord>{d});
  EXPECT_EQ(text_of(j),
            R"([{"fileName":"plant.xer","id":3,"importedAt":"2024-03-01 08:00:00","kind":"original","name":"Plant",)"
            R"("p6Version":null,"parentDatasetId":null,"payloadBytes":1234,"projects":[{"activityCount":40,)"
            R"("dataDate":"2024-02-01 08:00:00","name":null,"projectId":12,"shortName":"P-1"}],"sha256":"ab",)"
            R"("sourceKey":null,"sourceKind":"xer"}])");
  // Reuses the record without projects, which must give an empty array. The single-record overload
  // returns an object here, where the vector overload above returns an array.
  d.projects.clear();
  d.source_key = "p6sqlite|c:\\p6.db|5";
  const Json live = dataset_record_to_json(d);
  EXPECT_EQ(live["projects"], Json::array());
  EXPECT_EQ(live["sourceKey"], "p6sqlite|c:\\p6.db|5");
}

TEST(StoredRecordsJson, RunRecords) {
  RunRecord r;
  r.id = 9;
  r.run_type = "cpm-reconciliation";
  r.dataset_id = 1;
  r.project_id = 2;
  r.created_at = "2024-03-01 08:00:00";
  r.engine_version = "norvo-cpm 0.1.0";
  r.elapsed_ms = 12;
  // Unparseable stored text must not spoil the whole record: the summary becomes null and the
  // other fields are still written.
  r.summary = parse_stored_json(std::string_view("{not json"));
  const std::string text = text_of(run_record_to_json(r));
  EXPECT_EQ(text,
            R"({"createdAt":"2024-03-01 08:00:00","datasetId":1,"elapsedMs":12.0,"engineVersion":"norvo-cpm 0.1.0",)"
            R"("id":9,"iterations":null,"projectId":2,"runType":"cpm-reconciliation","scenarioId":null,"seed":null,)"
            R"("summary":null,"user":null})");
  r.elapsed_ms = std::nan("");
  // This is the largest unsigned 64-bit value. It exceeds the signed range and a double cannot
  // hold it exactly, so the text comparison below would expose any conversion through either type.
  r.seed = 18446744073709551615ull;
  r.iterations = 500;
  // The keys are given out of order on purpose; the output puts n before verdict.
  r.summary = Json::parse(R"({"verdict":"pass","n":5})");
  const Json mc = run_record_to_json(std::vector<RunRecord>{r}).at(0);
  EXPECT_TRUE(mc["elapsedMs"].is_null());
  EXPECT_EQ(text_of(mc["seed"]), "18446744073709551615");
  EXPECT_EQ(text_of(mc["summary"]), R"({"n":5,"verdict":"pass"})");
}

// Leaves description, creator and version unset, so the expected texts also show their defaults:
// null, null and 1.
SavedScenario scenario() {
  SavedScenario s;
  s.id = 4;
  s.project_key = "code:p-1";
  s.dataset_id = 1;
  s.project_id = 2;
  s.kind = "what-if";
  s.name = "Crash";
  s.created_at = "2024-03-01 08:00:00";
  s.updated_at = "2024-03-02 08:00:00";
  s.payload = Json::parse(R"({"edits":[{"op":"duration"}],"events":[]})");
  s.last_summary = Json::parse(R"({"deltaDays":-2.0})");
  return s;
}

TEST(StoredRecordsJson, ScenarioGetAndList) {
  const SavedScenario s = scenario();
  // Each entry gives version, save time, user, name and edit count. The entries keep the order
  // passed in, here version 2 before 1, and the empty user becomes null.
  const Json got = scenario_get_to_json(s, {{2, "2024-03-02 08:00:00", "ann", "Crash", 1}, {1, "t", {}, "Old", 0}});
  EXPECT_TRUE(keys_in_byte_order(text_of(got)));
  EXPECT_EQ(got.size(), 14u);
  EXPECT_EQ(
      text_of(got),
      R"({"createdAt":"2024-03-01 08:00:00","createdBy":null,"datasetId":1,"description":null,)"
      R"("id":4,"kind":"what-if","lastSummary":{"deltaDays":-2.0},"name":"Crash","payload":{"edits":[{"op":"duration"}],)"
      R"("events":[]},"projectId":2,"projectKey":"code:p-1","updatedAt":"2024-03-02 08:00:00",)"
      R"("version":1,"versions":[{"edits":1,"name":"Crash","savedAt":"2024-03-02 08:00:00",)"
      R"("savedBy":"ann","version":2},{"edits":0,"name":"Old","savedAt":"t","savedBy":null,)"
      R"("version":1}]})");
  EXPECT_EQ(text_of(got["versions"]),
            R"([{"edits":1,"name":"Crash","savedAt":"2024-03-02 08:00:00","savedBy":"ann","version":2},)"
            R"({"edits":0,"name":"Old","savedAt":"t","savedBy":null,"version":1}])");
  EXPECT_EQ(got["payload"], s.payload);
  EXPECT_EQ(text_of(got["lastSummary"]), R"({"deltaDays":-2.0})");

  // A list row has 15 keys against 14 for the full view: versions is dropped, while baseName and
  // sameBase are added. The payload key stays but is null even though the fixture has content, so
  // listing scenarios does not carry their edits.
  const Json row = scenario_list_row_to_json(s, std::nullopt, true);
  EXPECT_EQ(row.size(), 15u);
  EXPECT_EQ(
      text_of(scenario_list_row_to_json(s, "Base", false)),
      R"({"baseName":"Base","createdAt":"2024-03-01 08:00:00","createdBy":null,"datasetId":1,)"
      R"("description":null,"id":4,"kind":"what-if","lastSummary":{"deltaDays":-2.0},"name":"Crash",)"
      R"("payload":null,"projectId":2,"projectKey":"code:p-1","sameBase":false,"updatedAt":"2024-03-02 08:00:00",)"
      R"("version":1})");
  EXPECT_TRUE(row["payload"].is_null());
  EXPECT_TRUE(row["baseName"].is_null());
  EXPECT_EQ(row["sameBase"], true);
  EXPECT_TRUE(row["description"].is_null());
  EXPECT_TRUE(row["createdBy"].is_null());
}

// Only an array under edits in a top-level object is counted. An object with one member, a bare
// two-element array and invalid text all give 0, so a plain size check on whatever was parsed
// would fail here.
TEST(StoredRecordsJson, EditCountOfSavedContent) {
  EXPECT_EQ(scenario_payload_edit_count(std::string_view(R"({"edits":[1,2,3],"events":[]})")), 3u);
  EXPECT_EQ(scenario_payload_edit_count(std::string_view(R"({"events":[]})")), 0u);
  EXPECT_EQ(scenario_payload_edit_count(std::string_view(R"({"edits":{"a":1}})")), 0u);
  EXPECT_EQ(scenario_payload_edit_count(std::string_view(R"([1,2])")), 0u);
  EXPECT_EQ(scenario_payload_edit_count(std::string_view("not json")), 0u);
}

}  // namespace
}  // namespace norvo::wire
