// Delay analysis on a small schedule worked out by hand.
//
// A continuous calendar of 24 working hours a day, so a working day is a calendar day. From the data
// date 1 Jan 2025 00:00: A (5d) and B (2d, 3 days of float) both precede C (3d), which precedes the
// finish milestone M. Base finish: 9 Jan.
//   E1 "Owner": A +2d      -> A 0-7, C 7-10: finish +2; A had no float; nothing absorbed.
//   E2 "Contractor": B +4d -> B 0-6, C 6-9: finish +1; B had 3 days; 3 of the 4 days absorbed.
//   cumulative: E1 then E2 -> A 0-7, B 0-6, C 7-10: +2, then +0 more.
//   combined: +2; isolated sum 3; interaction 2 - 3 = -1.
#include "norvo/planning/delay_analysis.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "norvo/planning/delay_analysis_json.hpp"
#include "planner_fixture.hpp"

namespace norvo::planning {
namespace {

using planning::testing::at;
using planning::testing::edit;

// C waits for the later of A (day 5) and B (day 2), which gives B its 3 days of float and A none.
// C then runs to day 8, and 1 January plus 8 days is the base finish of 9 January.
Schedule hand_schedule() {
  Schedule s;
  Calendar c;
  c.id = 1;
  c.name = "Continuous";
  c.hours_per_day = 24;
  // Minutes 0 to 1440 on all seven days leave no gaps, so day counts in the tests need no
  // adjustment for nights or weekends.
  for (auto& day : c.week) day = {WorkPeriod{0, 1440}};
  s.calendars = {c};
  Project p;
  p.id = 1;
  p.short_name = "H";
  p.default_calendar_id = 1;
  p.data_date = at(2025, 1, 1);
  p.plan_start = at(2025, 1, 1);
  s.projects = {p};
  // Durations are stored in hours, so days are multiplied by the calendar's 24.
  auto act = [](int64_t id, const char* code, double days, ActivityKind kind = ActivityKind::Task) {
    Activity a = test_support::activity(id, code, days * 24, kind);
    a.name = code;
    return a;
  };
  s.activities = {act(1, "A", 5), act(2, "B", 2), act(3, "C", 3), act(4, "M", 0, ActivityKind::FinishMilestone)};
  auto rel = [](int64_t id, int64_t pred, int64_t succ) {
    return test_support::link(pred, succ, RelationshipKind::FS, 0, id);
  };
  s.relationships = {rel(10, 1, 3), rel(11, 2, 3), rel(12, 3, 4)};
  return s;
}

// Fixes the project id at 1, the one project of the hand-made schedule.
wire::PreparedRun prepare(const Schedule& s) { return planning::testing::prepare(s, 1); }

TEST(DelayAnalysis, IsolatedIncrementalCumulativeAndAbsorbedDaysByHand) {
  const wire::PreparedRun run = prepare(hand_schedule());
  // The delays below are measured from this finish, so a wrong base stops the test here.
  ASSERT_EQ(run.base_result.project_finish, at(2025, 1, 9));
  // Besides the two real delays, the list holds edits that must be sorted out: x3 names an unknown
  // activity, x4 belongs to no event, x5 to a disabled event, x6 to "e1", which is not E1 because
  // case counts, and x7 is itself disabled. The 30-day edits would show at once if one of them
  // were applied.
  const std::vector<wire::Edit> edits = {
      edit(R"({"id":"x1","event":"E2","op":"duration","activity":"B","mode":"delta","value":4})"),
      edit(R"({"id":"x2","event":"E1","op":"duration","activity":"A","mode":"delta","value":2})"),
      edit(R"({"id":"x3","event":"E1","op":"duration","activity":"Z","mode":"delta","value":9})"),
      edit(R"({"id":"x4","op":"constraint","activity":"B","kind":""})"),
      edit(R"({"id":"x5","event":"E3","op":"duration","activity":"C","mode":"delta","value":30})"),
      edit(R"({"id":"x6","event":"e1","op":"duration","activity":"C","mode":"delta","value":30})"),
      edit(R"({"id":"x7","event":"E1","enabled":false,"op":"duration","activity":"C","mode":"delta","value":30})"),
  };
  // E1 comes first here although its edits come second in the list above: the results and the
  // cumulative order follow the events, not the edits.
  std::vector<wire::DelayEvent> events(3);
  events[0] = {"E1", "Late design", "Owner", std::nullopt, std::nullopt, true};
  events[1] = {"E2", "Late steel", "Contractor", std::nullopt, std::nullopt, true};
  events[2] = {"E3", "Withdrawn", "", std::nullopt, std::nullopt, false};
  auto r = run_delay_analysis(run, 1, edits, events, "base");
  ASSERT_TRUE(r.ok()) << r.error().text();

  EXPECT_EQ(r->runs, 6u);  // 2 + 2 x two enabled events
  ASSERT_EQ(r->events.size(), 2u);
  const DelayEventRun& e1 = r->events[0];
  EXPECT_EQ(e1.party, "Owner");
  // x2 and x3 are counted, the failing one included; x6 and x7 are not.
  EXPECT_EQ(e1.edits, 2u);
  EXPECT_EQ(e1.failed, std::vector<std::string>{"activity 'Z' not found"});
  EXPECT_EQ(e1.input_days, 2.0);  // the unknown activity adds nothing
  EXPECT_EQ(e1.available_float_days, 0.0);
  EXPECT_EQ(e1.isolated_days, 2.0);
  EXPECT_EQ(e1.incremental_days, 2.0);
  EXPECT_EQ(e1.cumulative_days, 2.0);
  // Absorbed days are the input less the isolated delay: 2 - 2 = 0 here, and 4 - 1 = 3 for E2.
  EXPECT_EQ(e1.absorbed_days, 0.0);
  EXPECT_EQ(e1.milestones_delayed, 1u);
  EXPECT_TRUE(e1.critical_after);
  const DelayEventRun& e2 = r->events[1];
  EXPECT_EQ(e2.input_days, 4.0);
  EXPECT_EQ(e2.available_float_days, 3.0);
  EXPECT_EQ(e2.isolated_days, 1.0);
  // After E1, C already waits for A until day 7, and B's new end on day 6 adds nothing. Alone, the
  // same event costs a day, because there A ends on day 5. The cumulative delay therefore stays at
  // 2.
  EXPECT_EQ(e2.incremental_days, 0.0);
  EXPECT_EQ(e2.cumulative_days, 2.0);
  EXPECT_EQ(e2.absorbed_days, 3.0);
  // With 4 more days B ends on day 6, past A's day 5, and so drives C.
  EXPECT_TRUE(e2.critical_after);

  EXPECT_EQ(r->combined_days, 2.0);
  EXPECT_EQ(r->combined_finish, at(2025, 1, 11));
  EXPECT_EQ(r->sum_isolated_days, 3.0);
  // Combined less the isolated sum, 2 - 3. A negative value means the events overlap and together
  // delay less than their separate delays add up to.
  EXPECT_EQ(r->interaction_days, -1.0);
  // Parties are charged with isolated days: the Contractor gets 1.0 although E2 adds 0 after E1.
  EXPECT_EQ(r->by_party, (std::map<std::string, double>{{"Contractor", 1.0}, {"Owner", 2.0}}));
  // Only x4 counts, having no event at all; x6, whose event is not in the list, is left out.
  EXPECT_EQ(r->ungrouped_edits, 1u);
  // The combined run holds the enabled events' edits and the ungrouped one, in list order.
  ASSERT_EQ(r->combined.outcomes.size(), 4u);
  // x1, x2, x3 and x4 have outcomes, so the failed x3 keeps its place among them.
  EXPECT_EQ(r->combined.outcomes[3].id, "x4");
  ASSERT_EQ(r->milestones.size(), 1u);
  // These are isolated effects too, which is why they add up to 3 while the combined slip of M is
  // 2.
  EXPECT_EQ(r->milestones[0].by_event, (std::map<std::string, double>{{"E1", 2.0}, {"E2", 1.0}}));
  EXPECT_EQ(r->milestones[0].combined_days, 2.0);

  const wire::Json j = planning::delay_analysis_to_json(*r);
  EXPECT_EQ(j["byParty"].dump(), R"({"Contractor":1.0,"Owner":2.0})");
  EXPECT_EQ(j["events"][0]["failed"][0], "activity 'Z' not found");
  EXPECT_TRUE(j["combined"].contains("comparison"));
}

// An edit naming an event that is not listed is neither run nor counted as ungrouped: the finish
// moves by 1 day, not by 6.
TEST(DelayAnalysis, NoEnabledEventRunsTheUngroupedEditsOnly) {
  const wire::PreparedRun run = prepare(hand_schedule());
  const std::vector<wire::Edit> edits = {
      edit(R"({"op":"duration","activity":"C","mode":"delta","value":1})"),
      edit(R"({"event":"E9","op":"duration","activity":"C","mode":"delta","value":5})")};
  auto r = run_delay_analysis(run, 1, edits, {}, "base");
  ASSERT_TRUE(r.ok());
  // The two runs that do not depend on the number of events.
  EXPECT_EQ(r->runs, 2u);
  EXPECT_TRUE(r->events.empty() && r->by_party.empty());
  EXPECT_EQ(r->sum_isolated_days, 0.0);
  EXPECT_EQ(r->combined_days, 1.0);
  // With no isolated delays to subtract, the whole combined delay appears as interaction: 1 - 0 =
  // 1.
  EXPECT_EQ(r->interaction_days, 1.0);
  EXPECT_EQ(r->ungrouped_edits, 1u);
  // The milestone is still reported, with no events against it.
  EXPECT_TRUE(r->milestones[0].by_event.empty());
}

// The whole reply of a result filled in every field, so that a changed key, number form, null or nesting
// shows as a changed text.
TEST(DelayAnalysis, ReplyKeepsItsText) {
  // The result is filled by hand and no engine runs, so the text depends on the JSON writer alone.
  // The p6 finish and the nested combined result keep their defaults, which shows how unset values
  // are written.
  DelayAnalysisResult r;
  r.base_finish = at(2025, 1, 9);
  r.engine_matches_p6 = true;
  r.combined_finish = at(2025, 1, 11);
  r.combined_days = 2.0;
  r.sum_isolated_days = 3.0;
  r.interaction_days = -1.0;
  // JSON has no NaN, so the Contractor's value must come out as null. The map sorts its keys,
  // which puts Contractor before Owner in the text.
  r.by_party = {{"Owner", 2.0}, {"Contractor", std::numeric_limits<double>::quiet_NaN()}};
  // available_float_days is left unset and must appear as null rather than be dropped from the
  // reply.
  DelayEventRun e;
  e.id = "E1";
  e.name = "Late drawings";
  e.party = "Owner";
  e.edits = 2;
  e.failed = {"activity 'Z' not found"};
  e.input_days = 2.5;
  e.isolated_days = 2.0;
  e.incremental_days = 2.0;
  e.cumulative_days = 2.0;
  e.absorbed_days = 0.5;
  e.milestones_delayed = 1;
  e.critical_after = true;
  r.events = {e};
  // The combined date is not set, so it is written as null beside the combined days of 2.0.
  DelayMilestone m;
  m.code = "M";
  m.name = "Handover";
  m.base = at(2025, 1, 9);
  m.combined_days = 2.0;
  m.by_event = {{"E1", 2.0}};
  r.milestones = {m};
  r.ungrouped_edits = 1;
  r.runs = 4;
  // A fixed time in place of a measured one, since the text is compared whole.
  r.elapsed_ms = 12.5;
  const std::string text = wire::reply_text(delay_analysis_to_json(r));
  // Adjacent raw strings join into one text, so the breaks in the middle of keys mean nothing.
  // Whole numbers held as doubles keep their ".0", while counts are written without it.
  EXPECT_EQ(
      text,
      R"({"baseFinish":"2025-01-09T00:00:00","byParty":{"Contractor":null,"Owner":2.0},"combined":{"baseCritical")"
      R"(:0,"baseFinish":null,"comparison":{"a":{"activities":0,"dataDate":null,"finish":null,"label":"","project)"
      R"(Id":0,"shortName":""},"activities":[],"b":{"activities":0,"dataDate":null,"finish":null,"label":"","proj)"
      R"(ectId":0,"shortName":""},"changes":[],"dataDateB":null,"summary":{"aCost":0.0,"aUnits":0.0,"added":0,"bC)"
      R"(ost":0.0,"bUnits":0.0,"changesByCategory":{},"deleted":0,"durationChanged":0,"enteredCritical":0,"finish)"
      R"(Earlier":0,"finishLater":0,"leftCritical":0,"matched":0,"matchedByGuid":0,"milestonesSlipped":0,"project)"
      R"(FinishVarDays":null,"relationshipsAdded":0,"relationshipsDeleted":0,"relationshipsModified":0}},"dataDat)"
      R"(e":null,"diagnostics":[],"editsApplied":0,"editsFailed":0,"elapsedMs":0.0,"engineMatchesP6":false,"finis)"
      R"(hDeltaDays":null,"milestones":[],"outcomes":[],"p6Finish":null,"scenarioCritical":0,"scenarioFinish":nul)"
      R"(l},"combinedDays":2.0,"combinedFinish":"2025-01-11T00:00:00","elapsedMs":12.5,"engineMatchesP6":true,"ev)"
      R"(ents":[{"absorbedDays":0.5,"availableFloatDays":null,"criticalAfter":true,"cumulativeDays":2.0,"edits":2)"
      R"(,"failed":["activity 'Z' not found"],"id":"E1","incrementalDays":2.0,"inputDays":2.5,"isolatedDays":2.0,)"
      R"("milestonesDelayed":1,"name":"Late drawings","party":"Owner"}],"interactionDays":-1.0,"milestones":[{"ba)"
      R"(se":"2025-01-09T00:00:00","byEvent":{"E1":2.0},"code":"M","combined":null,"combinedDays":2.0,"name":"Han)"
      R"(dover"}],"p6Finish":null,"runs":4,"sumIsolatedDays":3.0,"ungroupedEdits":1})");
}

}  // namespace
}  // namespace norvo::planning
