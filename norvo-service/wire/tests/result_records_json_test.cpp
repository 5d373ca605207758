// The reply texts of the analyses' result records, each filled in every field (one row per list), so that
// a change of a key, a number form or a nesting shows as a changed text.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "norvo/wire/compare_json.hpp"
#include "norvo/wire/compression.hpp"
#include "norvo/wire/health_json.hpp"
#include "norvo/wire/levelling_result.hpp"
#include "norvo/wire/mc_result.hpp"
#include "norvo/wire/overview_result.hpp"
#include "norvo/wire/productivity_factor.hpp"
#include "norvo/wire/productivity_result.hpp"
#include "norvo/wire/progress_result.hpp"
#include "norvo/wire/reconcile_json.hpp"
#include "norvo/wire/record_writing.hpp"
#include "norvo/wire/resource_loading.hpp"
#include "norvo/wire/scenario_result.hpp"
#include "norvo/wire/turnaround.hpp"
#include "reply_check.hpp"

namespace norvo::wire {
namespace {

using testing::keys_in_byte_order;
using testing::text_of;

// A time in March 2024 on the full hour, so that `at(4, 17)` can be found in the expected texts as
// 2024-03-04T17:00:00.
LocalDateTime at(uint8_t day, uint8_t hour) { return LocalDateTime{2024, 3, day, hour, 0, 0}; }
// Stands for a number that could not be computed. JSON has no NaN, so it appears as null in the
// expected texts; it is put into plain members, optionals and lists to show the same result in
// each place.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Leaves the scenario date and the base float unset, so the text shows null members beside filled
// ones. The scenario and the recovery case both use it: a changed value here has to be changed in
// both expected texts.
ScenarioMilestone milestone() {
  ScenarioMilestone m;
  m.code = "M1";
  m.name = "Mechanical complete";
  m.base = at(4, 17);
  m.delta_days = 1.5;
  m.scenario_float_days = -2.0;
  return m;
}

// The comparison, outcomes and diagnostics are left as constructed, which puts the whole block of
// zeros, nulls and empty lists of an unused comparison into the text. Other cases that carry an
// untouched scenario result print that block too.
ScenarioResult scenario_result() {
  ScenarioResult r;
  r.data_date = at(1, 8);
  r.base_finish = at(4, 17);
  r.scenario_finish = at(5, 17);
  r.finish_delta_days = 1.0;
  r.engine_matches_p6 = true;
  r.base_critical = 3;
  r.scenario_critical = 4;
  r.edits_applied = 2;
  r.edits_failed = 1;
  r.milestones.push_back(milestone());
  // A plain double, not an optional, that still has to come out as null: the text holds
  // "elapsedMs":null.
  r.elapsed_ms = kNaN;
  return r;
}

// Used by itself and as the state before levelling, so its values stand in two expected texts. The
// P6 limit is left unset and prints as null beside the filled limit of 16.0.
ResourceLoading loading() {
  ResourceLoading l;
  l.data_date = at(1, 8);
  l.finish = at(8, 17);
  // Dates without a time print as the day alone, 2024-02-26, while the data date and finish above
  // carry their hour.
  l.periods = {LocalDate{2024, 2, 26}, LocalDate{2024, 3, 4}};
  ResourceProfile p;
  p.id = 7;
  p.code = "WELD";
  p.name = "Welders";
  p.kind = "labor";
  p.activities = 5;
  p.remaining_units = 120.0;
  p.limit_per_day = 16.0;
  p.peak_per_day = 24.0;
  p.peak_date = LocalDate{2024, 3, 5};
  p.overloaded_days = 2;
  p.excess_units = 8.5;
  // Demand and capacity hold one entry for each of the two periods. The missing second entry is a
  // NaN in one list and an empty optional in the other; both keep their place as null, giving
  // [40.0,null] and [80.0,null], so the lists stay aligned with the periods.
  p.demand = {40.0, kNaN};
  p.capacity = {80.0, std::nullopt};
  l.resources.push_back(p);
  return l;
}

// One row of the check: the reply built as a tree, the text it must have, and the text from the
// direct writer. `name` labels a failure and takes no part in the comparison.
struct Case {
  const char* name;
  Json reply;
  std::string text;
  // The initializer lets a row be made from three values. An empty string marks a reply with no
  // direct text to compare, and the test then skips that comparison.
  std::string written = {};  // the reply written as text, where it has a text writer
};

// The writer is a template argument, so a call names just the function and the value's type is
// deduced. The text passes through a written reply, the way a reply is made from a writer, and not
// straight from a ReplyOut.
template <auto TextWriter, class T>
std::string written_text(const T& value) {
  return written_reply<TextWriter>(value).text();
}

// Levelling is written with one member more (its run's id); here the member stands in place of one of
// its own, so that the text is the tree's.
void write_levelling_in_place(ReplyOut& out, const LevellingResult& result) {
  // The lambda holds the result by reference, which is valid because the result belongs to the
  // caller and outlives this call. The member has the key of an existing one and writes the same
  // number, so the text holds "iterations":9 once and matches the tree's.
  write_levelling_result_with(out, result,
                              ReplyMember{"iterations", [&result](ReplyOut& o) { o.u64(result.iterations); }});
}

// Builds the rows one after another. A reply and its direct text are made when the row is added,
// so the local records may be changed afterwards for a later row without touching an earlier one.
std::vector<Case> cases() {
  std::vector<Case> out;
  // The expected text is one string cut into adjacent raw literals, which the compiler joins. The
  // cuts fall at a fixed width and may split a word, as in `nu` and `ll` here, so search for a key
  // in the joined text and add no space or comma at a cut.
  out.push_back(
      {"scenario", scenario_result_to_json(scenario_result()),
       R"({"baseCritical":3,"baseFinish":"2024-03-04T17:00:00","comparison":{"a":{"activities":0,"dataDate":nu)"
       R"(ll,"finish":null,"label":"","projectId":0,"shortName":""},"activities":[],"b":{"activities":0,"dataD)"
       R"(ate":null,"finish":null,"label":"","projectId":0,"shortName":""},"changes":[],"dataDateB":null,"summ)"
       R"(ary":{"aCost":0.0,"aUnits":0.0,"added":0,"bCost":0.0,"bUnits":0.0,"changesByCategory":{},"deleted":0)"
       R"(,"durationChanged":0,"enteredCritical":0,"finishEarlier":0,"finishLater":0,"leftCritical":0,"matched)"
       R"(":0,"matchedByGuid":0,"milestonesSlipped":0,"projectFinishVarDays":null,"relationshipsAdded":0,"rela)"
       R"(tionshipsDeleted":0,"relationshipsModified":0}},"dataDate":"2024-03-01T08:00:00","diagnostics":[],"e)"
       R"(ditsApplied":2,"editsFailed":1,"elapsedMs":null,"engineMatchesP6":true,"finishDeltaDays":1.0,"milest)"
       R"(ones":[{"base":"2024-03-04T17:00:00","baseFloatDays":null,"code":"M1","deltaDays":1.5,"name":"Mechan)"
       R"(ical complete","scenario":null,"scenarioFloatDays":-2.0}],"outcomes":[],"p6Finish":null,"scenarioCri)"
       R"(tical":4,"scenarioFinish":"2024-03-05T17:00:00"})"});
  // Goes to the row just added, so it has to stand before the next `push_back`. The direct writer
  // gets a fresh record with the same values as the tree.
  out.back().written = written_text<&write_scenario_result>(scenario_result());

  out.push_back(
      {"loading", resource_loading_to_json(loading()),
       R"({"dataDate":"2024-03-01T08:00:00","finish":"2024-03-08T17:00:00","periods":["2024-02-26","2024-03-04)"
       R"("],"resources":[{"activities":5,"capacity":[80.0,null],"code":"WELD","demand":[40.0,null],"excessUni)"
       R"(ts":8.5,"id":7,"kind":"labor","limitPerDay":16.0,"name":"Welders","overloadedDays":2,"p6LimitPerDay")"
       R"(:null,"peakDate":"2024-03-05","peakPerDay":24.0,"remainingUnits":120.0}]})"});
  // The record is built a second time for the direct writer; both calls return equal values, so
  // the one expected text serves both.
  out.back().written = written_text<&write_resource_loading>(loading());

  LevellingResult lev;
  lev.before = loading();
  // An untouched loading shows how its members differ when unset: the data date prints as
  // 1970-01-01T00:00:00, a real date, while the finish prints as null and the two lists as [].
  lev.after = ResourceLoading{};
  // Filled by position: code, name, resource, from, to, delay in days, float before. The text
  // sorts the keys instead, so "delayDays" comes second there; a member added in the middle of the
  // struct would shift the values here.
  lev.delays.push_back({"A100", "Weld spool", "WELD", at(2, 8), at(3, 8), 1.0, std::nullopt});
  lev.unresolved = {"WELD on 05-Mar-24"};
  // Set apart from the list's length on purpose of the check: one entry above and a count of 4, so
  // a count taken from the list would print 1 and fail.
  lev.unresolved_count = 4;
  lev.iterations = 9;
  lev.elapsed_ms = 12.5;
  lev.warnings = {"w"};
  // The reply nests the loading from above under "before", the empty one under "after", and an
  // untouched scenario result under "result". A changed key in either of those records therefore
  // changes this text as well.
  out.push_back(
      {"levelling", levelling_result_to_json(lev),
       R"({"after":{"dataDate":"1970-01-01T00:00:00","finish":null,"periods":[],"resources":[]},"before":{"dat)"
       R"(aDate":"2024-03-01T08:00:00","finish":"2024-03-08T17:00:00","periods":["2024-02-26","2024-03-04"],"r)"
       R"(esources":[{"activities":5,"capacity":[80.0,null],"code":"WELD","demand":[40.0,null],"excessUnits":8)"
       R"(.5,"id":7,"kind":"labor","limitPerDay":16.0,"name":"Welders","overloadedDays":2,"p6LimitPerDay":null)"
       R"(,"peakDate":"2024-03-05","peakPerDay":24.0,"remainingUnits":120.0}]},"delays":[{"code":"A100","delay)"
       R"(Days":1.0,"floatBeforeDays":null,"from":"2024-03-02T08:00:00","name":"Weld spool","resource":"WELD",)"
       R"("to":"2024-03-03T08:00:00"}],"edits":[],"elapsedMs":12.5,"iterations":9,"result":{"baseCritical":0,")"
       R"(baseFinish":null,"comparison":{"a":{"activities":0,"dataDate":null,"finish":null,"label":"","project)"
       R"(Id":0,"shortName":""},"activities":[],"b":{"activities":0,"dataDate":null,"finish":null,"label":"",")"
       R"(projectId":0,"shortName":""},"changes":[],"dataDateB":null,"summary":{"aCost":0.0,"aUnits":0.0,"adde)"
       R"(d":0,"bCost":0.0,"bUnits":0.0,"changesByCategory":{},"deleted":0,"durationChanged":0,"enteredCritica)"
       R"(l":0,"finishEarlier":0,"finishLater":0,"leftCritical":0,"matched":0,"matchedByGuid":0,"milestonesSli)"
       R"(pped":0,"projectFinishVarDays":null,"relationshipsAdded":0,"relationshipsDeleted":0,"relationshipsMo)"
       R"(dified":0}},"dataDate":null,"diagnostics":[],"editsApplied":0,"editsFailed":0,"elapsedMs":0.0,"engin)"
       R"(eMatchesP6":false,"finishDeltaDays":null,"milestones":[],"outcomes":[],"p6Finish":null,"scenarioCrit)"
       R"(ical":0,"scenarioFinish":null},"unresolved":["WELD on 05-Mar-24"],"unresolvedCount":4,"warnings":["w"]})"});
  // Goes through the helper above because the direct writer for levelling takes one member more
  // than the record has.
  out.back().written = written_text<&write_levelling_in_place>(lev);

  // The target stays unset and prints as null, while the edits and the scenario result stay empty.
  // The rest has values, so the text shows the key of a filled member next to those of unused
  // ones.
  CompressionResult comp;
  comp.base_finish = at(9, 17);
  comp.achieved_finish = at(7, 17);
  comp.days_saved = 2.0;
  comp.met = true;
  comp.direct_cost = 1000.0;
  // The amounts agree with each other, 1000 less 400 giving 600, but they are plain input here;
  // the curve point below does the same with 500, 200 and 300.
  comp.indirect_saving = 400.0;
  comp.net_cost = 600.0;
  comp.cost_data = true;
  comp.stop_reason = "target met";
  // By position: number, kind, detail, finish, days gained, cost, cumulative cost. The number
  // prints under the one-letter key "n", which sorts after "kind".
  comp.steps.push_back({1, "crash", "A100 -1d", at(8, 17), 1.0, 500.0, 500.0});
  // Before and after are 5.0 and 4.0 so that an exchange of the two would show: the text has
  // "afterDays":4.0 ahead of "beforeDays":5.0.
  comp.actions.push_back({"crash", "A100", "Weld spool", "1d", 5.0, 4.0, 500.0});
  comp.curve.push_back({at(8, 17), 1.0, 500.0, 200.0, 300.0});
  comp.evaluations = 14;
  comp.elapsed_ms = 3.0;
  comp.warnings = {"w"};
  out.push_back(
      {"compression", compression_result_to_json(comp),
       R"({"achievedFinish":"2024-03-07T17:00:00","actions":[{"afterDays":4.0,"beforeDays":5.0,"code":"A100",")"
       R"(cost":500.0,"detail":"1d","kind":"crash","name":"Weld spool"}],"baseFinish":"2024-03-09T17:00:00","c)"
       R"(ostData":true,"curve":[{"daysSaved":1.0,"directCost":500.0,"finish":"2024-03-08T17:00:00","indirectS)"
       R"(aving":200.0,"netCost":300.0}],"daysSaved":2.0,"directCost":1000.0,"edits":[],"elapsedMs":3.0,"evalu)"
       R"(ations":14,"indirectSaving":400.0,"met":true,"netCost":600.0,"result":{"baseCritical":0,"baseFinish")"
       R"(:null,"comparison":{"a":{"activities":0,"dataDate":null,"finish":null,"label":"","projectId":0,"shor)"
       R"(tName":""},"activities":[],"b":{"activities":0,"dataDate":null,"finish":null,"label":"","projectId":)"
       R"(0,"shortName":""},"changes":[],"dataDateB":null,"summary":{"aCost":0.0,"aUnits":0.0,"added":0,"bCost)"
       R"(":0.0,"bUnits":0.0,"changesByCategory":{},"deleted":0,"durationChanged":0,"enteredCritical":0,"finis)"
       R"(hEarlier":0,"finishLater":0,"leftCritical":0,"matched":0,"matchedByGuid":0,"milestonesSlipped":0,"pr)"
       R"(ojectFinishVarDays":null,"relationshipsAdded":0,"relationshipsDeleted":0,"relationshipsModified":0}})"
       R"(,"dataDate":null,"diagnostics":[],"editsApplied":0,"editsFailed":0,"elapsedMs":0.0,"engineMatchesP6")"
       R"(:false,"finishDeltaDays":null,"milestones":[],"outcomes":[],"p6Finish":null,"scenarioCritical":0,"sc)"
       R"(enarioFinish":null},"steps":[{"cost":500.0,"cumulativeCost":500.0,"detail":"A100 -1d","finish":"2024)"
       R"(-03-08T17:00:00","gainDays":1.0,"kind":"crash","n":1}],"stopReason":"target met","target":null,"warn)"
       R"(ings":["w"]})"});
  out.back().written = written_text<&write_compression_result>(comp);

  // Holds one strategy with its own milestone, so the text nests three levels of records. The P6
  // finish is left unset and prints as null beside the filled base finish.
  RecoveryResult rec;
  rec.base_finish = at(9, 17);
  rec.engine_matches_p6 = true;
  rec.target = at(6, 17);
  rec.days_needed = 3.0;
  RecoveryStrategy s;
  s.id = "overtime";
  s.name = "Overtime";
  s.description = "Six-day weeks";
  s.finish = at(7, 17);
  s.days_recovered = 2.0;
  s.cost = 900.0;
  s.cost_known = true;
  // Written out as false next to a true `cost_known`, so that two flags with exchanged keys would
  // be noticed. `met` is not set and prints as false too, not as null.
  s.within_budget = false;
  s.changes = 3;
  s.logic_changes = 1;
  s.critical = 2;
  s.rank = 1;
  s.notes = {"n"};
  // The same milestone as in the scenario case, here one level deeper, where its keys and nulls
  // must come out unchanged.
  s.milestones.push_back(milestone());
  rec.strategies.push_back(s);
  rec.elapsed_ms = 4.0;
  out.push_back(
      {"recovery", recovery_result_to_json(rec),
       R"({"baseFinish":"2024-03-09T17:00:00","daysNeeded":3.0,"elapsedMs":4.0,"engineMatchesP6":true,"p6Finis)"
       R"(h":null,"strategies":[{"changes":3,"cost":900.0,"costKnown":true,"critical":2,"daysRecovered":2.0,"d)"
       R"(escription":"Six-day weeks","edits":[],"finish":"2024-03-07T17:00:00","id":"overtime","logicChanges")"
       R"(:1,"met":false,"milestones":[{"base":"2024-03-04T17:00:00","baseFloatDays":null,"code":"M1","deltaDa)"
       R"(ys":1.5,"name":"Mechanical complete","scenario":null,"scenarioFloatDays":-2.0}],"name":"Overtime","n)"
       R"(otes":["n"],"rank":1,"withinBudget":false}],"target":"2024-03-06T17:00:00"})"});
  out.back().written = written_text<&write_recovery_result>(rec);

  // Serves two rows: first without cost, then with it. Flags and dates not set here show their
  // unset form, "cancelled":false and "p6Finish":null.
  McResult mc;
  mc.iterations = 500;
  mc.seed = 42;
  mc.threads = 4;
  mc.elapsed_ms = 80.0;
  mc.data_date = at(1, 8);
  mc.deterministic_finish = at(9, 17);
  mc.deterministic_confidence_pct = 35.0;
  mc.target = at(10, 17);
  mc.target_confidence_pct = 70.0;
  // By position: mean days, deviation in days, percentiles, mean, least, greatest. The three dates
  // at the end differ, so the text tells them apart: "mean" is the 9th at noon, "min" the 8th and
  // "max" the 11th at 17:00.
  mc.finish = {2.5, 0.5, {at(8, 17), at(10, 17)}, at(9, 12), at(8, 17), at(11, 17)};
  mc.histogram.push_back({at(8, 17), at(9, 17), 12, 2.4});
  // After the deterministic date and the absent confidence come p10, p50, p80, p90 and last the
  // mean. The percentiles run from the 4th to the 7th at 08:00 and the mean is at noon, so a value
  // under the wrong key is visible.
  mc.milestones.push_back(
      {"M1", "Complete", at(4, 17), std::nullopt, at(4, 8), at(5, 8), at(6, 8), at(7, 8), at(5, 12)});
  // The values after the name are criticality, correlation, cruciality, base days, mean days and
  // the uncertain flag. Cruciality is the absent one, so null appears between numbers that are
  // filled.
  mc.activities.push_back({"A100", "Weld", 80.0, 0.6, std::nullopt, 5.0, 5.5, true});
  // Id and activity code are both short strings in a row: R1 prints under "id" and A100 under
  // "code". The last number fits the others, 30 percent of 2.0 being 0.6, and is given here, not
  // worked out.
  mc.risks.push_back({"R1", "A100", "Late steel", 30.0, 28.0, at(10, 17), std::nullopt, 2.0, 0.6});
  mc.convergence.push_back({100, 2.4, 3.1});
  mc.converged = true;
  mc.uncertain_activities = 6;
  mc.network_activities = 10;
  mc.warnings = {"w"};
  // This row has to be added before the cost is set below. Its text holds "cost":null: the key
  // stays in the reply when the run had no cost.
  out.push_back(
      {"monteCarloNoCost", mc_result_to_json(mc),
       R"({"activities":[{"baseDays":5.0,"code":"A100","correlation":0.6,"criticalityPct":80.0,"cruciality":nu)"
       R"(ll,"meanDays":5.5,"name":"Weld","uncertain":true}],"cancelled":false,"converged":true,"convergence":)"
       R"([{"iteration":100,"meanDays":2.4,"p80Days":3.1}],"cost":null,"dataDate":"2024-03-01T08:00:00","deter)"
       R"(ministicConfidencePct":35.0,"deterministicFinish":"2024-03-09T17:00:00","elapsedMs":80.0,"finish":{")"
       R"(max":"2024-03-11T17:00:00","mean":"2024-03-09T12:00:00","meanDays":2.5,"min":"2024-03-08T17:00:00",")"
       R"(percentiles":["2024-03-08T17:00:00","2024-03-10T17:00:00"],"stdevDays":0.5},"histogram":[{"count":12)"
       R"(,"cumulativePct":2.4,"from":"2024-03-08T17:00:00","to":"2024-03-09T17:00:00"}],"iterations":500,"mil)"
       R"(estones":[{"code":"M1","confidencePct":null,"deterministic":"2024-03-04T17:00:00","mean":"2024-03-05)"
       R"(T12:00:00","name":"Complete","p10":"2024-03-04T08:00:00","p50":"2024-03-05T08:00:00","p80":"2024-03-)"
       R"(06T08:00:00","p90":"2024-03-07T08:00:00"}],"networkActivities":10,"p6Finish":null,"risks":[{"code":")"
       R"(A100","expectedDays":0.6,"id":"R1","meanFinishWith":"2024-03-10T17:00:00","meanFinishWithout":null,")"
       R"(meanImpactDays":2.0,"occurredPct":28.0,"probabilityPct":30.0,"title":"Late steel"}],"seed":42,"targe)"
       R"(t":"2024-03-10T17:00:00","targetConfidencePct":70.0,"threads":4,"uncertainActivities":6,"warnings":[)"
       R"("w"]})"});
  // Written while the record still has no cost, so this is the direct writer's form of the absent
  // block.
  out.back().written = written_text<&write_mc_result>(mc);
  CostStats cost;
  cost.deterministic = 1000.0;
  // By position: labour, nonlabour, indirect, risk events, escalation. The five add up to the
  // deterministic 1000. The last two are equal here; the mean breakdown below has 60 and 55 and so
  // tells them apart.
  cost.deterministic_breakdown = {600.0, 200.0, 100.0, 50.0, 50.0};
  // Adds up to the mean of 1035 set below. In the text the order is escalation, indirect, labour,
  // nonlabour, riskEvents, so 55.0 prints first although it is given last.
  cost.mean_breakdown = {610.0, 200.0, 110.0, 60.0, 55.0};
  cost.confidence_pct = 40.0;
  cost.mean = 1035.0;
  cost.stdev = 20.0;
  cost.percentiles = {990.0, 1100.0};
  // Has the same four keys as a bin of the finish histogram, but "from" and "to" are amounts and
  // print as 990.0 and 1000.0, not as dates.
  cost.histogram.push_back({990.0, 1000.0, 3, 0.6});
  // The budget is given and its confidence is not, so "budgetConfidencePct" is null while the
  // joint confidence further down has its 55.0.
  cost.budget = 1050.0;
  cost.joint_date = at(10, 17);
  cost.joint_budget = 1050.0;
  cost.joint_confidence_pct = 55.0;
  // A point is a pair and prints as a two-element array, ["2024-03-09T17:00:00",1010.0], without
  // keys; a reader depends on the date coming first.
  cost.scatter.push_back({at(9, 17), 1010.0});
  cost.cost_data = true;
  // Added to the record of the row before, so the two expected texts differ in the "cost" member
  // alone.
  mc.cost = cost;
  out.push_back(
      {"monteCarloCost", mc_result_to_json(mc),
       R"({"activities":[{"baseDays":5.0,"code":"A100","correlation":0.6,"criticalityPct":80.0,"cruciality":nu)"
       R"(ll,"meanDays":5.5,"name":"Weld","uncertain":true}],"cancelled":false,"converged":true,"convergence":)"
       R"([{"iteration":100,"meanDays":2.4,"p80Days":3.1}],"cost":{"budget":1050.0,"budgetConfidencePct":null,)"
       R"("confidencePct":40.0,"costData":true,"deterministic":1000.0,"deterministicBreakdown":{"escalation":5)"
       R"(0.0,"indirect":100.0,"labour":600.0,"nonlabour":200.0,"riskEvents":50.0},"histogram":[{"count":3,"cu)"
       R"(mulativePct":0.6,"from":990.0,"to":1000.0}],"jointBudget":1050.0,"jointConfidencePct":55.0,"jointDat)"
       R"(e":"2024-03-10T17:00:00","mean":1035.0,"meanBreakdown":{"escalation":55.0,"indirect":110.0,"labour":)"
       R"(610.0,"nonlabour":200.0,"riskEvents":60.0},"percentiles":[990.0,1100.0],"scatter":[["2024-03-09T17:0)"
       R"(0:00",1010.0]],"stdev":20.0},"dataDate":"2024-03-01T08:00:00","deterministicConfidencePct":35.0,"det)"
       R"(erministicFinish":"2024-03-09T17:00:00","elapsedMs":80.0,"finish":{"max":"2024-03-11T17:00:00","mean)"
       R"(":"2024-03-09T12:00:00","meanDays":2.5,"min":"2024-03-08T17:00:00","percentiles":["2024-03-08T17:00:)"
       R"(00","2024-03-10T17:00:00"],"stdevDays":0.5},"histogram":[{"count":12,"cumulativePct":2.4,"from":"202)"
       R"(4-03-08T17:00:00","to":"2024-03-09T17:00:00"}],"iterations":500,"milestones":[{"code":"M1","confiden)"
       R"(cePct":null,"deterministic":"2024-03-04T17:00:00","mean":"2024-03-05T12:00:00","name":"Complete","p1)"
       R"(0":"2024-03-04T08:00:00","p50":"2024-03-05T08:00:00","p80":"2024-03-06T08:00:00","p90":"2024-03-07T0)"
       R"(8:00:00"}],"networkActivities":10,"p6Finish":null,"risks":[{"code":"A100","expectedDays":0.6,"id":"R)"
       R"(1","meanFinishWith":"2024-03-10T17:00:00","meanFinishWithout":null,"meanImpactDays":2.0,"occurredPct)"
       R"(":28.0,"probabilityPct":30.0,"title":"Late steel"}],"seed":42,"target":"2024-03-10T17:00:00","target)"
       R"(ConfidencePct":70.0,"threads":4,"uncertainActivities":6,"warnings":["w"]})"});
  // The same writer as for the row without cost, now taking its other branch.
  out.back().written = written_text<&write_mc_result>(mc);

  // The hours below fit the dates: the 1st to the 10th at 08:00 is nine days or 216 hours, the
  // current finish gives 192 and the plan 240, which is 24 over the window. Keep them in step when
  // a date changes, so that the record stays a believable one.
  TurnaroundResult ta;
  ta.window_start = at(1, 8);
  ta.window_end = at(10, 8);
  ta.window_hours = 216.0;
  ta.current_finish = at(9, 8);
  ta.current_hours = 192.0;
  ta.plan_finish = at(11, 8);
  ta.plan_hours = 240.0;
  ta.overrun_hours = 24.0;
  ta.downtime_cost = 5000.0;
  ta.overrun_cost = 1200.0;
  ta.shift_label = "2x12";
  ta.levelling = "WELD at 16/day";
  // Kept in a variable of its own because it is checked twice, inside the turnaround reply and as
  // a reply by itself further down.
  TurnaroundRisk risk;
  risk.iterations = 200;
  risk.p10 = at(9, 8);
  risk.p50 = at(10, 8);
  risk.p80 = at(11, 8);
  risk.p90 = at(12, 8);
  risk.p50_hours = 216.0;
  risk.p80_hours = 240.0;
  risk.on_time_pct = 48.0;
  risk.expected_overrun_hours = 10.0;
  risk.expected_loss = 500.0;
  risk.p80_loss = 1200.0;
  risk.percentiles = {at(9, 8)};
  risk.emergent_activities = 3;
  risk.converged = true;
  // Copied in when the record is complete; a member set on `risk` after this line would reach just
  // the separate row.
  ta.risked = risk;
  // By position: start, working, critical, finishing, milestones. The counts 4, 2 and 1 differ, so
  // an exchange shows in the text.
  ta.shifts.push_back({at(1, 8), 4, 2, 1, {"M1"}});
  // The phase runs two days, the 1st to the 3rd, hence 48 hours; the two counts after it are
  // activities and critical ones.
  ta.phases.push_back({"Shutdown", at(1, 8), at(3, 8), 48.0, 6, 2});
  ta.milestones.push_back({"M1", "Online", at(9, 8), 192.0, std::nullopt});
  ta.warnings = {"w"};
  ta.elapsed_ms = 7.0;
  // No direct text is set for this row, so the test compares the tree's text alone and leaves the
  // second comparison out.
  out.push_back(
      {"turnaround", turnaround_result_to_json(ta),
       R"({"currentFinish":"2024-03-09T08:00:00","currentHours":192.0,"downtimeCost":5000.0,"edits":[],"elapse)"
       R"(dMs":7.0,"levelling":"WELD at 16/day","milestones":[{"code":"M1","date":"2024-03-09T08:00:00","hours)"
       R"(FromStart":192.0,"name":"Online","p80":null}],"overrunCost":1200.0,"overrunHours":24.0,"phases":[{"a)"
       R"(ctivities":6,"critical":2,"finish":"2024-03-03T08:00:00","hours":48.0,"start":"2024-03-01T08:00:00",)"
       R"("wbs":"Shutdown"}],"planFinish":"2024-03-11T08:00:00","planHours":240.0,"result":{"baseCritical":0,")"
       R"(baseFinish":null,"comparison":{"a":{"activities":0,"dataDate":null,"finish":null,"label":"","project)"
       R"(Id":0,"shortName":""},"activities":[],"b":{"activities":0,"dataDate":null,"finish":null,"label":"",")"
       R"(projectId":0,"shortName":""},"changes":[],"dataDateB":null,"summary":{"aCost":0.0,"aUnits":0.0,"adde)"
       R"(d":0,"bCost":0.0,"bUnits":0.0,"changesByCategory":{},"deleted":0,"durationChanged":0,"enteredCritica)"
       R"(l":0,"finishEarlier":0,"finishLater":0,"leftCritical":0,"matched":0,"matchedByGuid":0,"milestonesSli)"
       R"(pped":0,"projectFinishVarDays":null,"relationshipsAdded":0,"relationshipsDeleted":0,"relationshipsMo)"
       R"(dified":0}},"dataDate":null,"diagnostics":[],"editsApplied":0,"editsFailed":0,"elapsedMs":0.0,"engin)"
       R"(eMatchesP6":false,"finishDeltaDays":null,"milestones":[],"outcomes":[],"p6Finish":null,"scenarioCrit)"
       R"(ical":0,"scenarioFinish":null},"risked":{"converged":true,"emergentActivities":3,"expectedLoss":500.)"
       R"(0,"expectedOverrunHours":10.0,"iterations":200,"onTimePct":48.0,"p10":"2024-03-09T08:00:00","p50":"2)"
       R"(024-03-10T08:00:00","p50Hours":216.0,"p80":"2024-03-11T08:00:00","p80Hours":240.0,"p80Loss":1200.0,")"
       R"(p90":"2024-03-12T08:00:00","percentiles":["2024-03-09T08:00:00"]},"shiftLabel":"2x12","shifts":[{"cr)"
       R"(itical":2,"finishing":1,"milestones":["M1"],"start":"2024-03-01T08:00:00","working":4}],"warnings":[)"
       R"("w"],"windowEnd":"2024-03-10T08:00:00","windowHours":216.0,"windowStart":"2024-03-01T08:00:00"})"});
  // The text equals the value of "risked" in the row above. A change to this record has to be made
  // in both expected texts.
  out.push_back(
      {"turnaroundRisk", turnaround_risk_to_json(risk),
       R"({"converged":true,"emergentActivities":3,"expectedLoss":500.0,"expectedOverrunHours":10.0,"iteration)"
       R"(s":200,"onTimePct":48.0,"p10":"2024-03-09T08:00:00","p50":"2024-03-10T08:00:00","p50Hours":216.0,"p8)"
       R"(0":"2024-03-11T08:00:00","p80Hours":240.0,"p80Loss":1200.0,"p90":"2024-03-12T08:00:00","percentiles")"
       R"(:["2024-03-09T08:00:00"]})"});

  // The indices fit the values: 90 earned of 100 planned is 0.9, and against the total of 200 set
  // below these are 45 and 50 percent. Actual cost, cpi, the earned-schedule forecast and the
  // observed productivity are left unset and print as null.
  ProgressPeriod period;
  period.label = "Update 3";
  period.data_date = at(1, 8);
  period.forecast_finish = at(9, 17);
  period.finish_variance_days = 2.0;
  period.pv = 100.0;
  period.ev = 90.0;
  period.percent_complete = 45.0;
  period.percent_planned = 50.0;
  period.spi = 0.9;
  period.spi_t = 0.92;
  period.completed = 4;
  period.in_progress = 2;
  period.activities = 10;
  period.forecast_error_days = -1.0;
  period.is_current = true;
  // The differences follow from the period: 90 less 100 is -10, and 200 less 90 leaves 110 to do.
  // The figures that would need an actual cost stay unset, and "cv", "eacCpi" and "tcpi" are null.
  ProgressForecast forecast;
  forecast.measure = "hours";
  forecast.baseline_label = "BL1";
  forecast.baseline_finish = at(8, 17);
  forecast.bac = 200.0;
  forecast.current = period;
  forecast.sv = -10.0;
  forecast.etc = 110.0;
  // The period stands in the reply twice, under "current" and as the one entry of "updates", and
  // both copies carry "isCurrent":true. A changed key of the period shows in two places of the
  // text.
  forecast.updates = {period};
  forecast.months = {LocalDate{2024, 3, 1}};
  forecast.baseline_curve = {0.5};
  // A NaN inside a list of plain doubles: the entry stays and prints as [null], so the curve keeps
  // one value for its month.
  forecast.forecast_curve = {kNaN};
  forecast.matched = 9;
  forecast.unmatched_current = 1;
  forecast.notes = {"n"};
  out.push_back(
      {"progress", progress_forecast_to_json(forecast),
       R"({"bac":200.0,"baselineCurve":[0.5],"baselineFinish":"2024-03-08T17:00:00","baselineLabel":"BL1","bas)"
       R"(elineStart":null,"current":{"ac":null,"activities":10,"completed":4,"cpi":null,"dataDate":"2024-03-0)"
       R"(1T08:00:00","esForecast":null,"ev":90.0,"finishVarianceDays":2.0,"forecastErrorDays":-1.0,"forecastF)"
       R"(inish":"2024-03-09T17:00:00","inProgress":2,"isCurrent":true,"label":"Update 3","observedProductivit)"
       R"(yPct":null,"percentComplete":45.0,"percentPlanned":50.0,"pv":100.0,"spi":0.9,"spiT":0.92},"cv":null,)"
       R"("eacCpi":null,"eacPlannedRate":null,"etc":110.0,"forecastCurve":[null],"matched":9,"measure":"hours")"
       R"(,"months":["2024-03-01"],"notes":["n"],"sv":-10.0,"tcpi":null,"unmatchedCurrent":1,"updates":[{"ac":)"
       R"(null,"activities":10,"completed":4,"cpi":null,"dataDate":"2024-03-01T08:00:00","esForecast":null,"ev)"
       R"(":90.0,"finishVarianceDays":2.0,"forecastErrorDays":-1.0,"forecastFinish":"2024-03-09T17:00:00","inP)"
       R"(rogress":2,"isCurrent":true,"label":"Update 3","observedProductivityPct":null,"percentComplete":45.0)"
       R"(,"percentPlanned":50.0,"pv":100.0,"spi":0.9,"spiT":0.92}],"vac":null})"});
  out.back().written = written_text<&write_progress_forecast>(forecast);

  // The health report is not touched and prints in full, its default thresholds included. A
  // changed default therefore changes this text and that of the health row, though neither sets a
  // threshold.
  ProjectOverview ov;
  ov.project.id = 12;
  ov.project.short_name = "P-1";
  // A value with a note for when there is none. The cases are a value alone, a note alone in the
  // next line, and neither, as for the actual percentage, which prints both members as null.
  ov.forecast_finish = {at(9, 17), std::nullopt};
  ov.baseline_finish = {std::nullopt, "no baseline"};
  ov.baseline_source = "project";
  ov.schedule_variance_days = {-1.5, std::nullopt};
  // The counts of completed, in progress and not started, 4, 2 and 4, add up to these 10.
  ov.total_activities = 10;
  ov.completed = 4;
  ov.in_progress = 2;
  ov.not_started = 4;
  ov.milestones = 1;
  ov.loe_and_summary = 1;
  ov.critical = 3;
  ov.near_critical = 2;
  ov.near_critical_threshold_days = 5.0;
  // A bin prints as an object with "count" and "label", unlike the risk indicators below, whose
  // entries become arrays.
  ov.float_distribution.push_back({"< 0", 1});
  ov.planned_pct = {50.0, std::nullopt};
  ov.s_curve.push_back({LocalDate{2024, 3, 4}, 10.0, 8.0});
  // Two dates stand in a row: the expected one, the 9th, and then the planned one, the 8th, which
  // fits the variance of 1.0. They are followed by total float and the critical flag.
  ov.upcoming_milestones.push_back({5, "M1", "Online", at(9, 17), at(8, 17), 1.0, 0.0, true});
  // After the name come activities, completed, in progress and critical. Completed and critical
  // are both 2 here; start, finish and the percentage end the row.
  ov.wbs_breakdown.push_back({3, "W1", "Shutdown", 6, 2, 1, 2, at(1, 8), at(9, 17), 40.0});
  // Prints as ["Open ends",2,"2 activities"]. With no keys the position is the meaning, so the
  // order of the three must stay.
  ov.risk_indicators.push_back({"Open ends", 2, "2 activities"});
  ov.relationship_count = 12;
  ov.resource_assignment_count = 4;
  ov.has_cost_data = true;
  ov.import_warnings = {"w"};
  ov.scheduled_activities = 9;
  out.push_back(
      {"overview", project_overview_to_json(ov),
       R"({"actualPct":{"note":null,"value":null},"baselineFinish":{"note":"no baseline","value":null},"baseli)"
       R"(neSource":"project","completed":4,"critical":3,"floatDistribution":[{"count":1,"label":"< 0"}],"fore)"
       R"(castFinish":{"note":null,"value":"2024-03-09T17:00:00"},"hasCostData":true,"health":{"activities":{})"
       R"(,"basis":"","checks":[],"checksApplicable":0,"checksPassed":0,"criticalPathTest":null,"dataDate":nul)"
       R"(l,"population":0,"score":null,"thresholds":{"beiMin":0.95,"cpliMin":0.95,"criticalPathTestDelayDays")"
       R"(:30.0,"fsPct":90.0,"hardConstraintsPct":5.0,"highDurationDays":44.0,"highDurationPct":5.0,"highFloat)"
       R"(Days":44.0,"highFloatPct":5.0,"lagsPct":5.0,"leadsMax":0.0,"logicPct":5.0,"longLagDays":22.0,"missed)"
       R"(Pct":5.0,"resourcesScored":false}},"hoursPerDay":8.0,"importWarnings":["w"],"inProgress":2,"loeAndSu)"
       R"(mmary":1,"milestones":1,"nearCritical":2,"nearCriticalThresholdDays":5.0,"notStarted":4,"plannedFini)"
       R"(sh":{"note":null,"value":null},"plannedPct":{"note":null,"value":50.0},"project":{"baselineProjectId)"
       R"(":null,"criticalFloatHrs":null,"criticalPathType":null,"dataDate":null,"defaultCalendarId":null,"gui)"
       R"(d":null,"id":12,"mustFinishBy":null,"name":null,"planEnd":null,"planStart":null,"scheduledEnd":null,)"
       R"("shortName":"P-1"},"relationshipCount":12,"resourceAssignmentCount":4,"riskIndicators":[["Open ends")"
       R"(,2,"2 activities"]],"sCurve":[{"date":"2024-03-04","forecastPct":8.0,"plannedPct":10.0}],"scheduleVa)"
       R"(rianceDays":{"note":null,"value":-1.5},"scheduledActivities":9,"totalActivities":10,"upcomingMilesto)"
       R"(nes":[{"code":"M1","critical":true,"date":"2024-03-09T17:00:00","id":5,"name":"Online","planned":"20)"
       R"(24-03-08T17:00:00","totalFloatDays":0.0,"varianceDays":1.0}],"wbsBreakdown":[{"activities":6,"code":)"
       R"("W1","completed":2,"critical":2,"finish":"2024-03-09T17:00:00","id":3,"inProgress":1,"name":"Shutdow)"
       R"(n","percentComplete":40.0,"start":"2024-03-01T08:00:00"}]})"});
  out.back().written = written_text<&write_project_overview>(ov);

  // The two sides are filled unevenly: the second has neither data date nor finish, so both forms
  // of one record stand in a single text.
  CompareResult cmp;
  cmp.a = {"A", 12, "P-1", at(1, 8), at(9, 17), 10};
  cmp.b = {"B", 13, "P-1", std::nullopt, std::nullopt, 11};
  cmp.summary.matched = 9;
  cmp.summary.added = 2;
  cmp.summary.deleted = 1;
  cmp.summary.finish_later = 3;
  cmp.summary.relationships_modified = 4;
  cmp.summary.project_finish_var_days = 2.0;
  cmp.summary.a_cost = 100.0;
  // NaN in a plain total prints as null, while the untouched units of the other side print as 0.0;
  // the reply thus keeps zero and not computable apart.
  cmp.summary.b_units = kNaN;
  // A map of counts becomes an object whose keys are the categories. The counts print as 3 and 1
  // without a decimal, unlike the doubles around them.
  cmp.summary.changes_by_category = {{"dates", 3}, {"logic", 1}};
  // Fills some members of one side and some of the other, so "aId" is 5 and "bId" null, and
  // "bCost" is 50.0 and "aCost" 0.0. Exchanged sides would be seen in the text.
  CompareRow row;
  row.key = "guid-1";
  row.code = "A100";
  row.name = "Weld";
  row.wbs = "W1";
  row.state = "matched";
  // Enums print as their names, "FinishMilestone" here and "InProgress" for the status below; the
  // status of the other side is absent and prints as null.
  row.kind = ActivityKind::FinishMilestone;
  row.milestone = true;
  row.a_id = 5;
  row.a_finish = at(4, 17);
  row.finish_var_days = 1.0;
  row.b_critical = true;
  row.a_status = ActivityStatus::InProgress;
  row.b_cost = 50.0;
  row.changes = 2;
  cmp.activities.push_back(row);
  // Before and after are ready-made texts and pass through as given, in their own date style. The
  // last string is the impact, "high", a different member from the impact in days, 1.0.
  cmp.changes.push_back({"dates", "A100", "Weld", "finish", "04-Mar-24", "05-Mar-24", 1.0, true, "high"});
  cmp.data_date_b = at(2, 8);
  out.push_back(
      {"compare", compare_result_to_json(cmp),
       R"({"a":{"activities":10,"dataDate":"2024-03-01T08:00:00","finish":"2024-03-09T17:00:00","label":"A","p)"
       R"(rojectId":12,"shortName":"P-1"},"activities":[{"aCost":0.0,"aCritical":false,"aDurationDays":null,"a)"
       R"(Finish":"2024-03-04T17:00:00","aFloatDays":null,"aId":5,"aStart":null,"aStatus":"InProgress","aUnits)"
       R"(":0.0,"bCost":50.0,"bCritical":true,"bDurationDays":null,"bFinish":null,"bFloatDays":null,"bId":null)"
       R"(,"bStart":null,"bStatus":null,"bUnits":0.0,"changes":2,"code":"A100","durationVarDays":null,"finishV)"
       R"(arDays":1.0,"key":"guid-1","kind":"FinishMilestone","milestone":true,"name":"Weld","startVarDays":nu)"
       R"(ll,"state":"matched","wbs":"W1"}],"b":{"activities":11,"dataDate":null,"finish":null,"label":"B","pr)"
       R"(ojectId":13,"shortName":"P-1"},"changes":[{"activityCode":"A100","activityName":"Weld","after":"05-M)"
       R"(ar-24","before":"04-Mar-24","category":"dates","criticalInB":true,"field":"finish","finishImpactDays)"
       R"(":1.0,"impact":"high"}],"dataDateB":"2024-03-02T08:00:00","summary":{"aCost":100.0,"aUnits":0.0,"add)"
       R"(ed":2,"bCost":0.0,"bUnits":null,"changesByCategory":{"dates":3,"logic":1},"deleted":1,"durationChang)"
       R"(ed":0,"enteredCritical":0,"finishEarlier":0,"finishLater":3,"leftCritical":0,"matched":9,"matchedByG)"
       R"(uid":0,"milestonesSlipped":0,"projectFinishVarDays":2.0,"relationshipsAdded":0,"relationshipsDeleted)"
       R"(":0,"relationshipsModified":4}})"});
  out.back().written = written_text<&write_compare_result>(cmp);

  HealthReport health;
  health.score = 50.0;
  health.checks_passed = 1;
  health.checks_applicable = 2;
  // The record is filled in two turns, because the check below is added twice in different states;
  // the thresholds stay at their defaults and are part of the expected text.
  HealthCheck check;
  check.id = "logic";
  check.dcma = 1;
  check.category = "DCMA";
  check.name = "Logic";
  check.description = "Open ends";
  check.value = 10.0;
  check.unit = "%";
  check.threshold = "<= 5%";
  check.passed = false;
  check.flagged = 2;
  check.population = 20;
  check.activity_ids = {-5, 10};
  // JSON keys are strings, so the ids become "-5" and "10". "-5" comes first because '-' sorts
  // before the digits, whatever order the details are given in.
  check.details = {{10, "no successor"}, {-5, "no predecessor"}};
  health.checks.push_back(check);
  // The row already added is a copy and keeps its values. The second one has neither a number nor
  // a verdict: "passed" is false in the first and null in the second, a check that was not judged
  // and not one that failed.
  check.dcma.reset();
  check.passed.reset();
  check.note = "informational";
  health.checks.push_back(check);
  health.basis = "b";
  HealthActivity act;
  act.id = 10;
  act.code = "A10";
  act.name = "Weld";
  act.kind = ActivityKind::FinishMilestone;
  act.status = ActivityStatus::Completed;
  act.wbs = "W1 Shutdown";
  act.finish = at(4, 17);
  act.original_duration_days = 2.0;
  act.total_float_days = -1.0;
  // Added to a list but printed as an object keyed by the id: "activities":{"10":{...}}. The id is
  // in the entry again, there as a number.
  health.activities.push_back(act);
  // By position: id, code, delay, finish before, finish after, slip, passed, the engine's verdict
  // and its note. The finish moves from the 9th to the 12th, which is the slip of 3.0; the note is
  // absent.
  health.critical_path_test = CriticalPathTest{7, "A7", 30.0, at(9, 17), at(12, 17), 3.0, true, "pass", std::nullopt};
  health.data_date = at(1, 8);
  health.population = 20;
  out.push_back(
      {"health", health_report_to_json(health),
       R"({"activities":{"10":{"code":"A10","finish":"2024-03-04T17:00:00","id":10,"kind":"FinishMilestone","n)"
       R"(ame":"Weld","originalDurationDays":2.0,"start":null,"status":"Completed","totalFloatDays":-1.0,"wbs")"
       R"(:"W1 Shutdown"}},"basis":"b","checks":[{"activityIds":[-5,10],"category":"DCMA","dcma":1,"descriptio)"
       R"(n":"Open ends","details":{"-5":"no predecessor","10":"no successor"},"flagged":2,"id":"logic","name")"
       R"(:"Logic","note":null,"passed":false,"population":20,"threshold":"<= 5%","unit":"%","value":10.0},{"a)"
       R"(ctivityIds":[-5,10],"category":"DCMA","dcma":null,"description":"Open ends","details":{"-5":"no pred)"
       R"(ecessor","10":"no successor"},"flagged":2,"id":"logic","name":"Logic","note":"informational","passed)"
       R"(":null,"population":20,"threshold":"<= 5%","unit":"%","value":10.0}],"checksApplicable":2,"checksPas)"
       R"(sed":1,"criticalPathTest":{"activityCode":"A7","activityId":7,"delayDays":30.0,"engineNote":null,"en)"
       R"(gineVerdict":"pass","finishAfter":"2024-03-12T17:00:00","finishBefore":"2024-03-09T17:00:00","passed)"
       R"(":true,"slipDays":3.0},"dataDate":"2024-03-01T08:00:00","population":20,"score":50.0,"thresholds":{")"
       R"(beiMin":0.95,"cpliMin":0.95,"criticalPathTestDelayDays":30.0,"fsPct":90.0,"hardConstraintsPct":5.0,")"
       R"(highDurationDays":44.0,"highDurationPct":5.0,"highFloatDays":44.0,"highFloatPct":5.0,"lagsPct":5.0,")"
       R"(leadsMax":0.0,"logicPct":5.0,"longLagDays":22.0,"missedPct":5.0,"resourcesScored":false}})"});
  out.back().written = written_text<&write_health_report>(health);

  ProductivityResult prod;
  // The numbers after the label are factor, activities, remaining days before and after, and
  // labour cost before and after. The pairs differ, 10.0 and 11.0, 100.0 and 110.0, so a swap of
  // before and after shows.
  prod.groups.push_back({"WELD", "Welders", 90.0, 4, 10.0, 11.0, 100.0, 110.0, ObservedProductivity{3, 85.0}});
  // The counterpart without an observed productivity: "observed" is null here and an object in the
  // first group. The groups keep the order they are added in, WELD before PIPE, as lists are not
  // sorted.
  prod.groups.push_back({"PIPE", "Pipefitters", 100.0, 2, 5.0, 5.0, 0.0, 0.0, std::nullopt});
  prod.labour_cost_before = 100.0;
  prod.labour_cost_after = 110.0;
  prod.cost_data = true;
  out.push_back(
      {"productivity", productivity_result_to_json(prod),
       R"({"costData":true,"edits":[],"groups":[{"activities":4,"factorPct":90.0,"id":"WELD","label":"Welders")"
       R"(,"labourCostAfter":110.0,"labourCostBefore":100.0,"observed":{"completed":3,"factorPct":85.0},"remai)"
       R"(ningDaysAfter":11.0,"remainingDaysBefore":10.0},{"activities":2,"factorPct":100.0,"id":"PIPE","label)"
       R"(":"Pipefitters","labourCostAfter":0.0,"labourCostBefore":0.0,"observed":null,"remainingDaysAfter":5.)"
       R"(0,"remainingDaysBefore":5.0}],"labourCostAfter":110.0,"labourCostBefore":100.0,"result":{"baseCritic)"
       R"(al":0,"baseFinish":null,"comparison":{"a":{"activities":0,"dataDate":null,"finish":null,"label":"",")"
       R"(projectId":0,"shortName":""},"activities":[],"b":{"activities":0,"dataDate":null,"finish":null,"labe)"
       R"(l":"","projectId":0,"shortName":""},"changes":[],"dataDateB":null,"summary":{"aCost":0.0,"aUnits":0.)"
       R"(0,"added":0,"bCost":0.0,"bUnits":0.0,"changesByCategory":{},"deleted":0,"durationChanged":0,"entered)"
       R"(Critical":0,"finishEarlier":0,"finishLater":0,"leftCritical":0,"matched":0,"matchedByGuid":0,"milest)"
       R"(onesSlipped":0,"projectFinishVarDays":null,"relationshipsAdded":0,"relationshipsDeleted":0,"relation)"
       R"(shipsModified":0}},"dataDate":null,"diagnostics":[],"editsApplied":0,"editsFailed":0,"elapsedMs":0.0)"
       R"(,"engineMatchesP6":false,"finishDeltaDays":null,"milestones":[],"outcomes":[],"p6Finish":null,"scena)"
       R"(rioCritical":0,"scenarioFinish":null}})"});
  out.back().written = written_text<&write_productivity_result>(prod);

  cpm::ReconcileReport rec6;
  rec6.project_id = 7;
  rec6.activities_compared = 40;
  // By position: compared, exact, within an hour, within a day. The counts do not fall from the
  // second to the last, as a wider tolerance takes in the narrower one. In the text "within1d"
  // stands before "within1h", so 40 prints ahead of 39.
  rec6.early_start = {40, 38, 39, 40};
  rec6.early_finish = {40, 37, 39, 40};
  rec6.late_finish = {40, 30, 35, 40};
  rec6.total_float = {40, 36, 38, 40};
  rec6.critical_agreement = {40, 40, 40, 40};
  rec6.p6_project_finish = at(9, 17);
  rec6.norvo_project_finish = at(9, 17);
  cpm::ReconcileMismatch mismatch;
  mismatch.activity_id = 11;
  mismatch.code = "A1010";
  mismatch.name = "Pour";
  mismatch.field = "totalFloat";
  mismatch.p6_value = 8.0;
  // The value could not be compared as a number and prints as null under "norvoValue"; "norvo" and
  // "p6" beside it are separate members, not set here and null as well.
  mismatch.norvo_value = kNaN;
  mismatch.diff_hrs = -1.5;
  rec6.worst = {mismatch};
  rec6.stale_p6_activities = 2;
  rec6.verdict = "match";
  rec6.note = "n";
  // A criterion is a pair and prints as an array of its text and verdict. The engine version in
  // the expected text is not set by this test, so the text has to follow when that version
  // changes.
  rec6.criteria = {{"Project finish matches P6 exactly", true}};
  out.push_back(
      {"reconcile", reconcile_report_to_json(rec6),
       R"({"activitiesCompared":40,"criteria":[["Project finish matches P6 exactly",true]],"criticalAgreement")"
       R"(:{"compared":40,"exact":40,"within1d":40,"within1h":40},"earlyFinish":{"compared":40,"exact":37,"wit)"
       R"(hin1d":40,"within1h":39},"earlyStart":{"compared":40,"exact":38,"within1d":40,"within1h":39},"engine)"
       R"(Version":"norvo-cpm 0.1.0","lateFinish":{"compared":40,"exact":30,"within1d":40,"within1h":35},"norv)"
       R"(oProjectFinish":"2024-03-09T17:00:00","note":"n","p6ProjectFinish":"2024-03-09T17:00:00","projectId")"
       R"(:7,"staleP6Activities":2,"totalFloat":{"compared":40,"exact":36,"within1d":40,"within1h":38},"verdic)"
       R"(t":"match","worst":[{"activityId":11,"code":"A1010","diffHrs":-1.5,"field":"totalFloat","name":"Pour)"
       R"(","norvo":null,"norvoValue":null,"p6":null,"p6Value":8.0}]})"});

  // Fills the two lists that the first scenario row leaves empty and leaves the rest as
  // constructed, so the rows together cover the record.
  ScenarioResult outcomes;
  outcomes.outcomes.push_back({"e1", true, "Duration of A100 set to 4d", {"A100", "A110"}});
  // A failed edit: "ok" is false and the list of affected activities is present but empty, printed
  // as [] and not as null.
  outcomes.outcomes.push_back({"e2", false, "Activity A999 not found", {}});
  // By position: severity, code, message, count, sample ids. The message is free text; the count
  // is a number of its own, so a page need not read it out of the message.
  outcomes.diagnostics.push_back({"warning", "OPEN_END", "2 activities have no successor", 2, {11, 12}});
  out.push_back(
      {"scenarioOutcomes", scenario_result_to_json(outcomes),
       R"({"baseCritical":0,"baseFinish":null,"comparison":{"a":{"activities":0,"dataDate":null,"finish":null,)"
       R"("label":"","projectId":0,"shortName":""},"activities":[],"b":{"activities":0,"dataDate":null,"finish)"
       R"(":null,"label":"","projectId":0,"shortName":""},"changes":[],"dataDateB":null,"summary":{"aCost":0.0)"
       R"(,"aUnits":0.0,"added":0,"bCost":0.0,"bUnits":0.0,"changesByCategory":{},"deleted":0,"durationChanged)"
       R"(":0,"enteredCritical":0,"finishEarlier":0,"finishLater":0,"leftCritical":0,"matched":0,"matchedByGui)"
       R"(d":0,"milestonesSlipped":0,"projectFinishVarDays":null,"relationshipsAdded":0,"relationshipsDeleted")"
       R"(:0,"relationshipsModified":0}},"dataDate":null,"diagnostics":[{"code":"OPEN_END","count":2,"message")"
       R"(:"2 activities have no successor","sampleActivityIds":[11,12],"severity":"warning"}],"editsApplied":)"
       R"(0,"editsFailed":0,"elapsedMs":0.0,"engineMatchesP6":false,"finishDeltaDays":null,"milestones":[],"ou)"
       R"(tcomes":[{"affected":["A100","A110"],"id":"e1","message":"Duration of A100 set to 4d","ok":true},{"a)"
       R"(ffected":[],"id":"e2","message":"Activity A999 not found","ok":false}],"p6Finish":null,"scenarioCrit)"
       R"(ical":0,"scenarioFinish":null})"});
  return out;
}

TEST(ResultRecordsJson, RepliesKeepTheirTexts) {
  for (const Case& c : cases()) {
    // Puts the row's name into the failure message; without it a failing line in this loop would
    // not tell which reply differs.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text_of(c.reply), c.text);
    // Checked apart from the comparison, so that an expected text which was itself taken over with
    // keys out of order would fail here.
    EXPECT_TRUE(keys_in_byte_order(text_of(c.reply)));
    if (!c.written.empty()) {
      // Tree and direct writer are held to the same literal, so they agree with each other too,
      // and a failure shows which of them moved.
      EXPECT_EQ(c.written, c.text);
    }
  }
}

// One member more is written where the tree would hold it: before every key, between two, after every
// key, or in place of a member of its own key.
TEST(ResultRecordsJson, AMemberMoreStandsWhereTheTreeKeepsIt) {
  LevellingResult lev;
  lev.iterations = 3;
  lev.warnings = {"w"};
  // Between the record's keys, "aa" comes before "after", "runId" between "result" and
  // "unresolved", and "zz" after "warnings"; "iterations" is one of them.
  for (const std::string_view key : {"aa", "runId", "zz", "iterations"}) {
    SCOPED_TRACE(key);
    Json tree = levelling_result_to_json(lev);
    // Inserts the key or overwrites the value already there, which is the behaviour the writer has
    // to match: for "iterations" the 3 gives way to the string. The quote inside the string checks
    // that the added member is escaped like the others.
    tree[std::string(key)] = "x\"y";
    ReplyOut out;
    write_levelling_result_with(out, lev, ReplyMember{key, [](ReplyOut& o) { o.string("x\"y"); }});
    EXPECT_EQ(std::move(out).take(), text_of(tree));
  }
}

// Levelling lists the first 50 resource-days it gave up on; the reply still counts all of them.
TEST(ResultRecordsJson, LevellingCountsEveryUnresolvedDay) {
  LevellingResult lev;
  // Fills the list to its 50 entries by hand; the levelling itself is not run, so this checks what
  // the reply does with such a record.
  for (int i = 0; i < 50; ++i) lev.unresolved.push_back("WELD over-allocated on day " + std::to_string(i));
  lev.unresolved_count = 60;
  const Json reply = levelling_result_to_json(lev);
  // The count comes from its own member, 60, and not from the 50 entries. `at` throws if the key
  // is missing, which fails the test as well.
  EXPECT_EQ(reply.at("unresolvedCount"), 60);
  EXPECT_EQ(reply.at("unresolved").size(), 50u);
}

}  // namespace
}  // namespace norvo::wire
