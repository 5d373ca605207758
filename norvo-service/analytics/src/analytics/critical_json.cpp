/*
 * Describes the critical path and trace results as wire records and turns them into JSON or a
 * reply. Each Record specialization pairs JSON keys with pointers to members and marks each key
 * required or optional. The functions at the end hand a whole result to the wire layer, which
 * works from these descriptions. The specializations stand ahead of those functions because C++
 * requires an explicit specialization to be declared before the first use that would instantiate
 * the template.
 */
#include "norvo/analytics/critical_json.hpp"

#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::records {

// Only the name is required, so a target can be described without an activity id, code or date.
template <>
struct Record<analytics::CriticalTarget> {
  using T = analytics::CriticalTarget;
  static constexpr std::string_view name = "CriticalTarget";
  // The key text is independent of the member name: renaming a member leaves the JSON as it is,
  // while editing the string changes what clients receive. A pointer to a member that no longer
  // exists fails to compile.
  static constexpr auto fields =
      std::make_tuple(wire::optional("activityId", &T::activity_id), wire::optional("code", &T::code),
                      wire::required("name", &T::name), wire::optional("date", &T::date));
};

template <>
struct Record<analytics::CriticalPath> {
  using T = analytics::CriticalPath;
  static constexpr std::string_view name = "CriticalPath";
  // The index and float are required but the dates are not, so a reader has to cope with a path
  // that lacks a start or finish.
  static constexpr auto fields =
      std::make_tuple(wire::required("index", &T::index), wire::required("floatDays", &T::float_days),
                      wire::required("activityIds", &T::activity_ids), wire::optional("start", &T::start),
                      wire::optional("finish", &T::finish));
};

template <>
struct Record<analytics::CriticalActivityRow> {
  using T = analytics::CriticalActivityRow;
  static constexpr std::string_view name = "CriticalActivityRow";
  // Engine values and their P6 counterparts sit side by side under separate keys. Both floats are
  // optional while both critical flags are required, so a row states its flags even where it has
  // no float. The path is optional too, so a row need not belong to one.
  static constexpr auto fields = std::make_tuple(
      wire::required("id", &T::id), wire::required("code", &T::code), wire::required("name", &T::name),
      wire::required("wbs", &T::wbs), wire::required("kind", &T::kind), wire::required("status", &T::status),
      wire::optional("start", &T::start), wire::optional("finish", &T::finish),
      wire::optional("lateStart", &T::late_start), wire::optional("lateFinish", &T::late_finish),
      wire::required("remainingDays", &T::remaining_days), wire::optional("totalFloatDays", &T::total_float_days),
      wire::optional("p6TotalFloatDays", &T::p6_total_float_days),
      wire::optional("floatToTargetDays", &T::float_to_target_days), wire::optional("path", &T::path),
      wire::required("critical", &T::critical), wire::required("p6Critical", &T::p6_critical),
      wire::required("nearCritical", &T::near_critical));
};

// The engine's link as the float paths and the logic trace answer it.
template <>
struct Record<cpm::CpmLinkResult> {
  using T = cpm::CpmLinkResult;
  static constexpr std::string_view name = "CpmLinkResult";
  // Lag and slack travel in hours, as the key suffixes say, unlike the floats of the activity
  // rows, which are in days.
  static constexpr auto fields = std::make_tuple(
      wire::required("predecessorId", &T::predecessor_id), wire::required("successorId", &T::successor_id),
      wire::required("kind", &T::kind), wire::required("lagHrs", &T::lag_hrs),
      wire::required("slackHrs", &T::slack_hrs), wire::required("driving", &T::driving));
};

// The four counts cover the combinations of two yes-or-no verdicts, and all are required, so a
// zero count is still part of the record.
template <>
struct Record<analytics::PathAgreement> {
  using T = analytics::PathAgreement;
  static constexpr std::string_view name = "PathAgreement";
  static constexpr auto fields =
      std::make_tuple(wire::required("both", &T::both), wire::required("norvoOnly", &T::norvo_only),
                      wire::required("p6Only", &T::p6_only), wire::required("neither", &T::neither));
};

template <>
struct Record<analytics::CriticalPathResult> {
  using T = analytics::CriticalPathResult;
  static constexpr std::string_view name = "CriticalPathResult";
  // The verdict is required but its note and both finish dates are optional, so a result without a
  // computed finish can still be described. The lists are required as well, which keeps an empty
  // list distinct from a missing key.
  static constexpr auto fields = std::make_tuple(
      wire::required("target", &T::target), wire::required("engineVerdict", &T::engine_verdict),
      wire::optional("engineNote", &T::engine_note), wire::optional("norvoFinish", &T::norvo_finish),
      wire::optional("p6Finish", &T::p6_finish), wire::required("dataDate", &T::data_date),
      wire::required("nearCriticalDays", &T::near_critical_days), wire::required("paths", &T::paths),
      wire::required("activities", &T::activities), wire::required("relationships", &T::relationships),
      wire::required("criticalCount", &T::critical_count), wire::required("nearCriticalCount", &T::near_critical_count),
      wire::required("incompleteCount", &T::incomplete_count), wire::required("agreement", &T::agreement),
      wire::required("targets", &T::targets), wire::required("truncated", &T::truncated));
};

// Uses the same keys for activities, relationships and truncation as the critical path result, so
// a client can read those parts of both answers alike.
template <>
struct Record<analytics::TraceResult> {
  using T = analytics::TraceResult;
  static constexpr std::string_view name = "TraceResult";
  static constexpr auto fields =
      std::make_tuple(wire::required("root", &T::root), wire::required("activities", &T::activities),
                      wire::required("relationships", &T::relationships), wire::required("truncated", &T::truncated));
};

}  // namespace norvo::records

namespace norvo::analytics {

// Builds a Json value for callers that want to hold or inspect the result; the write functions
// below send the same record description to a reply instead.
Json critical_path_result_to_json(const CriticalPathResult& result) { return wire::wire_json(result); }

Json trace_result_to_json(const TraceResult& result) { return wire::wire_json(result); }

// Because this and the Json form share one field list, a key added to the record reaches both
// without a change here.
void write_critical_path_result(wire::ReplyOut& out, const CriticalPathResult& result) {
  wire::write_reply(out, result);
}

void write_trace_result(wire::ReplyOut& out, const TraceResult& result) { wire::write_reply(out, result); }

}  // namespace norvo::analytics
