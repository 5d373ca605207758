/*
 * Describes the result of a Monte Carlo run as reply JSON, with its finish dates, milestones,
 * activities, risks, convergence and optional cost part. The Record tables give the wire keys for
 * each nested type and end in McResult, which the two functions at the bottom pass to the generic
 * writer. One builds a Json value and the other writes into a ReplyOut as it goes. The scatter
 * list has its own pair of functions because its points are arrays and not objects.
 */
#include "norvo/wire/mc_result.hpp"

#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::wire {
namespace {

// A scatter point is written as [finish, cost].
Json scatter_to_json(const std::vector<CostPoint>& points) {
  // Starting from Json::array() makes an empty list come out as [] and not as null. Two points
  // give [[finish1, cost1], [finish2, cost2]].
  Json list = Json::array();
  for (const CostPoint& p : points) list.push_back(Json::array({json_datetime(p.finish), json_number(p.cost)}));
  return list;
}

// Streams the same shape as scatter_to_json, so a change to the order or form of a point must be
// made in both. Each begin_array needs its end_array: the outer pair frames the list, the inner
// pair one point.
void write_scatter(ReplyOut& out, const std::vector<CostPoint>& points) {
  out.begin_array();
  for (const CostPoint& p : points) {
    out.begin_array();
    out.datetime(p.finish);
    out.number(p.cost);
    out.end_array();
  }
  out.end_array();
}

}  // namespace
}  // namespace norvo::wire

namespace norvo::records {

template <>
struct Record<wire::CostBreakdown> {
  using T = wire::CostBreakdown;
  static constexpr std::string_view name = "CostBreakdown";
  // The parts are sent without a total, so a reader who wants one has to add up the five members
  // or use the figures in CostStats.
  static constexpr auto fields =
      std::make_tuple(wire::required("labour", &T::labour), wire::required("nonlabour", &T::nonlabour),
                      wire::required("indirect", &T::indirect), wire::required("riskEvents", &T::risk_events),
                      wire::required("escalation", &T::escalation));
};

template <>
struct Record<wire::FinishStats> {
  using T = wire::FinishStats;
  static constexpr std::string_view name = "FinishStats";
  // The mean is sent twice, as meanDays and as mean, while the spread is given in days only. A
  // change to how the mean is worked out has to reach both members.
  static constexpr auto fields =
      std::make_tuple(wire::required("meanDays", &T::mean_days), wire::required("stdevDays", &T::stdev_days),
                      wire::required("percentiles", &T::percentiles), wire::required("mean", &T::mean),
                      wire::required("min", &T::min), wire::required("max", &T::max));
};

template <>
struct Record<wire::FinishBin> {
  using T = wire::FinishBin;
  static constexpr std::string_view name = "FinishBin";
  // Each bin carries its own count and a cumulative percentage, so a reader can draw the histogram
  // and the rising curve without summing the bins.
  static constexpr auto fields =
      std::make_tuple(wire::required("from", &T::from), wire::required("to", &T::to),
                      wire::required("count", &T::count), wire::required("cumulativePct", &T::cumulative_pct));
};

template <>
struct Record<wire::MilestoneStats> {
  using T = wire::MilestoneStats;
  static constexpr std::string_view name = "MilestoneStats";
  // The percentiles are fixed keys here, unlike the percentiles member of FinishStats. Only
  // deterministic and confidencePct may have no value, and the simulated dates are required.
  static constexpr auto fields = std::make_tuple(
      wire::required("code", &T::code), wire::required("name", &T::name),
      wire::optional("deterministic", &T::deterministic), wire::optional("confidencePct", &T::confidence_pct),
      wire::required("p10", &T::p10), wire::required("p50", &T::p50), wire::required("p80", &T::p80),
      wire::required("p90", &T::p90), wire::required("mean", &T::mean));
};

template <>
struct Record<wire::ActivityStats> {
  using T = wire::ActivityStats;
  static constexpr std::string_view name = "ActivityStats";
  // The criticality is required, but correlation and cruciality are optional, so a reader must be
  // ready for an activity that has the first without the other two.
  static constexpr auto fields = std::make_tuple(
      wire::required("code", &T::code), wire::required("name", &T::name),
      wire::required("criticalityPct", &T::criticality_pct), wire::optional("correlation", &T::correlation),
      wire::optional("cruciality", &T::cruciality), wire::required("baseDays", &T::base_days),
      wire::required("meanDays", &T::mean_days), wire::required("uncertain", &T::uncertain));
};

template <>
struct Record<wire::RiskImpact> {
  using T = wire::RiskImpact;
  static constexpr std::string_view name = "RiskImpact";
  // probabilityPct and occurredPct are separate members, so the stated chance can be compared with
  // the share seen in the run. The means with and without the risk are optional, as are the two
  // figures in days: a risk that occurs in every iteration, for instance, leaves no iterations to
  // average without it.
  static constexpr auto fields = std::make_tuple(
      wire::required("id", &T::id), wire::required("code", &T::code), wire::required("title", &T::title),
      wire::required("probabilityPct", &T::probability_pct), wire::required("occurredPct", &T::occurred_pct),
      wire::optional("meanFinishWith", &T::mean_finish_with),
      wire::optional("meanFinishWithout", &T::mean_finish_without),
      wire::optional("meanImpactDays", &T::mean_impact_days), wire::optional("expectedDays", &T::expected_days));
};

template <>
struct Record<wire::ConvergencePoint> {
  using T = wire::ConvergencePoint;
  static constexpr std::string_view name = "ConvergencePoint";
  // Each point ties an iteration to the mean and the P80 in days, which lets a reader see whether
  // the two figures settle as the run goes on.
  static constexpr auto fields =
      std::make_tuple(wire::required("iteration", &T::iteration), wire::required("meanDays", &T::mean_days),
                      wire::required("p80Days", &T::p80_days));
};

template <>
struct Record<wire::CostBin> {
  using T = wire::CostBin;
  static constexpr std::string_view name = "CostBin";
  // The keys are the same as in FinishBin, so one reader can handle both histograms, but the type
  // is separate and a key added there does not appear here.
  static constexpr auto fields =
      std::make_tuple(wire::required("from", &T::from), wire::required("to", &T::to),
                      wire::required("count", &T::count), wire::required("cumulativePct", &T::cumulative_pct));
};

template <>
struct Record<wire::CostStats> {
  using T = wire::CostStats;
  static constexpr std::string_view name = "CostStats";
  // budget and budgetConfidencePct are optional, yet the joint date, budget and confidence are
  // required, so they need values even when no budget was given. The scatter names both of its
  // functions, which must be declared above this point to serve as template arguments.
  static constexpr auto fields = std::make_tuple(
      wire::required("deterministic", &T::deterministic),
      wire::required("deterministicBreakdown", &T::deterministic_breakdown),
      wire::required("meanBreakdown", &T::mean_breakdown), wire::required("confidencePct", &T::confidence_pct),
      wire::required("mean", &T::mean), wire::required("stdev", &T::stdev),
      wire::required("percentiles", &T::percentiles), wire::required("histogram", &T::histogram),
      wire::optional("budget", &T::budget), wire::optional("budgetConfidencePct", &T::budget_confidence_pct),
      wire::required("jointDate", &T::joint_date), wire::required("jointBudget", &T::joint_budget),
      wire::required("jointConfidencePct", &T::joint_confidence_pct),
      wire::required<wire::ReplyBy<&wire::scatter_to_json, &wire::write_scatter>>("scatter", &T::scatter),
      wire::required("costData", &T::cost_data));
};

template <>
struct Record<wire::McResult> {
  using T = wire::McResult;
  static constexpr std::string_view name = "McResult";
  // The seed and threads are required here although McConfig has them optional and defaulted, so
  // the reply carries a seed even if the request left it out. The target and its confidence are
  // both optional, and so is cost, which holds the whole CostStats part.
  static constexpr auto fields = std::make_tuple(
      wire::required("iterations", &T::iterations), wire::required("seed", &T::seed),
      wire::required("threads", &T::threads), wire::required("elapsedMs", &T::elapsed_ms),
      wire::required("cancelled", &T::cancelled), wire::required("dataDate", &T::data_date),
      wire::optional("deterministicFinish", &T::deterministic_finish),
      wire::required("deterministicConfidencePct", &T::deterministic_confidence_pct),
      wire::optional("p6Finish", &T::p6_finish), wire::optional("target", &T::target),
      wire::optional("targetConfidencePct", &T::target_confidence_pct), wire::required("finish", &T::finish),
      wire::required("histogram", &T::histogram), wire::required("milestones", &T::milestones),
      wire::required("activities", &T::activities), wire::required("risks", &T::risks),
      wire::required("convergence", &T::convergence), wire::required("converged", &T::converged),
      wire::required("uncertainActivities", &T::uncertain_activities),
      wire::required("networkActivities", &T::network_activities), wire::required("warnings", &T::warnings),
      wire::optional("cost", &T::cost));
};

}  // namespace norvo::records

namespace norvo::wire {

Json mc_result_to_json(const McResult& r) { return wire_json(r); }

void write_mc_result(ReplyOut& out, const McResult& r) { write_reply(out, r); }

}  // namespace norvo::wire
