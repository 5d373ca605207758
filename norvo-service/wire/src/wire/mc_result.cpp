#include "norvo/wire/mc_result.hpp"

#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {

namespace {

Json finish_to_json(const FinishStats& f) {
  Json o = Json::object();
  json_field_f64(o, "meanDays", f.mean_days);
  json_field_f64(o, "stdevDays", f.stdev_days);
  json_field_datetime_list(o, "percentiles", f.percentiles);
  json_field_datetime(o, "mean", f.mean);
  json_field_datetime(o, "min", f.min);
  json_field_datetime(o, "max", f.max);
  return o;
}

Json finish_bins_to_json(const std::vector<FinishBin>& bins) {
  Json list = Json::array();
  for (const FinishBin& b : bins) {
    Json o = Json::object();
    json_field_datetime(o, "from", b.from);
    json_field_datetime(o, "to", b.to);
    json_field_u64(o, "count", b.count);
    json_field_f64(o, "cumulativePct", b.cumulative_pct);
    list.push_back(std::move(o));
  }
  return list;
}

Json milestones_to_json(const std::vector<MilestoneStats>& rows) {
  Json list = Json::array();
  for (const MilestoneStats& m : rows) {
    Json o = Json::object();
    json_field_string(o, "code", m.code);
    json_field_string(o, "name", m.name);
    json_field_opt_datetime(o, "deterministic", m.deterministic);
    json_field_opt_f64(o, "confidencePct", m.confidence_pct);
    json_field_datetime(o, "p10", m.p10);
    json_field_datetime(o, "p50", m.p50);
    json_field_datetime(o, "p80", m.p80);
    json_field_datetime(o, "p90", m.p90);
    json_field_datetime(o, "mean", m.mean);
    list.push_back(std::move(o));
  }
  return list;
}

Json activities_to_json(const std::vector<ActivityStats>& rows) {
  Json list = Json::array();
  for (const ActivityStats& a : rows) {
    Json o = Json::object();
    json_field_string(o, "code", a.code);
    json_field_string(o, "name", a.name);
    json_field_f64(o, "criticalityPct", a.criticality_pct);
    json_field_opt_f64(o, "correlation", a.correlation);
    json_field_opt_f64(o, "cruciality", a.cruciality);
    json_field_f64(o, "baseDays", a.base_days);
    json_field_f64(o, "meanDays", a.mean_days);
    json_field_bool(o, "uncertain", a.uncertain);
    list.push_back(std::move(o));
  }
  return list;
}

Json risks_to_json(const std::vector<RiskImpact>& rows) {
  Json list = Json::array();
  for (const RiskImpact& r : rows) {
    Json o = Json::object();
    json_field_string(o, "id", r.id);
    json_field_string(o, "code", r.code);
    json_field_string(o, "title", r.title);
    json_field_f64(o, "probabilityPct", r.probability_pct);
    json_field_f64(o, "occurredPct", r.occurred_pct);
    json_field_opt_datetime(o, "meanFinishWith", r.mean_finish_with);
    json_field_opt_datetime(o, "meanFinishWithout", r.mean_finish_without);
    json_field_opt_f64(o, "meanImpactDays", r.mean_impact_days);
    json_field_opt_f64(o, "expectedDays", r.expected_days);
    list.push_back(std::move(o));
  }
  return list;
}

Json convergence_to_json(const std::vector<ConvergencePoint>& points) {
  Json list = Json::array();
  for (const ConvergencePoint& p : points) {
    Json o = Json::object();
    json_field_u64(o, "iteration", p.iteration);
    json_field_f64(o, "meanDays", p.mean_days);
    json_field_f64(o, "p80Days", p.p80_days);
    list.push_back(std::move(o));
  }
  return list;
}

Json cost_to_json(const CostStats& c) {
  Json o = Json::object();
  json_field_f64(o, "deterministic", c.deterministic);
  json_field_value(o, "deterministicBreakdown", cost_breakdown_to_json(c.deterministic_breakdown));
  json_field_value(o, "meanBreakdown", cost_breakdown_to_json(c.mean_breakdown));
  json_field_f64(o, "confidencePct", c.confidence_pct);
  json_field_f64(o, "mean", c.mean);
  json_field_f64(o, "stdev", c.stdev);
  json_field_f64_list(o, "percentiles", c.percentiles);
  Json bins = Json::array();
  for (const CostBin& b : c.histogram) {
    Json bin = Json::object();
    json_field_f64(bin, "from", b.from);
    json_field_f64(bin, "to", b.to);
    json_field_u64(bin, "count", b.count);
    json_field_f64(bin, "cumulativePct", b.cumulative_pct);
    bins.push_back(std::move(bin));
  }
  json_field_value(o, "histogram", std::move(bins));
  json_field_opt_f64(o, "budget", c.budget);
  json_field_opt_f64(o, "budgetConfidencePct", c.budget_confidence_pct);
  json_field_datetime(o, "jointDate", c.joint_date);
  json_field_f64(o, "jointBudget", c.joint_budget);
  json_field_f64(o, "jointConfidencePct", c.joint_confidence_pct);
  Json scatter = Json::array();
  for (const CostPoint& p : c.scatter) scatter.push_back(Json::array({json_datetime(p.finish), json_number(p.cost)}));
  json_field_value(o, "scatter", std::move(scatter));
  json_field_bool(o, "costData", c.cost_data);
  return o;
}

}  // namespace

Json cost_breakdown_to_json(const CostBreakdown& b) {
  Json o = Json::object();
  json_field_f64(o, "labour", b.labour);
  json_field_f64(o, "nonlabour", b.nonlabour);
  json_field_f64(o, "indirect", b.indirect);
  json_field_f64(o, "riskEvents", b.risk_events);
  json_field_f64(o, "escalation", b.escalation);
  return o;
}

Json mc_result_to_json(const McResult& r) {
  Json o = Json::object();
  json_field_u64(o, "iterations", r.iterations);
  json_field_u64(o, "seed", r.seed);
  json_field_u64(o, "threads", r.threads);
  json_field_f64(o, "elapsedMs", r.elapsed_ms);
  json_field_bool(o, "cancelled", r.cancelled);
  json_field_datetime(o, "dataDate", r.data_date);
  json_field_opt_datetime(o, "deterministicFinish", r.deterministic_finish);
  json_field_f64(o, "deterministicConfidencePct", r.deterministic_confidence_pct);
  json_field_opt_datetime(o, "p6Finish", r.p6_finish);
  json_field_opt_datetime(o, "target", r.target);
  json_field_opt_f64(o, "targetConfidencePct", r.target_confidence_pct);
  json_field_value(o, "finish", finish_to_json(r.finish));
  json_field_value(o, "histogram", finish_bins_to_json(r.histogram));
  json_field_value(o, "milestones", milestones_to_json(r.milestones));
  json_field_value(o, "activities", activities_to_json(r.activities));
  json_field_value(o, "risks", risks_to_json(r.risks));
  json_field_value(o, "convergence", convergence_to_json(r.convergence));
  json_field_bool(o, "converged", r.converged);
  json_field_u64(o, "uncertainActivities", r.uncertain_activities);
  json_field_u64(o, "networkActivities", r.network_activities);
  json_field_string_list(o, "warnings", r.warnings);
  json_field_value(o, "cost", r.cost ? cost_to_json(*r.cost) : Json(nullptr));
  return o;
}

}  // namespace norvo::wire
