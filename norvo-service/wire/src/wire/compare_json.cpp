/*
 * Maps the result of comparing two schedules to its JSON reply, either as a tree or as text. Each
 * Record specialisation is a constexpr table that pairs JSON keys with member pointers, and the
 * table of the whole result names members that hold the sides, the summary, the rows and the
 * changes. The two functions at the end hold no field knowledge of their own, so a key added or
 * renamed in a table is meant to reach both forms. The specialisations stand before those
 * functions because C++ requires a specialisation to be declared before its first implicit use.
 */
#include "norvo/wire/compare_json.hpp"

#include "norvo/model/activity.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::records {

template <>
struct Record<wire::CompareSide> {
  using T = wire::CompareSide;
  static constexpr std::string_view name = "CompareSide";
  // The list is not in byte order of the keys (`label` stands before `dataDate`), while ReplyOut
  // expects an object's keys in ascending order, so it cannot be passed to ReplyOut just as it
  // stands.
  static constexpr auto fields =
      std::make_tuple(wire::required("label", &T::label), wire::required("projectId", &T::project_id),
                      wire::required("shortName", &T::short_name), wire::optional("dataDate", &T::data_date),
                      wire::optional("finish", &T::finish), wire::required("activities", &T::activities));
};

template <>
struct Record<wire::CompareSummary> {
  using T = wire::CompareSummary;
  static constexpr std::string_view name = "CompareSummary";
  // `changesByCategory` is the one field here given an explicit form, TextKeyedMap; the other
  // fields leave the form to their member's type.
  static constexpr auto fields = std::make_tuple(
      wire::required("matched", &T::matched), wire::required("added", &T::added),
      wire::required("deleted", &T::deleted), wire::required("matchedByGuid", &T::matched_by_guid),
      wire::required("finishLater", &T::finish_later), wire::required("finishEarlier", &T::finish_earlier),
      wire::required("durationChanged", &T::duration_changed), wire::required("enteredCritical", &T::entered_critical),
      wire::required("leftCritical", &T::left_critical), wire::required("relationshipsAdded", &T::relationships_added),
      wire::required("relationshipsDeleted", &T::relationships_deleted),
      wire::required("relationshipsModified", &T::relationships_modified),
      wire::optional("projectFinishVarDays", &T::project_finish_var_days),
      wire::required("milestonesSlipped", &T::milestones_slipped), wire::required("aCost", &T::a_cost),
      wire::required("bCost", &T::b_cost), wire::required("aUnits", &T::a_units), wire::required("bUnits", &T::b_units),
      wire::required<wire::TextKeyedMap>("changesByCategory", &T::changes_by_category));
};

template <>
struct Record<wire::CompareRow> {
  using T = wire::CompareRow;
  static constexpr std::string_view name = "CompareRow";
  // The compiler checks that a member exists, not that it suits its key: "aCost" beside &T::b_cost
  // would still compile, so check the a and b pairs by eye. Ids, dates, durations and floats are
  // optional on each side, but the critical flags, costs and units are required on both.
  static constexpr auto fields = std::make_tuple(
      wire::required("key", &T::key), wire::required("code", &T::code), wire::required("name", &T::name),
      wire::required("wbs", &T::wbs), wire::required("state", &T::state), wire::required("kind", &T::kind),
      wire::required("milestone", &T::milestone), wire::optional("aId", &T::a_id), wire::optional("bId", &T::b_id),
      wire::optional("aStart", &T::a_start), wire::optional("aFinish", &T::a_finish),
      wire::optional("bStart", &T::b_start), wire::optional("bFinish", &T::b_finish),
      wire::optional("startVarDays", &T::start_var_days), wire::optional("finishVarDays", &T::finish_var_days),
      wire::optional("aDurationDays", &T::a_duration_days), wire::optional("bDurationDays", &T::b_duration_days),
      wire::optional("durationVarDays", &T::duration_var_days), wire::optional("aFloatDays", &T::a_float_days),
      wire::optional("bFloatDays", &T::b_float_days), wire::required("aCritical", &T::a_critical),
      wire::required("bCritical", &T::b_critical), wire::optional("aStatus", &T::a_status),
      wire::optional("bStatus", &T::b_status), wire::required("aCost", &T::a_cost), wire::required("bCost", &T::b_cost),
      wire::required("aUnits", &T::a_units), wire::required("bUnits", &T::b_units),
      wire::required("changes", &T::changes));
};

template <>
struct Record<wire::CompareChange> {
  using T = wire::CompareChange;
  static constexpr std::string_view name = "CompareChange";
  // `finishImpactDays` may be absent while `impact` may not, so a change without a figure in days
  // still carries its `impact`.
  static constexpr auto fields =
      std::make_tuple(wire::required("category", &T::category), wire::required("activityCode", &T::activity_code),
                      wire::required("activityName", &T::activity_name), wire::required("field", &T::field),
                      wire::required("before", &T::before), wire::required("after", &T::after),
                      wire::optional("finishImpactDays", &T::finish_impact_days),
                      wire::required("criticalInB", &T::critical_in_b), wire::required("impact", &T::impact));
};

template <>
struct Record<wire::CompareResult> {
  using T = wire::CompareResult;
  static constexpr std::string_view name = "CompareResult";
  // The data date of side b has two places in the reply, `dataDate` inside `b` and `dataDateB`
  // here, each taken from its own member.
  static constexpr auto fields =
      std::make_tuple(wire::required("a", &T::a), wire::required("b", &T::b), wire::required("summary", &T::summary),
                      wire::required("activities", &T::activities), wire::required("changes", &T::changes),
                      wire::optional("dataDateB", &T::data_date_b));
};

}  // namespace norvo::records

namespace norvo::wire {

Json compare_result_to_json(const CompareResult& result) { return wire_json(result); }

// Appends to whatever `out` already holds, so the caller places the value. After
// `out.key("comparison")` the object follows the colon without a comma, since key() marks the next
// value as first.
void write_compare_result(ReplyOut& out, const CompareResult& result) { write_reply(out, result); }

}  // namespace norvo::wire
