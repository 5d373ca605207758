/*
 * Describes a project overview as reply JSON. The Record tables cover the small rows and points
 * first and then ProjectOverview, which gathers them with the project, the health report and the
 * risk indicators. The last three have their own conversions and do not use a table from here. At
 * the end one function builds a Json value and the other writes the same overview into a ReplyOut.
 */
#include "norvo/wire/health_json.hpp"
#include "norvo/wire/model_json.hpp"
#include "norvo/wire/overview_result.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::wire {
namespace {

// Written as [label, count, text], not as an object.
Json risk_to_json(const RiskIndicator& r) { return Json::array({r.label, r.count, r.text}); }

}  // namespace
}  // namespace norvo::wire

namespace norvo::records {

template <>
struct Record<wire::NotedDate> {
  using T = wire::NotedDate;
  static constexpr std::string_view name = "NotedDate";
  // Value and note are both optional, so a note can stand where there is no date, for example to
  // say why it is missing. Readers must not assume that either is there.
  static constexpr auto fields = std::make_tuple(wire::optional("value", &T::value), wire::optional("note", &T::note));
};

template <>
struct Record<wire::NotedNumber> {
  using T = wire::NotedNumber;
  static constexpr std::string_view name = "NotedNumber";
  // Follows the same pattern as NotedDate, with a number for the value. The optional value keeps
  // an unknown figure apart from a real 0.
  static constexpr auto fields = std::make_tuple(wire::optional("value", &T::value), wire::optional("note", &T::note));
};

template <>
struct Record<wire::FloatBucket> {
  using T = wire::FloatBucket;
  static constexpr std::string_view name = "FloatBucket";
  // The label is sent as ready text, and the limits of the bucket are not sent as numbers, so a
  // reader cannot work them out except from the label.
  static constexpr auto fields =
      std::make_tuple(wire::required("label", &T::label), wire::required("count", &T::count));
};

template <>
struct Record<wire::SCurvePoint> {
  using T = wire::SCurvePoint;
  static constexpr std::string_view name = "SCurvePoint";
  // Both percentages are required at each date, so the planned and forecast curves share one set
  // of dates and neither can have a gap.
  static constexpr auto fields =
      std::make_tuple(wire::required("date", &T::date), wire::required("plannedPct", &T::planned_pct),
                      wire::required("forecastPct", &T::forecast_pct));
};

template <>
struct Record<wire::UpcomingMilestone> {
  using T = wire::UpcomingMilestone;
  static constexpr std::string_view name = "UpcomingMilestone";
  // The dates, the variance and the float may have no value, but critical is required, so a reader
  // should use that flag and not work it out from totalFloatDays.
  static constexpr auto fields =
      std::make_tuple(wire::required("id", &T::id), wire::required("code", &T::code), wire::required("name", &T::name),
                      wire::optional("date", &T::date), wire::optional("planned", &T::planned),
                      wire::optional("varianceDays", &T::variance_days),
                      wire::optional("totalFloatDays", &T::total_float_days), wire::required("critical", &T::critical));
};

template <>
struct Record<wire::WbsProgressRow> {
  using T = wire::WbsProgressRow;
  static constexpr std::string_view name = "WbsProgressRow";
  // The counts are required and the two dates optional, so a row can report its activities without
  // having a start or finish. There is no key for activities not started.
  static constexpr auto fields =
      std::make_tuple(wire::required("id", &T::id), wire::required("code", &T::code), wire::required("name", &T::name),
                      wire::required("activities", &T::activities), wire::required("completed", &T::completed),
                      wire::required("inProgress", &T::in_progress), wire::required("critical", &T::critical),
                      wire::optional("start", &T::start), wire::optional("finish", &T::finish),
                      wire::required("percentComplete", &T::percent_complete));
};

template <>
struct Record<wire::ProjectOverview> {
  using T = wire::ProjectOverview;
  static constexpr std::string_view name = "ProjectOverview";
  // Every member is required, so gaps are expressed inside the values, not by leaving out a key.
  // ListReplyBy is used for the risk indicators because risk_to_json converts one element, while
  // the health report is converted whole by ReplyBy. nearCriticalThresholdDays travels with the
  // nearCritical count, so that the number can be read with the limit it belongs to.
  static constexpr auto fields = std::make_tuple(
      wire::required<wire::ModelReply<Project>>("project", &T::project),
      wire::required("hoursPerDay", &T::hours_per_day), wire::required("plannedFinish", &T::planned_finish),
      wire::required("forecastFinish", &T::forecast_finish), wire::required("baselineFinish", &T::baseline_finish),
      wire::required("baselineSource", &T::baseline_source),
      wire::required("scheduleVarianceDays", &T::schedule_variance_days),
      wire::required("totalActivities", &T::total_activities), wire::required("completed", &T::completed),
      wire::required("inProgress", &T::in_progress), wire::required("notStarted", &T::not_started),
      wire::required("milestones", &T::milestones), wire::required("loeAndSummary", &T::loe_and_summary),
      wire::required("critical", &T::critical), wire::required("nearCritical", &T::near_critical),
      wire::required("nearCriticalThresholdDays", &T::near_critical_threshold_days),
      wire::required("floatDistribution", &T::float_distribution), wire::required("plannedPct", &T::planned_pct),
      wire::required("actualPct", &T::actual_pct), wire::required("sCurve", &T::s_curve),
      wire::required("upcomingMilestones", &T::upcoming_milestones), wire::required("wbsBreakdown", &T::wbs_breakdown),
      wire::required<wire::ReplyBy<&wire::health_report_to_json, &wire::write_health_report>>("health", &T::health),
      wire::required<wire::ListReplyBy<&wire::risk_to_json>>("riskIndicators", &T::risk_indicators),
      wire::required("relationshipCount", &T::relationship_count),
      wire::required("resourceAssignmentCount", &T::resource_assignment_count),
      wire::required("hasCostData", &T::has_cost_data), wire::required("importWarnings", &T::import_warnings),
      wire::required("scheduledActivities", &T::scheduled_activities));
};

}  // namespace norvo::records

namespace norvo::wire {

Json project_overview_to_json(const ProjectOverview& overview) { return wire_json(overview); }

void write_project_overview(ReplyOut& out, const ProjectOverview& overview) { write_reply(out, overview); }

}  // namespace norvo::wire
