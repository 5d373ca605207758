// Sections fed with sources of the test's choosing: health, risks and resource loading.
#include <gtest/gtest.h>

#include "norvo/bi/section_health.hpp"
#include "norvo/bi/section_overview.hpp"
#include "norvo/bi/section_runs.hpp"
#include "norvo/bi/sections.hpp"
#include "norvo/test_support/small_schedule.hpp"

namespace norvo::bi {
namespace {

using nlohmann::json;
// Feeds hand-built JSON, schedules and records to the functions that build the rows of the BI
// sections, and compares the returned rows without opening a database. Cells are addressed by
// position, so a change in column order shows up as failures here. The baseline and run tests
// first build lookups from the current schedule, and these resolve Activity IDs to activity ids.
// Badly typed or absent source values are mixed in with good ones to pin down which give a null
// cell, which a default and which no row at all.
const BiValue null_cell = BiNull{};

TEST(BiHealthSection, ChecksAndFlagsByTheirRules) {
  const json health = {{"checks",
                        {{{"id", "DCMA-01"},
                          {"name", "Logic"},
                          {"dcma", 1},
                          {"value", 2.5},
                          {"passed", false},
                          {"flagged", 2},
                          {"activityIds", {12, 12.0, "13", 14, -3}},
                          {"details", {{"12", "no successor"}, {"14", ""}, {"-3", "negative"}}}},
                         {{"id", ""}, {"dcma", 4.0}, {"passed", nullptr}, {"activityIds", {12}}},
                         {{"passed", true}},
                         "not an object"}}};
  // Four entries give four check rows, even the one that is plain text. The verdict has three
  // outcomes: true is Pass, false is Fail, and null or absent is N/A.
  const auto rows = health_section_rows(&health);
  ASSERT_EQ(rows.checks.size(), 4u);
  EXPECT_EQ(rows.checks[0][0], BiValue(std::string("DCMA-01")));
  EXPECT_EQ(rows.checks[0][3], BiValue(int64_t{1}));
  EXPECT_EQ(rows.checks[0][7], BiValue(std::string("Fail")));
  EXPECT_EQ(rows.checks[1][0], null_cell);
  EXPECT_EQ(rows.checks[1][3], null_cell);  // 4.0 is not an integer
  EXPECT_EQ(rows.checks[1][7], BiValue(std::string("N/A")));
  EXPECT_EQ(rows.checks[2][7], BiValue(std::string("Pass")));
  EXPECT_EQ(rows.checks[3][7], BiValue(std::string("N/A")));
  // Only JSON integers count as activity ids. Of the first check's five entries 12, 14 and -3
  // remain, while 12.0 and the text "13" are passed over; the second check adds one more, which
  // makes four.
  ASSERT_EQ(rows.flags.size(), 4u);
  EXPECT_EQ(rows.flags[0], (BiRow{std::string("DCMA-01"), int64_t{12}, std::string("no successor")}));
  // Details are found under the id written as text, so -3 is looked up as "-3". An empty detail,
  // as for 14, becomes null.
  EXPECT_EQ(rows.flags[1], (BiRow{std::string("DCMA-01"), int64_t{14}, null_cell}));
  EXPECT_EQ(rows.flags[2], (BiRow{std::string("DCMA-01"), int64_t{-3}, std::string("negative")}));
  // A flag is kept even when its check has no id, with null in the check column.
  EXPECT_EQ(rows.flags[3], (BiRow{null_cell, int64_t{12}, null_cell}));
  EXPECT_TRUE(health_section_rows(nullptr).checks.empty());
}

TEST(BiRiskSection, RowsFromStoredRisks) {
  const std::vector<json> risks = {
      {{"id", 3}, {"code", 7}, {"probability", 50}, {"schedule", {{"ml", 10}}}, {"activities", {"A100", 5, "A200"}}},
      {{"id", 4},
       {"kind", "opportunity"},
       {"probability", 20},
       {"schedule", {{"min", 1}, {"ml", 2}, {"max", 3}}},
       {"cost", {{"min", 1000}}},
       {"response", {{"strategy", "Mitigate"}}}},
      {{"id", 5}, {"kind", "Opportunity"}, {"probability", "20"}, {"activities", json::array()}},
  };
  const auto rows = risk_rows_from_json(risks);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0], BiValue(int64_t{3}));
  // The code was stored as a number and comes out as text.
  EXPECT_EQ(rows[0][1], BiValue(std::string("7")));
  EXPECT_EQ(rows[0][7], BiValue(50.0));
  EXPECT_EQ(rows[0][8], null_cell);
  EXPECT_EQ(rows[0][9], BiValue(10.0));
  // The expected delay is the probability times the mean of min, most likely and max, with absent
  // values taken as 0: 50% of (0 + 10 + 0) / 3 is 1.67. The absent minimum itself is still shown
  // as null in column 8.
  EXPECT_EQ(rows[0][11], BiValue(1.67));
  // The number 5 in the activity list is left out; only texts are joined.
  EXPECT_EQ(rows[0][16], BiValue(std::string("A100, A200")));
  // An opportunity counts as a gain, so the sign is turned: 20% of (1 + 2 + 3) / 3 is 0.4, shown
  // as -0.4.
  EXPECT_EQ(rows[1][11], BiValue(-0.4));
  EXPECT_EQ(rows[1][12], BiValue(1000.0));
  EXPECT_EQ(rows[1][13], null_cell);
  EXPECT_EQ(rows[1][15], BiValue(std::string("Mitigate")));
  // A probability given as the text "20" is read as 0, not parsed, and so the expected delay is 0
  // as well.
  EXPECT_EQ(rows[2][7], BiValue(0.0));
  EXPECT_EQ(rows[2][11], BiValue(0.0));
  EXPECT_EQ(rows[2][16], null_cell);
}

TEST(BiResourceLoadingSection, RowsPerResourceAndPeriod) {
  json result = {{"periods", {"2025-01-06", "2025-01-13T00:00:00"}},
                 {"resources",
                  {{{"id", 7}, {"demand", {8, 0}}, {"capacity", json::array()}},
                   {{"id", 8}, {"demand", {2.125, -2.125}}, {"capacity", {40, 40}}},
                   {{"id", 7.0}, {"demand", {1}}}}}};
  const auto rows = resource_loading_rows(result);
  const LocalDateTime w1{2025, 1, 6}, w2{2025, 1, 13};
  // Three resources over two periods could give six rows. The zero demand of resource 7 in the
  // second week gives none, and neither does the second week of the last resource, whose demand
  // list has one value.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (BiRow{int64_t{7}, w1, 8.0, null_cell}));
  // 2.125 is a tie and goes away from zero to 2.13; the negative demand in the next row goes to
  // -2.13 likewise.
  EXPECT_EQ(rows[1], (BiRow{int64_t{8}, w1, 2.13, 40.0}));
  EXPECT_EQ(rows[2], (BiRow{int64_t{8}, w2, -2.13, 40.0}));
  // The id 7.0 is not a JSON integer, so the row stays but its id is null. It is not merged with
  // resource 7.
  EXPECT_EQ(rows[3], (BiRow{null_cell, w1, 1.0, null_cell}));
  result.erase("periods");
  EXPECT_TRUE(resource_loading_rows(result).empty());
}

}  // namespace
}  // namespace norvo::bi

namespace norvo::bi {
namespace {

// A task of project 1 on `calendar`, none unless given.
Activity activity(int64_t id, const char* code, double hours, std::optional<int64_t> calendar = std::nullopt) {
  Activity a = test_support::activity(id, code, hours);
  a.calendar_id = calendar;
  return a;
}

TEST(BiBaselineSection, MatchesByActivityIdAndMeasuresVariances) {
  Schedule current;
  current.calendars.push_back({});
  current.calendars[0].id = 5;
  current.calendars[0].hours_per_day = 10.0;
  // Activities 12 and 13 share the code A2 to show which one a shared Activity ID resolves to.
  // Activity 12 also points at calendar 99, which the schedule does not hold.
  current.activities = {activity(11, "A1", 35, 5), activity(12, "A2", 35, 99), activity(13, "A2", 8),
                        activity(14, "NEW", 8)};
  current.activities[0].early_start = LocalDateTime{2024, 3, 7, 11, 0};  // 2 d 3 h after the baseline
  current.activities[0].actual_finish = LocalDateTime{2024, 3, 9, 6, 30};
  current.activities[2].early_start = LocalDateTime{2024, 3, 4, 6, 30};  // 90 minutes earlier
  auto base = std::make_shared<Schedule>();
  // The baseline's ids differ from the current ones on purpose: only the codes can match. GONE has
  // no current partner and NEW has no baseline one, so neither gives an activity row.
  base->activities = {activity(91, "A1", 30, 5), activity(92, "A2", 8), activity(93, "GONE", 8)};
  base->activities[0].actual_start = LocalDateTime{2024, 3, 5, 8, 0};
  base->activities[0].planned_start = LocalDateTime{2024, 1, 1};
  base->activities[0].planned_finish = LocalDateTime{2024, 3, 9, 8, 0};
  base->activities[1].early_start = LocalDateTime{2024, 3, 4, 8, 0};
  core::BaselineRecord record;
  record.id = 3;
  record.name = "BL1";
  record.project_id = 1;
  record.version = 2;
  record.approved = true;
  record.origin = "dataset";
  record.created_at = "2024-05-01 13:45:00";
  core::BaselineRecord missing = record;
  missing.id = 4;
  missing.name = "Gone";
  const PublishLookups lookups = build_publish_lookups(current, 1);
  // A record without a schedule still gets its row in the baselines table; it gives a warning and
  // no activity rows.
  const auto rows = baseline_section_rows(current, 1, lookups, {{record, base}, {missing, nullptr}});

  ASSERT_EQ(rows.baselines.size(), 2u);
  EXPECT_EQ(rows.baselines[0], (BiRow{int64_t{3}, std::string("BL1"), int64_t{2}, true, std::string("dataset"),
                                      std::string("2024-05-01 13:45:00"), null_cell}));
  EXPECT_EQ(rows.warnings, std::vector<std::string>{"baseline Gone could not be loaded"});
  ASSERT_EQ(rows.activities.size(), 2u);
  // A1: actual start wins over planned; 30 h on the 10-hour calendar is 3 days, the current 3.5.
  EXPECT_EQ(rows.activities[0], (BiRow{int64_t{3}, int64_t{11}, LocalDateTime{2024, 3, 5, 8, 0},
                                       LocalDateTime{2024, 3, 9, 8, 0}, 3.0, 2.13, -0.06, 0.5}));
  // A2 is shared: the later current activity wins; 8 hours a day for both.
  EXPECT_EQ(rows.activities[1],
            (BiRow{int64_t{3}, int64_t{13}, LocalDateTime{2024, 3, 4, 8, 0}, null_cell, 1.0, -0.06, null_cell, 0.0}));
}

TEST(BiRunSection, RunsAndMonteCarloTables) {
  Schedule current;
  // Both activities share the code A1, so the criticality row further down shows which of them is
  // used.
  current.activities = {activity(11, "A1", 8), activity(12, "A1", 8)};
  const PublishLookups lookups = build_publish_lookups(current, 1);
  wire::RunRecord mc;
  mc.id = 17;
  mc.run_type = "monte-carlo";
  mc.created_at = "2024-05-01 13:45:00";
  mc.elapsed_ms = 12.5;
  mc.seed = 42;
  // The summary mixes plain values with a null and an array, to show which entries reach the
  // summary text of the run.
  mc.summary = {{"label", "P80"},   {"name", "Base"}, {"iterations", 5000},
                {"notes", nullptr}, {"seed", 42},     {"tags", {1}}};
  json fp = json::array();
  // The list has 101 entries, for percentiles 0 to 100, so the index is the percentile. Only entry
  // 80 has another date, which makes a shift by one visible.
  for (int i = 0; i <= 100; ++i) fp.push_back(i == 80 ? "2024-06-04 12:00" : "2024-06-01 00:00:59");
  json scatter = json::array();
  // More points than the scatter table takes, so that the cut at 3000 shows.
  for (int i = 0; i < 5000; ++i) scatter.push_back({"2024-06-02", 100.0});
  const json result = {{"dataDate", "2024-06-01"},
                       {"iterations", 5000.0},
                       {"deterministicConfidencePct", 80},
                       {"finish", {{"percentiles", fp}, {"stdevDays", 1.5}}},
                       {"cost", {{"percentiles", {1, 2}}, {"histogram", {"x"}}, {"scatter", scatter}}},
                       {"histogram", {{{"from", "2024-06-01"}, {"count", 3}}}},
                       {"activities", {{{"code", "A1"}, {"criticalityPct", 50}}, {{"code", "ZZ"}}, {{"code", 1}}}},
                       {"milestones", {"not an object"}},
                       {"risks", {{{"code", "R-001"}, {"expectedDays", 1.25}}}}};
  wire::RunRecord other;
  other.id = 18;
  other.run_type = "cpm-reconciliation";
  other.created_at = "soon";
  RunSectionRows rows;
  // Both runs are appended to the same set of tables. The second has no result and so adds a row
  // to the runs table only.
  append_run_rows(rows, mc, &result, lookups);
  append_run_rows(rows, other, nullptr, lookups);

  ASSERT_EQ(rows[0].size(), 2u);
  // The label is preferred to the name as the run's title and is then left out of the summary
  // text. The null notes and the tags array are left out too. The rest stand in key order, because
  // a json object keeps its keys sorted.
  EXPECT_EQ(rows[0][0], (BiRow{int64_t{17}, std::string("monte-carlo"), std::string("P80"),
                               LocalDateTime{2024, 5, 1, 13, 45}, null_cell, null_cell, int64_t{42}, 12.5,
                               std::string("iterations: 5000 \xC2\xB7 name: Base \xC2\xB7 seed: 42")}));
  EXPECT_EQ(rows[0][1][3], null_cell);
  ASSERT_EQ(rows[1].size(), 1u);
  EXPECT_EQ(rows[1][0][1], BiValue(std::string("P80")));
  EXPECT_EQ(rows[1][0][3], null_cell);  // 5000.0 is not an integer
  EXPECT_EQ(rows[1][0][6], BiValue(80.0));
  EXPECT_EQ(rows[1][0][12], BiValue(LocalDateTime{2024, 6, 4, 12, 0}));  // P80 is the 81st element
  ASSERT_EQ(rows[2].size(), 101u);
  EXPECT_EQ(rows[2][0], (BiRow{int64_t{17}, int64_t{0}, LocalDateTime{2024, 6, 1, 0, 0, 59}, 0.0, 1.0}));
  // P80 falls on 4 June at 12:00, which is 3.5 days after the data date of 1 June.
  EXPECT_EQ(rows[2][80][3], BiValue(3.5));
  EXPECT_EQ(rows[2][2][4], null_cell);  // past the end of the cost percentiles
  ASSERT_EQ(rows[3].size(), 1u);
  EXPECT_EQ(rows[3][0][4], BiValue(int64_t{3}));
  // Three activities were given but one row remains: ZZ is not in the lookups and the code 1 is
  // not text.
  ASSERT_EQ(rows[4].size(), 1u);
  EXPECT_EQ(rows[4][0][1], BiValue(int64_t{12}));  // the later activity of a shared Activity ID
  // Unlike an unknown activity, a milestone that is not an object still gives a row, with the run
  // id and nulls.
  ASSERT_EQ(rows[5].size(), 1u);
  EXPECT_EQ(rows[5][0], (BiRow{int64_t{17}, null_cell, null_cell, null_cell, null_cell, null_cell, null_cell, null_cell,
                               null_cell}));
  EXPECT_EQ(rows[6][0][6], BiValue(1.25));
  ASSERT_EQ(rows[7].size(), 1u);
  // The cost histogram numbers its rows from 0, and an entry that is not an object keeps its
  // place.
  EXPECT_EQ(rows[7][0][1], BiValue(int64_t{0}));
  ASSERT_EQ(rows[8].size(), 3000u);
  EXPECT_EQ(rows[8][2999][1], BiValue(int64_t{2999}));
  EXPECT_EQ(rows[8][0][3], BiValue(1.0));

  // With neither a label nor a name the runs table shows null, while the Monte Carlo table falls
  // back to a text made from the run id.
  wire::RunRecord unnamed = mc;
  unnamed.summary = json::object();
  RunSectionRows more;
  append_run_rows(more, unnamed, &result, lookups);
  EXPECT_EQ(more[0][0][2], null_cell);
  EXPECT_EQ(more[1][0][1], BiValue(std::string("Run 17")));
}

}  // namespace
}  // namespace norvo::bi

namespace norvo::bi {
namespace {

// A cell of another type reads as "NULL" just like a null one, so numeric cells are compared as
// BiValue instead.
std::string text_of(const BiValue& v) {
  return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "NULL";
}

TEST(BiOverviewSection, KpisExactlyAsThePageShowsThem) {
  const json overview = {
      {"project", {{"dataDate", "2024-06-03 08:00"}, {"planStart", "2024-01-08"}}},
      {"forecastFinish", {{"value", "2025-02-28"}, {"note", "P6 finish"}}},
      {"scheduleVarianceDays", {{"value", 0.5}}},
      {"health", {{"score", 85.6}, {"checksPassed", 9}, {"checksApplicable", 1.5}}},
      {"totalActivities", 1234},
      {"plannedPct", {{"value", 41.25}}},
      {"actualPct", {{"value", "x"}}},
      {"floatDistribution",
       {{{"label", "< 0"}, {"count", 2}}, {{"label", "0"}}, {{"label", "1–5"}, {"count", 1.5}}, {{"label", "> 44"}}}},
      {"upcomingMilestones", {{{"code", "M1"}, {"critical", true}}, {{"code", "M2"}, {"critical", false}}}},
      {"riskIndicators", {{"Open ends", 2, "No successor"}, {"Lags", 0}, "bad"}},
  };
  wire::DatasetRecord record;
  record.name = "takt";
  record.source_kind = "xer";
  record.imported_at = "2024-06-04 09:15:00";
  OverviewInput in;
  in.overview = &overview;
  in.dataset = &record;
  in.short_name = "TAKT";
  in.project_id = 4711;
  // The current time is passed in, which keeps the "Synced" text below the same on every run.
  in.now = LocalDateTime{2024, 6, 5, 14, 30};
  const auto rows = overview_section_rows(in);
  const auto& kpis = rows[0];
  ASSERT_EQ(kpis.size(), 16u);
  struct Case {
    size_t sort;
    const char* key;
    const char* value;
    const char* sub;
    const char* tone;
  };
  // Several values show a rule. A variance of 0.5 rounds to the even 0 but keeps its plus, and
  // 41.25 becomes 41.2 the same way. The applicable count 1.5 is not an integer and shows as 0,
  // and the actual percentage "x" shows as 0.0. A missing baseline finish gives a dash.
  const Case cases[] = {
      {0, "data_date", "03-Jun-24", "Planned start 08-Jan-24", "NULL"},
      {1, "forecast_finish", "28-Feb-25", "P6 finish", "NULL"},
      {2, "baseline_finish", "\xE2\x80\x94", "NULL", "NULL"},
      {3, "schedule_variance", "+0 d", "NULL", "ok"},
      {4, "health", "86", "9/0 DCMA checks passed (preliminary)", "ok"},
      {5, "data_source", "XER file", "takt \xC2\xB7 imported 2024-06-04", "NULL"},
      {6, "activities", "1,234", "0 milestones \xC2\xB7 0 LOE/summary", "NULL"},
      {12, "progress_note", "Planned at data date 41.2%   \xC2\xB7   Actual 0.0%", "NULL", "NULL"},
      {13, "project_name", "TAKT", "ID TAKT \xC2\xB7 P6 object 4711 \xC2\xB7 data date 03-Jun-24 08:00", "NULL"},
      {14, "project_chip", "TAKT \xE2\x80\x94 ", "NULL", "NULL"},
      {15, "synced", "Synced from Norvo 05-Jun-24 14:30", "NULL", "NULL"},
  };
  for (const auto& c : cases) {
    // The sort number doubles as the position in the table, so the rows must come out already
    // ordered.
    const BiRow& row = kpis[c.sort];
    EXPECT_EQ(text_of(row[0]), "overview");
    EXPECT_EQ(text_of(row[1]), c.key);
    EXPECT_EQ(text_of(row[3]), c.value) << c.key;
    EXPECT_EQ(text_of(row[4]), c.sub) << c.key;
    EXPECT_EQ(text_of(row[5]), c.tone) << c.key;
    EXPECT_EQ(row[6], BiValue(static_cast<int64_t>(c.sort)));
  }
  ASSERT_EQ(rows[1].size(), 4u);
  EXPECT_EQ(rows[1][0], (BiRow{int64_t{0}, std::string("< 0"), int64_t{2}, std::string("#B91C1C")}));
  EXPECT_EQ(text_of(rows[1][1][3]), "#DC2626");
  // A count of 1.5 is not an integer and becomes null, but the band keeps its row and its colour.
  EXPECT_EQ(rows[1][2][2], null_cell);
  EXPECT_EQ(text_of(rows[1][2][3]), "#1D4ED8");
  EXPECT_EQ(text_of(rows[1][3][3]), "#B45309");
  EXPECT_EQ(text_of(rows[3][0][2]), "Critical");
  // A milestone that is not critical has null here, not a text saying so.
  EXPECT_EQ(rows[3][1][2], null_cell);
  ASSERT_EQ(rows[4].size(), 3u);
  // An indicator is an array of label, count and an optional note, and the count moves ahead of
  // the label in the row. The colour follows the count: 2 gets the first one, 0 the other.
  EXPECT_EQ(rows[4][0], (BiRow{int64_t{0}, int64_t{2}, std::string("Open ends"), std::string("No successor"),
                               std::string("#B91C1C")}));
  EXPECT_EQ(rows[4][1], (BiRow{int64_t{1}, int64_t{0}, std::string("Lags"), null_cell, std::string("#15803D")}));
  // An entry that is not an array keeps its position, with a count of 0 and no texts.
  EXPECT_EQ(rows[4][2], (BiRow{int64_t{2}, int64_t{0}, null_cell, null_cell, std::string("#15803D")}));

  // Without an overview there are no KPI rows at all, not rows filled with dashes.
  EXPECT_TRUE(overview_section_rows(OverviewInput{}).at(0).empty());
  wire::DatasetRecord live = record;
  // The same record with this source key is shown as a live source: the text changes from the file
  // name and import date to the time of reading.
  live.source_key = "eppm:server/1";
  live.imported_at = "2024-06-04 14:05:00";
  EXPECT_EQ(data_source_texts(&live),
            (std::pair<std::string, BiValue>{"P6 EPPM", std::string("Read live (read-only) at 14:05")}));
  EXPECT_EQ(data_source_texts(nullptr).first, "\xE2\x80\x94");
}

}  // namespace
}  // namespace norvo::bi

namespace norvo::bi {
namespace {

TEST(BiProgressSection, TheBaselineMeasuredAgainstAndTheRows) {
  std::vector<core::BaselineRecord> baselines(3);
  baselines[0].id = 5;  // newest version first
  baselines[1].id = 9;
  baselines[2].id = 2;
  EXPECT_EQ(progress_baseline(baselines)->id, 9);  // none approved: the largest id
  // Now 9 and 2 are both approved. Id 9 is the larger and also comes earlier in the list, and it
  // is chosen over 5, which is first but not approved.
  baselines[1].approved = baselines[2].approved = true;
  EXPECT_EQ(progress_baseline(baselines)->id, 9);
  EXPECT_EQ(progress_baseline({}), nullptr);

  // The months set the length of the curve. The third baseline value, 99, has no month and is
  // dropped; the forecast has no value for July, so that cell is null.
  const json result = {
      {"updates", {{{"label", "U1"}, {"dataDate", "2024-06-03"}, {"spi", 0.9}, {"isCurrent", true}}, "not an object"}},
      {"months", {"2024-06-01", "2024-07-01"}},
      {"baselineCurve", {10, 20.5, 99}},
      {"forecastCurve", {"x"}}};
  const auto rows = progress_section_rows(result, "BL1");
  ASSERT_EQ(rows.updates.size(), 2u);
  EXPECT_EQ(rows.updates[0][0], BiValue(std::string("U1")));
  EXPECT_EQ(rows.updates[0][1], BiValue(LocalDateTime{2024, 6, 3}));
  EXPECT_EQ(rows.updates[0][8], BiValue(0.9));
  EXPECT_EQ(rows.updates[0][12], BiValue(true));
  EXPECT_EQ(rows.updates[0][13], BiValue(std::string("BL1")));
  // An update that is not an object still gives a row; its current flag is false and not null.
  EXPECT_EQ(rows.updates[1][12], BiValue(false));
  EXPECT_EQ(rows.updates[1][0], null_cell);
  ASSERT_EQ(rows.curve.size(), 2u);
  EXPECT_EQ(rows.curve[1], (BiRow{LocalDateTime{2024, 7, 1}, 20.5, null_cell}));
  // A label in the result takes precedence over the name passed in, even when it is empty, and it
  // stays an empty string. In the result above the label is absent, so "BL1" is used.
  EXPECT_EQ(progress_section_rows({{"baselineLabel", ""}, {"updates", {json::object()}}}, "BL1").updates[0][13],
            BiValue(std::string("")));
}

}  // namespace
}  // namespace norvo::bi
