// The table catalogue (see catalogue.hpp). Generated once from the layout description and kept by
// hand since; one line per column.
#include "norvo/bi/catalogue.hpp"

namespace norvo::bi {
namespace {

// Row builders fill cells by position after pk, so here cell 0 is dataset_id and cell 11 is
// project_label. The writer does not check a cell against its column's type, so a column inserted
// in the middle silently shifts the later values unless the builder changes with it. A column
// appended at the end stays null until its builder fills it. The last flag is true on pk and the
// integer id columns.
constexpr BiColumnDef k_projects[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"dataset_id", "Dataset Key", BiColumnType::Integer, true},
    {"project_id", "Project Object Id", BiColumnType::Integer, true},
    {"project_code", "Project ID", BiColumnType::Text, false},
    {"project_name", "Project Name", BiColumnType::Text, false},
    {"source", "Data Source", BiColumnType::Text, false},
    {"data_date", "Data Date", BiColumnType::Date, false},
    {"plan_start", "Planned Start", BiColumnType::Date, false},
    {"p6_finish", "P6 Finish", BiColumnType::Date, false},
    {"must_finish", "Must Finish By", BiColumnType::Date, false},
    {"health_score", "Health Score", BiColumnType::Real, false},
    {"synced_at", "Synced At", BiColumnType::Date, false},
    {"project_label", "Project", BiColumnType::Text, false},
};
// parent_wbs_id refers to another row's wbs_id in this same table. That link is not among the
// model relationships, so the hierarchy reaches a report through wbs_path, top_wbs and level.
constexpr BiColumnDef k_wbs[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"wbs_id", "WBS Key", BiColumnType::Integer, true},
    {"parent_wbs_id", "Parent WBS Key", BiColumnType::Integer, true},
    {"wbs_code", "WBS Code", BiColumnType::Text, false},
    {"wbs_name", "WBS Name", BiColumnType::Text, false},
    {"wbs_path", "WBS Path", BiColumnType::Text, false},
    {"top_wbs", "Top WBS", BiColumnType::Text, false},
    {"level", "WBS Level", BiColumnType::Integer, false},
};
// bi_denormalise copies the activity code, name, top WBS and finish from these rows into other
// tables, so they must be written before it runs. The schema text also names this table, pk and
// activity_id literally for its extra index, so renaming any of them means changing that SQL as
// well.
constexpr BiColumnDef k_activities[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"activity_id", "Activity Key", BiColumnType::Integer, true},
    {"activity_code", "Activity ID", BiColumnType::Text, false},
    {"activity_name", "Activity Name", BiColumnType::Text, false},
    {"wbs_id", "WBS Key", BiColumnType::Integer, true},
    {"wbs_path", "WBS Path", BiColumnType::Text, false},
    {"top_wbs", "Top WBS", BiColumnType::Text, false},
    {"activity_type", "Activity Type", BiColumnType::Text, false},
    {"status", "Status", BiColumnType::Text, false},
    {"calendar", "Calendar", BiColumnType::Text, false},
    {"orig_dur_d", "Original Duration (d)", BiColumnType::Real, false},
    {"rem_dur_d", "Remaining Duration (d)", BiColumnType::Real, false},
    {"pct_complete", "Physical % Complete", BiColumnType::Real, false},
    {"start", "Start", BiColumnType::Date, false},
    {"finish", "Finish", BiColumnType::Date, false},
    {"actual_start", "Actual Start", BiColumnType::Date, false},
    {"actual_finish", "Actual Finish", BiColumnType::Date, false},
    {"early_start", "Early Start", BiColumnType::Date, false},
    {"early_finish", "Early Finish", BiColumnType::Date, false},
    {"late_start", "Late Start", BiColumnType::Date, false},
    {"late_finish", "Late Finish", BiColumnType::Date, false},
    {"planned_start", "Planned Start", BiColumnType::Date, false},
    {"planned_finish", "Planned Finish", BiColumnType::Date, false},
    {"total_float_d", "Total Float (d)", BiColumnType::Real, false},
    {"free_float_d", "Free Float (d)", BiColumnType::Real, false},
    {"is_critical", "Is Critical", BiColumnType::Boolean, false},
    {"is_near_critical", "Is Near Critical", BiColumnType::Boolean, false},
    {"is_longest_path", "On Longest Path", BiColumnType::Boolean, false},
    {"is_milestone", "Is Milestone", BiColumnType::Boolean, false},
    {"constraint_type", "Primary Constraint", BiColumnType::Text, false},
    {"constraint_date", "Constraint Date", BiColumnType::Date, false},
    {"budget_cost", "Budgeted Cost", BiColumnType::Real, false},
    {"actual_cost", "Actual Cost", BiColumnType::Real, false},
    {"remaining_cost", "Remaining Cost", BiColumnType::Real, false},
    {"eac_cost", "At Completion Cost", BiColumnType::Real, false},
};
// Of the two activity keys, just the successor is joined to Activity in the model, because Power
// BI allows one active relationship between two tables. The predecessor is still readable through
// pred_code.
constexpr BiColumnDef k_relationships[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"rel_id", "Relationship Key", BiColumnType::Integer, true},
    {"pred_activity_id", "Predecessor Key", BiColumnType::Integer, true},
    {"succ_activity_id", "Successor Key", BiColumnType::Integer, true},
    {"pred_code", "Predecessor", BiColumnType::Text, false},
    {"succ_code", "Successor", BiColumnType::Text, false},
    {"rel_type", "Relationship Type", BiColumnType::Text, false},
    {"lag_d", "Lag (d)", BiColumnType::Real, false},
};
// resource_id is the target of both the assignment and the loading relationships, so it must stay
// unique among the rows a model loads.
constexpr BiColumnDef k_resources[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"resource_id", "Resource Key", BiColumnType::Integer, true},
    {"resource_code", "Resource ID", BiColumnType::Text, false},
    {"resource_name", "Resource Name", BiColumnType::Text, false},
    {"resource_type", "Resource Type", BiColumnType::Text, false},
};
// The cost labels here repeat those of the activities table. A label therefore identifies a column
// only together with its table's display name.
constexpr BiColumnDef k_assignments[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"assignment_id", "Assignment Key", BiColumnType::Integer, true},
    {"activity_id", "Activity Key", BiColumnType::Integer, true},
    {"resource_id", "Resource Key", BiColumnType::Integer, true},
    {"budget_units", "Budgeted Units", BiColumnType::Real, false},
    {"actual_units", "Actual Units", BiColumnType::Real, false},
    {"remaining_units", "Remaining Units", BiColumnType::Real, false},
    {"budget_cost", "Budgeted Cost", BiColumnType::Real, false},
    {"actual_cost", "Actual Cost", BiColumnType::Real, false},
    {"remaining_cost", "Remaining Cost", BiColumnType::Real, false},
};
// An activity with a phase code and an area code takes two rows, so activity_id repeats here and
// can serve only as the many side of a relationship.
constexpr BiColumnDef k_activity_codes[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"activity_id", "Activity Key", BiColumnType::Integer, true},
    {"code_type", "Code Type", BiColumnType::Text, false},
    {"code_value", "Code Value", BiColumnType::Text, false},
    {"code_description", "Code Description", BiColumnType::Text, false},
};
// check_id is text, unlike the other keys the model joins on, and its key flag is false although
// health_flags relates to it. The threshold is also text, so it cannot be compared numerically
// with value.
constexpr BiColumnDef k_health_checks[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"check_id", "Check Key", BiColumnType::Text, false},
    {"check_name", "Check", BiColumnType::Text, false},
    {"category", "Category", BiColumnType::Text, false},
    {"dcma", "DCMA #", BiColumnType::Integer, false},
    {"value", "Value", BiColumnType::Real, false},
    {"unit", "Unit", BiColumnType::Text, false},
    {"threshold", "Threshold", BiColumnType::Text, false},
    {"result", "Result", BiColumnType::Text, false},
    {"flagged", "Flagged", BiColumnType::Integer, false},
    {"population", "Population", BiColumnType::Integer, false},
    {"description", "Description", BiColumnType::Text, false},
};
// The builder stops after detail. The writer leaves missing trailing cells null, and
// bi_denormalise later fills the code and name, so those two columns must stay last.
constexpr BiColumnDef k_health_flags[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"check_id", "Check Key", BiColumnType::Text, false},
    {"activity_id", "Activity Key", BiColumnType::Integer, true},
    {"detail", "Detail", BiColumnType::Text, false},
    {"activity_code", "Activity ID", BiColumnType::Text, false},
    {"activity_name", "Activity Name", BiColumnType::Text, false},
};
// approved is declared INTEGER and holds 1 or 0. Progress rows refer to a baseline by its name
// rather than by baseline_id, so renaming a baseline does not alter progress rows already written.
constexpr BiColumnDef k_baselines[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"baseline_id", "Baseline Key", BiColumnType::Integer, true},
    {"baseline_name", "Baseline", BiColumnType::Text, false},
    {"version", "Version", BiColumnType::Integer, false},
    {"approved", "Approved", BiColumnType::Boolean, false},
    {"origin", "Origin", BiColumnType::Text, false},
    {"created_at", "Created", BiColumnType::Date, false},
    {"data_date", "Baseline Data Date", BiColumnType::Date, false},
};
// Variances are positive when the current date is later: a finish two days after the baseline's
// reads 2. The last four columns, from activity_code to cur_finish, are filled by bi_denormalise
// from the project's activities rows, so they need to stay behind the cells the builder supplies.
constexpr BiColumnDef k_baseline_activities[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"baseline_id", "Baseline Key", BiColumnType::Integer, true},
    {"activity_id", "Activity Key", BiColumnType::Integer, true},
    {"bl_start", "Baseline Start", BiColumnType::Date, false},
    {"bl_finish", "Baseline Finish", BiColumnType::Date, false},
    {"bl_dur_d", "Baseline Duration (d)", BiColumnType::Real, false},
    {"start_var_d", "Start Variance (d)", BiColumnType::Real, false},
    {"finish_var_d", "Finish Variance (d)", BiColumnType::Real, false},
    {"dur_var_d", "Duration Variance (d)", BiColumnType::Real, false},
    {"activity_code", "Activity ID", BiColumnType::Text, false},
    {"activity_name", "Activity Name", BiColumnType::Text, false},
    {"top_wbs", "Top WBS", BiColumnType::Text, false},
    {"cur_finish", "Current Finish", BiColumnType::Date, false},
};
// The base figures are computed once per publish, so base_finish and base_critical repeat on each
// scenario's row and must not be summed. scenario_critical is a count here but a yes/no column in
// scenario_activities, under the same label. A scenario with three edits, one of them disabled,
// still shows 3 in edits.
constexpr BiColumnDef k_scenarios[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"scenario_id", "Scenario Key", BiColumnType::Integer, true},
    {"scenario_name", "Scenario", BiColumnType::Text, false},
    {"kind", "Scenario Type", BiColumnType::Text, false},
    {"description", "Scenario Description", BiColumnType::Text, false},
    {"version", "Version", BiColumnType::Integer, false},
    {"updated_at", "Updated", BiColumnType::Date, false},
    {"base_finish", "Original Finish", BiColumnType::Date, false},
    {"scenario_finish", "Scenario Finish", BiColumnType::Date, false},
    {"finish_delta_d", "Finish Change (d)", BiColumnType::Real, false},
    {"base_critical", "Original Critical", BiColumnType::Integer, false},
    {"scenario_critical", "Scenario Critical", BiColumnType::Integer, false},
    {"edits", "Changes", BiColumnType::Integer, false},
};
// The size grows as activities times scenarios: 500 activities that the base also holds, under
// four scenarios, make 2,000 rows. The code and name come last because they are filled after the
// rows are written.
constexpr BiColumnDef k_scenario_activities[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"scenario_id", "Scenario Key", BiColumnType::Integer, true},
    {"activity_id", "Activity Key", BiColumnType::Integer, true},
    {"base_start", "Original Start", BiColumnType::Date, false},
    {"base_finish", "Original Finish", BiColumnType::Date, false},
    {"sc_start", "Scenario Start", BiColumnType::Date, false},
    {"sc_finish", "Scenario Finish", BiColumnType::Date, false},
    {"start_delta_d", "Start Change (d)", BiColumnType::Real, false},
    {"finish_delta_d", "Finish Change (d)", BiColumnType::Real, false},
    {"base_float_d", "Original Float (d)", BiColumnType::Real, false},
    {"sc_float_d", "Scenario Float (d)", BiColumnType::Real, false},
    {"sc_critical", "Scenario Critical", BiColumnType::Boolean, false},
    {"activity_code", "Activity ID", BiColumnType::Text, false},
    {"activity_name", "Activity Name", BiColumnType::Text, false},
};
// This table takes runs of any type, while the Monte Carlo detail tables join to mc_runs instead.
// No model relationship touches it, even though both tables label run_id "Run Key".
constexpr BiColumnDef k_runs[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"run_id", "Run Key", BiColumnType::Integer, true},
    {"run_type", "Run Type", BiColumnType::Text, false},
    {"label", "Run Label", BiColumnType::Text, false},
    {"created_at", "Run At", BiColumnType::Date, false},
    {"user_name", "Run By", BiColumnType::Text, false},
    {"iterations", "Iterations", BiColumnType::Integer, false},
    {"seed", "Seed", BiColumnType::Integer, false},
    {"elapsed_ms", "Elapsed (ms)", BiColumnType::Real, false},
    {"headline", "Headline", BiColumnType::Text, false},
};
// One row per Monte Carlo run, and the single side of the relationships from the seven other mc_
// tables. Those tables depend on run_id being unique here. The percentile columns repeat a few
// points of mc_percentiles, so a report can show them without filtering that table.
constexpr BiColumnDef k_mc_runs[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"run_id", "Run Key", BiColumnType::Integer, true},
    {"label", "Monte Carlo Run", BiColumnType::Text, false},
    {"created_at", "Run At", BiColumnType::Date, false},
    {"iterations", "Iterations", BiColumnType::Integer, false},
    {"data_date", "Data Date", BiColumnType::Date, false},
    {"deterministic_finish", "Deterministic Finish", BiColumnType::Date, false},
    {"deterministic_conf", "Deterministic Confidence %", BiColumnType::Real, false},
    {"target", "Target Date", BiColumnType::Date, false},
    {"target_conf", "Target Confidence %", BiColumnType::Real, false},
    {"mean_finish", "Mean Finish", BiColumnType::Date, false},
    {"p10", "P10 Finish", BiColumnType::Date, false},
    {"p50", "P50 Finish", BiColumnType::Date, false},
    {"p80", "P80 Finish", BiColumnType::Date, false},
    {"p90", "P90 Finish", BiColumnType::Date, false},
    {"stdev_d", "Std Dev (d)", BiColumnType::Real, false},
    {"cost_det", "Deterministic Cost", BiColumnType::Real, false},
    {"cost_p50", "P50 Cost", BiColumnType::Real, false},
    {"cost_p80", "P80 Cost", BiColumnType::Real, false},
    {"budget", "Budget", BiColumnType::Real, false},
    {"budget_conf", "Budget Confidence %", BiColumnType::Real, false},
    {"joint_conf", "Joint Confidence %", BiColumnType::Real, false},
};
// Covering P0 to P100 takes 101 rows a run, so three runs make 303. The finish is held both as a
// date and as days from the data date, which gives charts a numeric axis.
constexpr BiColumnDef k_mc_percentiles[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"run_id", "Run Key", BiColumnType::Integer, true},
    {"percentile", "Percentile", BiColumnType::Integer, false},
    {"finish", "Finish at Percentile", BiColumnType::Date, false},
    {"finish_days", "Days from Data Date", BiColumnType::Real, false},
    {"cost", "Cost at Percentile", BiColumnType::Real, false},
};
// bin numbers the bars within one run, so a bin is identified by run_id and bin together. Bins of
// different runs need not cover the same dates.
constexpr BiColumnDef k_mc_histogram[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"run_id", "Run Key", BiColumnType::Integer, true},
    {"bin", "Bin", BiColumnType::Integer, false},
    {"bin_from", "Bin From", BiColumnType::Date, false},
    {"bin_to", "Bin To", BiColumnType::Date, false},
    {"hits", "Iterations in Bin", BiColumnType::Integer, false},
    {"cumulative_pct", "Cumulative %", BiColumnType::Real, false},
};
// Each row belongs to both an activity and a run, so its measures can be sliced by either.
// activity_code and activity_name stay last because bi_denormalise supplies them, not the run's
// result.
constexpr BiColumnDef k_mc_activities[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"run_id", "Run Key", BiColumnType::Integer, true},
    {"activity_id", "Activity Key", BiColumnType::Integer, true},
    {"criticality_pct", "Criticality %", BiColumnType::Real, false},
    {"correlation", "Duration Sensitivity", BiColumnType::Real, false},
    {"cruciality", "Cruciality", BiColumnType::Real, false},
    {"base_days", "Base Duration (d)", BiColumnType::Real, false},
    {"mean_days", "Mean Duration (d)", BiColumnType::Real, false},
    {"activity_code", "Activity ID", BiColumnType::Text, false},
    {"activity_name", "Activity Name", BiColumnType::Text, false},
};
// There is no activity key here, so milestones relate to their run but not to Activity. The code
// and name are part of the row as built, and bi_denormalise does not touch this table.
constexpr BiColumnDef k_mc_milestones[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"run_id", "Run Key", BiColumnType::Integer, true},
    {"code", "Milestone ID", BiColumnType::Text, false},
    {"name", "Milestone", BiColumnType::Text, false},
    {"deterministic", "Deterministic", BiColumnType::Date, false},
    {"confidence_pct", "Deterministic Confidence %", BiColumnType::Real, false},
    {"p10", "P10", BiColumnType::Date, false},
    {"p50", "P50", BiColumnType::Date, false},
    {"p80", "P80", BiColumnType::Date, false},
    {"p90", "P90", BiColumnType::Date, false},
};
// Rows carry the risk's code but no risk_id, and the model does not relate them to the risks
// table. They describe the register as that run simulated it, so they may differ from the current
// risks rows.
constexpr BiColumnDef k_mc_risks[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"run_id", "Run Key", BiColumnType::Integer, true},
    {"code", "Risk ID", BiColumnType::Text, false},
    {"title", "Risk", BiColumnType::Text, false},
    {"probability_pct", "Probability %", BiColumnType::Real, false},
    {"occurred_pct", "Occurred %", BiColumnType::Real, false},
    {"mean_impact_d", "Mean Impact (d)", BiColumnType::Real, false},
    {"expected_d", "Expected Days", BiColumnType::Real, false},
};
// Shaped like mc_histogram, but the bin edges are amounts instead of dates. The edges have
// different column types, which is why the two distributions cannot share a table.
constexpr BiColumnDef k_mc_cost_histogram[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"run_id", "Run Key", BiColumnType::Integer, true},
    {"bin", "Bin", BiColumnType::Integer, false},
    {"cost_from", "Cost From", BiColumnType::Real, false},
    {"cost_to", "Cost To", BiColumnType::Real, false},
    {"hits", "Iterations in Bin", BiColumnType::Integer, false},
    {"cumulative_pct", "Cumulative %", BiColumnType::Real, false},
};
// Finish and cost of the same iteration must share a row, since joint confidence depends on the
// pairing. If three of four samples meet the date and two meet the budget, but just one meets
// both, the joint figure is 25%, which neither separate distribution can show.
constexpr BiColumnDef k_mc_scatter[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"run_id", "Run Key", BiColumnType::Integer, true},
    {"sample", "Sample", BiColumnType::Integer, false},
    {"finish", "Iteration Finish", BiColumnType::Date, false},
    {"finish_days", "Iteration Days", BiColumnType::Real, false},
    {"cost", "Iteration Cost", BiColumnType::Real, false},
};
// activities is a text column, not a key, so the model has no relationship between a risk and its
// activities. Filtering Activity in a report therefore leaves this table unfiltered.
constexpr BiColumnDef k_risks[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"risk_id", "Risk Key", BiColumnType::Integer, true},
    {"code", "Risk ID", BiColumnType::Text, false},
    {"title", "Risk", BiColumnType::Text, false},
    {"category", "Category", BiColumnType::Text, false},
    {"owner", "Owner", BiColumnType::Text, false},
    {"status", "Status", BiColumnType::Text, false},
    {"kind", "Threat / Opportunity", BiColumnType::Text, false},
    {"probability", "Probability %", BiColumnType::Real, false},
    {"sched_min", "Schedule Min (d)", BiColumnType::Real, false},
    {"sched_ml", "Schedule Most Likely (d)", BiColumnType::Real, false},
    {"sched_max", "Schedule Max (d)", BiColumnType::Real, false},
    {"expected_d", "Expected Days", BiColumnType::Real, false},
    {"cost_min", "Cost Min", BiColumnType::Real, false},
    {"cost_ml", "Cost Most Likely", BiColumnType::Real, false},
    {"cost_max", "Cost Max", BiColumnType::Real, false},
    {"strategy", "Response", BiColumnType::Text, false},
    {"activities", "Linked Activities", BiColumnType::Text, false},
};
// A row is identified by resource_id and week_start together. The names come from the resources
// table, which belongs to another section, so publishing this section alone relies on resource
// rows written earlier.
constexpr BiColumnDef k_resource_loading[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"resource_id", "Resource Key", BiColumnType::Integer, true},
    {"week_start", "Week", BiColumnType::Date, false},
    {"demand", "Demand (units)", BiColumnType::Real, false},
    {"capacity", "Capacity (units)", BiColumnType::Real, false},
};
// SPI is EV over PV and CPI is EV over AC in earned value terms: PV 200, EV 180 and AC 150 give
// 0.9 and 1.2. The baseline column holds a name for display, and nothing joins on it.
constexpr BiColumnDef k_progress_updates[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"label", "Update", BiColumnType::Text, false},
    {"data_date", "Update Data Date", BiColumnType::Date, false},
    {"forecast_finish", "Forecast Finish", BiColumnType::Date, false},
    {"pv", "PV", BiColumnType::Real, false},
    {"ev", "EV", BiColumnType::Real, false},
    {"ac", "AC", BiColumnType::Real, false},
    {"pct_complete", "% Complete", BiColumnType::Real, false},
    {"pct_planned", "% Planned", BiColumnType::Real, false},
    {"spi", "SPI", BiColumnType::Real, false},
    {"cpi", "CPI", BiColumnType::Real, false},
    {"spi_t", "SPI(t)", BiColumnType::Real, false},
    {"es_forecast", "Earned Schedule Finish", BiColumnType::Date, false},
    {"is_current", "Is Current", BiColumnType::Boolean, false},
    {"baseline", "Measured Against", BiColumnType::Text, false},
};
// The months carry no update label, so the table holds one curve for a project, not one per
// update.
constexpr BiColumnDef k_progress_curve[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"month", "Month", BiColumnType::Date, false},
    {"baseline_pct", "Baseline %", BiColumnType::Real, false},
    {"forecast_pct", "Forecast %", BiColumnType::Real, false},
};
// value holds display text, such as the "+12 d" that signed_days_text makes from 12.4, so it
// cannot be summed or sorted as a number. sort carries the intended order.
constexpr BiColumnDef k_kpis[] = {
    {"pk", "Project Key", BiColumnType::Text, true},    {"page", "Page", BiColumnType::Text, false},
    {"key", "KPI Key", BiColumnType::Text, false},      {"label", "KPI", BiColumnType::Text, false},
    {"value", "Value Text", BiColumnType::Text, false}, {"sub", "Sub Text", BiColumnType::Text, false},
    {"tone", "Tone", BiColumnType::Text, false},        {"sort", "KPI Order", BiColumnType::Integer, false},
};
// sort is needed because bin names are text, and in text order a name starting with "10" comes
// before one starting with "5".
constexpr BiColumnDef k_float_bins[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"sort", "Bin Order", BiColumnType::Integer, false},
    {"bin", "Float Bin", BiColumnType::Text, false},
    {"activities", "Activities in Bin", BiColumnType::Integer, false},
    {"color", "Bin Color", BiColumnType::Text, false},
};
// This curve rests on P6's own planned dates, while progress_curve measures against a registered
// baseline. The two can disagree for the same month, and the longer labels here keep them apart in
// a report.
constexpr BiColumnDef k_overview_curve[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"month", "Month", BiColumnType::Date, false},
    {"planned_pct", "Planned (P6 planned dates)", BiColumnType::Real, false},
    {"forecast_pct", "Actual + forecast (P6 dates)", BiColumnType::Real, false},
};
// Rows carry the activity's code rather than its key, so this list has no relationship to
// Activity. sort keeps the order in which the list was built.
constexpr BiColumnDef k_overview_milestones[] = {
    {"pk", "Project Key", BiColumnType::Text, true},     {"sort", "Milestone Order", BiColumnType::Integer, false},
    {"code", "ID", BiColumnType::Text, false},           {"flag", "Flag", BiColumnType::Text, false},
    {"name", "Milestone", BiColumnType::Text, false},    {"forecast", "Forecast", BiColumnType::Date, false},
    {"planned", "Planned", BiColumnType::Date, false},   {"variance_d", "Variance (d)", BiColumnType::Real, false},
    {"float_d", "Float (d)", BiColumnType::Real, false},
};
// The table stands alone in the model: each row carries its own count, wording and color, with no
// key leading to the activities counted.
constexpr BiColumnDef k_risk_indicators[] = {
    {"pk", "Project Key", BiColumnType::Text, true},       {"sort", "Indicator Order", BiColumnType::Integer, false},
    {"count", "Count", BiColumnType::Integer, false},      {"indicator", "Indicator", BiColumnType::Text, false},
    {"description", "Meaning", BiColumnType::Text, false}, {"color", "Indicator Color", BiColumnType::Text, false},
};
// The code is text and there is no wbs_id, so this summary is not related to WBS. Activities not
// started have no column of their own: with 40 activities, 10 completed and 5 in progress, the
// other 25 are the remainder.
constexpr BiColumnDef k_wbs_breakdown[] = {
    {"pk", "Project Key", BiColumnType::Text, true},
    {"sort", "WBS Order", BiColumnType::Integer, false},
    {"code", "WBS", BiColumnType::Text, false},
    {"name", "Name", BiColumnType::Text, false},
    {"activities", "Activity Count", BiColumnType::Integer, false},
    {"completed", "Completed", BiColumnType::Integer, false},
    {"in_progress", "In progress", BiColumnType::Integer, false},
    {"critical", "Critical", BiColumnType::Integer, false},
    {"start", "Start", BiColumnType::Date, false},
    {"finish", "Finish", BiColumnType::Date, false},
    {"pct", "% complete", BiColumnType::Real, false},
};

// Each entry gives the SQL name, the display name used by the model, the columns, a description
// and the section that rewrites the table. SQL names must match the literals used by the writers,
// such as kRunTables and kOverviewTables, because an unlisted name makes bi_write_table_rows fail.
// Schema creation and column upgrades loop over this list, so a new entry gets its table and pk
// index at the next open. It needs a pk column for that index.
constexpr BiTableDef kTables[] = {
    {"projects", "Project", k_projects, "The P6 project and when Norvo last synced it", BiSection::Schedule},
    {"wbs", "WBS", k_wbs, "P6 WBS hierarchy", BiSection::Schedule},
    {"activities", "Activity", k_activities, "P6 activities with dates, float and cost as last calculated in P6",
     BiSection::Schedule},
    {"relationships", "Relationship", k_relationships, "P6 logic links", BiSection::Schedule},
    {"resources", "Resource", k_resources, "P6 resources", BiSection::Schedule},
    {"assignments", "Resource Assignment", k_assignments, "P6 resource assignments", BiSection::Schedule},
    {"activity_codes", "Activity Code", k_activity_codes,
     "P6 activity code values per activity (one row per activity and code type)", BiSection::Schedule},
    {"health_checks", "Health Check", k_health_checks, "Schedule Health Analyzer checks (DCMA-style)",
     BiSection::Health},
    {"health_flags", "Health Flag", k_health_flags, "Activities flagged by each health check", BiSection::Health},
    {"baselines", "Baseline", k_baselines, "Baselines registered in Norvo's Baseline Manager", BiSection::Baselines},
    {"baseline_activities", "Baseline Activity", k_baseline_activities,
     "Current activity dates against each baseline (variance positive = later than baseline)", BiSection::Baselines},
    {"scenarios", "Scenario", k_scenarios, "Saved what-if, delay and calendar scenarios, re-run on the latest data",
     BiSection::Scenarios},
    {"scenario_activities", "Scenario Activity", k_scenario_activities,
     "Every activity in every scenario against the original schedule (Norvo engine dates)", BiSection::Scenarios},
    {"runs", "Simulation Run", k_runs, "Simulation history: every recorded engine run for the project",
     BiSection::Runs},
    {"mc_runs", "Monte Carlo Run", k_mc_runs, "One row per saved Monte Carlo run with its key results",
     BiSection::Runs},
    {"mc_percentiles", "MC Percentile", k_mc_percentiles, "Finish date and cost at every percentile P0–P100 (S-curves)",
     BiSection::Runs},
    {"mc_histogram", "MC Finish Histogram", k_mc_histogram, "Finish date distribution", BiSection::Runs},
    {"mc_activities", "MC Activity", k_mc_activities, "Criticality and sensitivity per activity per run",
     BiSection::Runs},
    {"mc_milestones", "MC Milestone", k_mc_milestones, "Milestone dates at confidence levels per run", BiSection::Runs},
    {"mc_risks", "MC Risk", k_mc_risks, "Risk register items as simulated in each run", BiSection::Runs},
    {"mc_cost_histogram", "MC Cost Histogram", k_mc_cost_histogram, "Cost distribution", BiSection::Runs},
    {"mc_scatter", "MC Joint Sample", k_mc_scatter, "Finish date vs cost per sampled iteration (joint confidence)",
     BiSection::Runs},
    {"risks", "Risk", k_risks, "Norvo Risk Register", BiSection::RiskRegister},
    {"resource_loading", "Resource Loading", k_resource_loading,
     "Weekly demand vs capacity per resource (Norvo engine, remaining work)", BiSection::ResourceLoading},
    {"progress_updates", "Progress Update", k_progress_updates, "Earned value per schedule update against the baseline",
     BiSection::Progress},
    {"progress_curve", "Progress Curve", k_progress_curve, "Cumulative baseline vs forecast % by month",
     BiSection::Progress},
    {"kpis", "KPI", k_kpis, "Headline figures exactly as Norvo shows them (value, sub-text and tone)",
     BiSection::Overview},
    {"float_bins", "Float Distribution", k_float_bins,
     "Total float distribution of incomplete activities (working days)", BiSection::Overview},
    {"overview_curve", "Progress S-Curve", k_overview_curve,
     "Duration-weighted cumulative planned vs forecast % (P6 dates)", BiSection::Overview},
    {"overview_milestones", "Upcoming Milestone", k_overview_milestones, "Next 12 incomplete milestones",
     BiSection::Overview},
    {"risk_indicators", "Risk Indicator", k_risk_indicators, "Project risk indicators from the schedule checks",
     BiSection::Overview},
    {"wbs_breakdown", "WBS Breakdown", k_wbs_breakdown, "Top-level WBS summary", BiSection::Overview},
};

// Each entry runs from the table where the key repeats to the table where it is unique. Both ends
// use display names and column labels, not SQL names, and nothing here checks them against
// kTables, so a renamed label must be changed in both places. Project Key does not appear. That is
// why the all-projects copies have to make the key columns unique: activity 101 can occur in two
// projects.
constexpr BiModelRelationship kRelationships[] = {
    {"Activity", "WBS Key", "WBS", "WBS Key"},
    {"Relationship", "Successor Key", "Activity", "Activity Key"},
    {"Resource Assignment", "Activity Key", "Activity", "Activity Key"},
    {"Resource Assignment", "Resource Key", "Resource", "Resource Key"},
    {"Activity Code", "Activity Key", "Activity", "Activity Key"},
    {"Health Flag", "Activity Key", "Activity", "Activity Key"},
    {"Health Flag", "Check Key", "Health Check", "Check Key"},
    {"Baseline Activity", "Activity Key", "Activity", "Activity Key"},
    {"Baseline Activity", "Baseline Key", "Baseline", "Baseline Key"},
    {"Scenario Activity", "Activity Key", "Activity", "Activity Key"},
    {"Scenario Activity", "Scenario Key", "Scenario", "Scenario Key"},
    {"MC Activity", "Activity Key", "Activity", "Activity Key"},
    {"MC Activity", "Run Key", "Monte Carlo Run", "Run Key"},
    {"MC Percentile", "Run Key", "Monte Carlo Run", "Run Key"},
    {"MC Finish Histogram", "Run Key", "Monte Carlo Run", "Run Key"},
    {"MC Milestone", "Run Key", "Monte Carlo Run", "Run Key"},
    {"MC Risk", "Run Key", "Monte Carlo Run", "Run Key"},
    {"MC Cost Histogram", "Run Key", "Monte Carlo Run", "Run Key"},
    {"MC Joint Sample", "Run Key", "Monte Carlo Run", "Run Key"},
    {"Resource Loading", "Resource Key", "Resource", "Resource Key"},
};

}  // namespace

// Dates are declared TEXT because the writer stores them as year, month, day and time with fixed
// widths, so comparing them as text also orders them in time.
std::string_view bi_declared_type(BiColumnType type) {
  switch (type) {
    case BiColumnType::Integer:
    case BiColumnType::Boolean:
      return "INTEGER";
    case BiColumnType::Real:
      return "REAL";
    // Text and Date leave the switch for the final return. With no default label, a compiler that
    // checks enum switches can point out a newly added type, which would otherwise become TEXT.
    case BiColumnType::Text:
    case BiColumnType::Date:
      break;
  }
  return "TEXT";
}

// The span refers to a constant array that lives for the whole program, so callers may keep the
// span and pointers to its entries.
std::span<const BiTableDef> bi_catalogue() { return kTables; }

std::span<const BiModelRelationship> pbi_model_relationships() { return kRelationships; }

// The search is an exact, case-sensitive match on the SQL name, not the display name: "mc_runs" is
// found and "Monte Carlo Run" is not. Callers must test for null before using the pointer, which
// needs no freeing.
const BiTableDef* bi_find_table(std::string_view name) {
  for (const auto& table : kTables)
    if (table.name == name) return &table;
  return nullptr;
}

// The index counts pk as 0, while a BiRow starts after pk, so the matching cell is one lower:
// activity_code in health_flags has index 4 and cell 3. It is a position in the catalogue and may
// not match the column order of an upgraded database.
int bi_column_index(const BiTableDef& table, std::string_view column) {
  for (size_t i = 0; i < table.columns.size(); ++i)
    if (table.columns[i].name == column) return static_cast<int>(i);
  // Check for -1 before indexing with the result, since converted to an unsigned size it becomes a
  // huge number.
  return -1;
}

}  // namespace norvo::bi
