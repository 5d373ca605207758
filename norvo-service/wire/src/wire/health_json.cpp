/*
 * Turns a schedule health report into reply JSON, either as a Json tree or written directly to the
 * output. Field tables describe the records, while the reasons of a check and the activities of a
 * report are objects keyed by activity id, so each has a pair of functions attached through
 * `ReplyBy`. The order of the file matters: the activity functions are declared before the
 * report's table takes their addresses and defined after the activity table they write with.
 */
#include "norvo/wire/health_json.hpp"

#include "norvo/text/number.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::wire {
namespace {

// The reasons of a check keyed by the activity id in decimal text.
Json details_to_json(const HealthReasons& details) {
  // JSON keys are text, so id 101 becomes "101". Keys compare as text too: "10" sorts ahead of
  // "9".
  Json o = Json::object();
  for (const auto& [id, reason] : details) o[int_text(id)] = reason;
  return o;
}

void write_details(ReplyOut& out, const HealthReasons& details) {
  std::vector<std::pair<std::string, const std::string*>> entries;
  entries.reserve(details.size());
  // Each entry owns its key text but only points at the reason, which avoids copying it. The loop
  // must bind by reference, because a copy would leave the pointer dangling after each pass.
  for (const auto& [id, reason] : details) entries.emplace_back(int_text(id), &reason);
  write_keyed_object(out, std::move(entries), [](ReplyOut& o, const std::string& reason) { o.string(reason); });
}

// Declared early because the HealthReport table needs their addresses as template arguments, while
// their bodies need the HealthActivity table, which comes later.
Json health_activities_to_json(const std::vector<HealthActivity>& activities);
void write_health_activities(ReplyOut& out, const std::vector<HealthActivity>& activities);

}  // namespace
}  // namespace norvo::wire

namespace norvo::records {

template <>
struct Record<wire::HealthCheck> {
  using T = wire::HealthCheck;
  static constexpr std::string_view name = "HealthCheck";
  // `value` and `passed` are optional, so a check without a measurement or a verdict can be told
  // from one that measured zero or failed.
  static constexpr auto fields = std::make_tuple(
      wire::required("id", &T::id), wire::optional("dcma", &T::dcma), wire::required("category", &T::category),
      wire::required("name", &T::name), wire::required("description", &T::description),
      wire::optional("value", &T::value), wire::required("unit", &T::unit), wire::required("threshold", &T::threshold),
      wire::optional("passed", &T::passed), wire::required("flagged", &T::flagged),
      wire::required("population", &T::population), wire::required("activityIds", &T::activity_ids),
      wire::required<wire::ReplyBy<&wire::details_to_json, &wire::write_details>>("details", &T::details),
      wire::optional("note", &T::note));
};

template <>
struct Record<wire::CriticalPathTest> {
  using T = wire::CriticalPathTest;
  static constexpr std::string_view name = "CriticalPathTest";
  // Only the delay and the engine's verdict are required. The activity, the finishes and the slip
  // can be empty, so a test that lacks them can still be reported.
  static constexpr auto fields =
      std::make_tuple(wire::optional("activityId", &T::activity_id), wire::optional("activityCode", &T::activity_code),
                      wire::required("delayDays", &T::delay_days), wire::optional("finishBefore", &T::finish_before),
                      wire::optional("finishAfter", &T::finish_after), wire::optional("slipDays", &T::slip_days),
                      wire::optional("passed", &T::passed), wire::required("engineVerdict", &T::engine_verdict),
                      wire::optional("engineNote", &T::engine_note));
};

template <>
struct Record<wire::HealthActivity> {
  using T = wire::HealthActivity;
  static constexpr std::string_view name = "HealthActivity";
  static constexpr auto fields = std::make_tuple(
      wire::required("id", &T::id), wire::required("code", &T::code), wire::required("name", &T::name),
      wire::required("kind", &T::kind), wire::required("status", &T::status), wire::required("wbs", &T::wbs),
      wire::optional("start", &T::start), wire::optional("finish", &T::finish),
      wire::required("originalDurationDays", &T::original_duration_days),
      wire::optional("totalFloatDays", &T::total_float_days));
};

template <>
struct Record<wire::HealthReport> {
  using T = wire::HealthReport;
  static constexpr std::string_view name = "HealthReport";
  // Comes after the tables of the records it contains. `thresholds` and `activities` name a tree
  // builder and a direct writer each, and the two must produce the same content, since either
  // reply form may be asked for.
  static constexpr auto fields = std::make_tuple(
      wire::optional("score", &T::score), wire::required("checksPassed", &T::checks_passed),
      wire::required("checksApplicable", &T::checks_applicable), wire::required("checks", &T::checks),
      wire::required("basis", &T::basis),
      wire::required<wire::ReplyBy<&wire::thresholds_to_json, &wire::write_thresholds>>("thresholds", &T::thresholds),
      wire::required<wire::ReplyBy<&wire::health_activities_to_json, &wire::write_health_activities>>("activities",
                                                                                                      &T::activities),
      wire::optional("criticalPathTest", &T::critical_path_test), wire::optional("dataDate", &T::data_date),
      wire::required("population", &T::population));
};

}  // namespace norvo::records

namespace norvo::wire {
namespace {

// The activities keyed by their id in decimal text.
Json health_activities_to_json(const std::vector<HealthActivity>& activities) {
  Json o = Json::object();
  // Assigning by key means a repeated id would replace the earlier activity, so ids are expected
  // to be distinct within a report.
  for (const HealthActivity& a : activities) o[int_text(a.id)] = wire_json(a);
  return o;
}

void write_health_activities(ReplyOut& out, const std::vector<HealthActivity>& activities) {
  std::vector<std::pair<std::string, const HealthActivity*>> entries;
  entries.reserve(activities.size());
  // The pointers refer to elements of the caller's vector, which must not change until the object
  // has been written.
  for (const HealthActivity& a : activities) entries.emplace_back(int_text(a.id), &a);
  write_keyed_object(out, std::move(entries), [](ReplyOut& o, const HealthActivity& a) { write_reply(o, a); });
}

}  // namespace

Json health_report_to_json(const wire::HealthReport& report) { return wire_json(report); }

void write_health_report(ReplyOut& out, const wire::HealthReport& report) { write_reply(out, report); }

}  // namespace norvo::wire
