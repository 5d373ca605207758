/*
 * Turns the schedule view and the activity detail into JSON, either as a Json value or directly as
 * reply text. A field table per record type ties each key to its member, and both routes start
 * from that one table. Where a field needs a special form, the table names a pair of functions,
 * one for the value and one for the text; the two have to give the same form, so they change
 * together.
 */
#include "norvo/analytics/analysis_views_json.hpp"

#include "norvo/wire/model_json.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::analytics {
namespace {

// A label of `constraint_label`, or null.
Json constraint_label_json(const std::optional<std::string_view>& label) {
  // Copied into a string, so that the Json value owns its text.
  return label ? Json(std::string(*label)) : Json(nullptr);
}
void write_constraint_label(wire::ReplyOut& out, const std::optional<std::string_view>& label) {
  if (label)
    out.string(*label);
  else
    out.null_value();
}

// A relationship row as [predecessor id, successor id, kind, lag days].
Json view_relationship_to_json(const ViewRelationshipRow& r) {
  // A bare array leaves the keys out of each row, so a reader goes by place and the order is part
  // of the format. A link from 101 to 102 with a lag of 2 days has 101 first, 102 second and the
  // lag fourth.
  return Json::array({r.predecessor_id, r.successor_id, std::string(spelling(r.kind)), wire::json_number(r.lag_days)});
}
// Writes the same four places as `view_relationship_to_json`, in the same order; a place added in
// one belongs in the other.
void write_view_relationship(wire::ReplyOut& out, const ViewRelationshipRow& r) {
  out.begin_array();
  out.i64(r.predecessor_id);
  out.i64(r.successor_id);
  out.string(spelling(r.kind));
  out.number(r.lag_days);
  out.end_array();
}

// Activity codes and user-defined fields as lists of texts.
template <std::size_t N>
Json text_rows_to_json(const std::vector<std::array<std::string, N>>& rows) {
  return Json(rows);
}
// With no rows the loop is skipped and an empty array is written, not null.
template <std::size_t N>
void write_text_rows(wire::ReplyOut& out, const std::vector<std::array<std::string, N>>& rows) {
  out.begin_array();
  for (const auto& row : rows) {
    out.begin_array();
    for (const std::string& text : row) out.string(text);
    out.end_array();
  }
  out.end_array();
}

}  // namespace
}  // namespace norvo::analytics

namespace norvo::records {

// The keys are what readers of the reply see, so a member can be renamed without effect on them
// but a key cannot. Members that can be without a value are listed as optional. `constraint` goes
// through its own pair of functions, which also settle its null.
template <>
struct Record<analytics::ViewActivityRow> {
  using T = analytics::ViewActivityRow;
  static constexpr std::string_view name = "ViewActivityRow";
  static constexpr auto fields = std::make_tuple(
      wire::required("id", &T::id), wire::required("code", &T::code), wire::required("name", &T::name),
      wire::optional("wbsId", &T::wbs_id), wire::required("kind", &T::kind), wire::required("status", &T::status),
      wire::optional("start", &T::start), wire::optional("finish", &T::finish),
      wire::optional("earlyStart", &T::early_start), wire::optional("earlyFinish", &T::early_finish),
      wire::optional("lateStart", &T::late_start), wire::optional("lateFinish", &T::late_finish),
      wire::optional("baselineStart", &T::baseline_start), wire::optional("baselineFinish", &T::baseline_finish),
      wire::optional("actualStart", &T::actual_start), wire::optional("actualFinish", &T::actual_finish),
      wire::required("originalDurationDays", &T::original_duration_days),
      wire::required("remainingDurationDays", &T::remaining_duration_days),
      wire::optional("totalFloatDays", &T::total_float_days), wire::optional("freeFloatDays", &T::free_float_days),
      wire::required("percentComplete", &T::percent_complete), wire::required("critical", &T::critical),
      wire::optional("calendarId", &T::calendar_id),
      wire::optional<wire::ReplyBy<&analytics::constraint_label_json, &analytics::write_constraint_label>>(
          "constraint", &T::constraint),
      wire::optional("constraintDate", &T::constraint_date), wire::required("predecessorCount", &T::predecessor_count),
      wire::required("successorCount", &T::successor_count));
};

// `hoursPerDay` goes out as stored, so a reader that divides by it has to expect zero.
template <>
struct Record<analytics::ViewCalendarRow> {
  using T = analytics::ViewCalendarRow;
  static constexpr std::string_view name = "ViewCalendarRow";
  static constexpr auto fields =
      std::make_tuple(wire::required("id", &T::id), wire::required("name", &T::name), wire::required("kind", &T::kind),
                      wire::required("hoursPerDay", &T::hours_per_day), wire::required("workDays", &T::work_days),
                      wire::required("exceptions", &T::exceptions));
};

// Three ways of writing meet here: the project and the code types use the model's JSON, the
// relationships use the array form above, and the WBS nodes, activities and calendars use the
// tables of their rows. The table for WBS nodes comes with that row's header.
template <>
struct Record<analytics::ScheduleView> {
  using T = analytics::ScheduleView;
  static constexpr std::string_view name = "ScheduleView";
  static constexpr auto fields = std::make_tuple(
      wire::required<wire::ModelReply<Project>>("project", &T::project), wire::optional("dataDate", &T::data_date),
      wire::required("baselineSource", &T::baseline_source), wire::required("wbs", &T::wbs),
      wire::required("activities", &T::activities),
      wire::required<wire::ListReplyBy<&analytics::view_relationship_to_json, &analytics::write_view_relationship>>(
          "relationships", &T::relationships),
      wire::required("calendars", &T::calendars),
      wire::required<wire::ModelListReply<ActivityCodeType>>("codeTypes", &T::code_types));
};

// A link to an unknown activity carries a code such as "(external 42)" but no dates and no float,
// so those three are optional while the code is required.
template <>
struct Record<analytics::DetailLinkRow> {
  using T = analytics::DetailLinkRow;
  static constexpr std::string_view name = "DetailLinkRow";
  static constexpr auto fields = std::make_tuple(
      wire::required("activityId", &T::activity_id), wire::required("code", &T::code), wire::required("name", &T::name),
      wire::required("kind", &T::kind), wire::required("lagDays", &T::lag_days), wire::optional("start", &T::start),
      wire::optional("finish", &T::finish), wire::optional("totalFloatDays", &T::total_float_days),
      wire::required("external", &T::external));
};

// `kind` is optional because neither the assignment nor its resource may name one; `resource` has
// a text even then, as an assignment without a known resource gets a fixed label.
template <>
struct Record<analytics::DetailAssignmentRow> {
  using T = analytics::DetailAssignmentRow;
  static constexpr std::string_view name = "DetailAssignmentRow";
  static constexpr auto fields = std::make_tuple(
      wire::required("resource", &T::resource), wire::required("resourceCode", &T::resource_code),
      wire::optional("kind", &T::kind), wire::required("budgetedUnits", &T::budgeted_units),
      wire::required("actualUnits", &T::actual_units), wire::required("remainingUnits", &T::remaining_units),
      wire::required("budgetedCost", &T::budgeted_cost));
};

// A row of `codes` holds three texts (type, value, description) and a row of `udfs` two (label,
// value); the template arguments 3 and 2 have to match those arrays.
template <>
struct Record<analytics::ActivityDetail> {
  using T = analytics::ActivityDetail;
  static constexpr std::string_view name = "ActivityDetail";
  static constexpr auto fields = std::make_tuple(
      wire::required<wire::ModelReply<Activity>>("activity", &T::activity), wire::optional("calendar", &T::calendar),
      wire::required("wbsPath", &T::wbs_path), wire::required("predecessors", &T::predecessors),
      wire::required("successors", &T::successors), wire::required("assignments", &T::assignments),
      wire::required<wire::ReplyBy<&analytics::text_rows_to_json<3>, &analytics::write_text_rows<3>>>("codes",
                                                                                                      &T::codes),
      wire::required<wire::ReplyBy<&analytics::text_rows_to_json<2>, &analytics::write_text_rows<2>>>("udfs",
                                                                                                      &T::udfs));
};

}  // namespace norvo::records

namespace norvo::analytics {

Json schedule_view_to_json(const ScheduleView& view) { return wire::wire_json(view); }

Json activity_detail_to_json(const ActivityDetail& detail) { return wire::wire_json(detail); }

// The size passed along is an estimate: 1000 activities, 2000 links and 50 WBS nodes give 4096 +
// 700000 + 80000 + 6000 = 790096 bytes. Calendars and code types have no term of their own.
std::string schedule_view_text(const ScheduleView& view) {
  // An activity's row takes about 650 bytes, a link's about 30.
  return wire::reply_text_of(
      view, 4096 + view.activities.size() * 700 + view.relationships.size() * 40 + view.wbs.size() * 120);
}

std::string activity_detail_text(const ActivityDetail& detail) { return wire::reply_text_of(detail); }

}  // namespace norvo::analytics
