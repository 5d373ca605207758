/*
 * Composes the DAX text of the model's measures. The two reference helpers quote table and column
 * names, the run helpers wrap an aggregation in a filter on the selected Monte Carlo run, and
 * pbip_model_measures gathers the results in one list. tmdl_table_text takes from such a list the
 * entries whose table equals the label of the table it is writing, so a misspelt table name drops
 * the measure without an error. Nothing here evaluates DAX; the texts are only joined.
 */
#include "norvo/pbip/measures.hpp"

namespace norvo::pbip {

namespace {

void append_doubled(std::string& out, std::string_view text, char quote) {
  for (char c : text) {
    if (c == quote) out.push_back(quote);
    out.push_back(c);
  }
}

// CALCULATE(COUNTROWS('Activity'), {condition}) + 0
std::string activity_count(std::string_view column, std::string_view comparison) {
  // COUNTROWS gives blank when no row passes the filter, and adding 0 turns that into a 0 that a
  // card can show. The comparison carries its own operator: "Status" with = "Completed" ends as
  // 'Activity'[Status] = "Completed".
  return "CALCULATE(COUNTROWS('Activity'), " + dax_column_ref("Activity", column) + " " + std::string(comparison) +
         ") + 0";
}

constexpr std::string_view kRun = "Monte Carlo Run";

}  // namespace

std::string dax_table_ref(std::string_view table) {
  std::string out(1, '\'');
  append_doubled(out, table, '\'');
  out.push_back('\'');
  return out;
}

// Inside the brackets only ] needs doubling: a column a]b of table T gives 'T'[a]]b], while
// "SPI(t)" goes in unchanged.
std::string dax_column_ref(std::string_view table, std::string_view column) {
  std::string out = dax_table_ref(table);
  out.push_back('[');
  append_doubled(out, column, ']');
  out.push_back(']');
  return out;
}

// The VAR fixes the run key in the outer filter context before CALCULATE adds its own filter on
// Run Key. For "MC Percentile", "Cost at Percentile" and "MAX" the text is VAR r = [Selected MC
// Run] RETURN CALCULATE(MAX('MC Percentile'[Cost at Percentile]), 'MC Percentile'[Run Key] = r).
// The table therefore needs a Run Key column, and renaming the Selected MC Run measure breaks
// every text built here. As the CALCULATE ends the text, a caller can append an operation such as
// / 100.
std::string pbip_run_measure(std::string_view table, std::string_view column, std::string_view aggregation) {
  return "VAR r = [Selected MC Run] RETURN CALCULATE(" + std::string(aggregation) + "(" +
         dax_column_ref(table, column) + "), " + dax_column_ref(table, "Run Key") + " = r)";
}

// Where a run key has a single row, MAX simply returns that row's value, dates and texts included.
std::string pbip_selected_run_measure(std::string_view column) { return pbip_run_measure(kRun, column, "MAX"); }

std::vector<PbipMeasure> pbip_model_measures() {
  // Groups thousands and shows no decimals, so 1234567 reads 1,234,567; cost totals share it with
  // the counts.
  const std::string count = "#,0";
  const std::string date = "dd-mmm-yy";
  // The percent sign in a format multiplies by 100 on display, so the columns shown with it are
  // divided by 100 first: 80 becomes 0.8 and shows as 80%.
  const std::string pct = "0%";
  auto latest = [](std::string_view column) {
    // Should several updates be flagged as current, the highest value is taken, not the newest.
    return "CALCULATE(MAX(" + dax_column_ref("Progress Update", column) + "), 'Progress Update'[Is Current] = TRUE())";
  };
  // Each entry is table, measure name, DAX text and format; an empty format leaves formatString
  // out. Selected MC Run is the highest run key in view, so with runs 3 and 7 visible the run
  // measures follow 7. Duration % Complete weighs by duration: activities of 10 and 30 days with 4
  // and 30 remaining give 6 / 40, or 15.0%, and DIVIDE yields blank rather than an error when the
  // durations sum to zero. SELECTEDVALUE gives its fallback, or blank, unless exactly one value is
  // in view.
  return {
      {"Project", "Project Title",
       "SELECTEDVALUE('Project'[Project ID]) & \" \xC2\xB7 \" & SELECTEDVALUE('Project'[Project Name])", ""},
      {"Project", "Data Date Value", "MAX('Project'[Data Date])", date},
      {"Project", "Health Score Value", "MAX('Project'[Health Score])", "0"},
      {"Project", "Last Synced", "MAX('Project'[Synced At])", "dd mmm yyyy hh:nn"},
      {"KPI", "KPI Value", "SELECTEDVALUE('KPI'[Value Text])", ""},
      {"KPI", "KPI Sub", "SELECTEDVALUE('KPI'[Sub Text])", ""},
      {"KPI", "KPI Color",
       "SWITCH(SELECTEDVALUE('KPI'[Tone]), \"ok\", \"#15803D\", \"warn\", \"#B45309\", \"bad\", \"#B91C1C\", "
       "\"#0F172A\")",
       ""},
      {"Float Distribution", "Bin Colour", "SELECTEDVALUE('Float Distribution'[Bin Color], \"#1D4ED8\")", ""},
      {"Risk Indicator", "Indicator Colour", "SELECTEDVALUE('Risk Indicator'[Indicator Color], \"#15803D\")", ""},
      {"Activity", "Activities", "COUNTROWS('Activity') + 0", count},
      {"Activity", "Critical Activities", activity_count("Is Critical", "= TRUE()"), count},
      {"Activity", "Near-Critical Activities", activity_count("Is Near Critical", "= TRUE()"), count},
      {"Activity", "Completed Activities", activity_count("Status", "= \"Completed\""), count},
      {"Activity", "In Progress Activities", activity_count("Status", "= \"In Progress\""), count},
      {"Activity", "Not Started Activities", activity_count("Status", "= \"Not Started\""), count},
      {"Activity", "Milestones", activity_count("Is Milestone", "= TRUE()"), count},
      {"Activity", "Project Finish", "MAX('Activity'[Finish])", date},
      {"Activity", "Average Total Float (d)", "AVERAGE('Activity'[Total Float (d)])", "#,0.0"},
      {"Activity", "Remaining Cost Total", "SUM('Activity'[Remaining Cost])", count},
      {"Activity", "At Completion Cost Total", "SUM('Activity'[At Completion Cost])", count},
      {"Activity", "Duration % Complete",
       "DIVIDE(SUMX('Activity', 'Activity'[Original Duration (d)] - 'Activity'[Remaining Duration (d)]), "
       "SUM('Activity'[Original Duration (d)]))",
       "0.0%"},
      {"Health Check", "Checks Passed", "CALCULATE(COUNTROWS('Health Check'), 'Health Check'[Result] = \"Pass\") + 0",
       count},
      {"Health Check", "Checks Failed", "CALCULATE(COUNTROWS('Health Check'), 'Health Check'[Result] = \"Fail\") + 0",
       count},
      {"Health Flag", "Flagged Activities", "DISTINCTCOUNT('Health Flag'[Activity Key])", count},
      {"Baseline Activity", "Activities Behind Baseline",
       "CALCULATE(COUNTROWS('Baseline Activity'), 'Baseline Activity'[Finish Variance (d)] > 0) + 0", count},
      {"Baseline Activity", "Average Finish Variance (d)", "AVERAGE('Baseline Activity'[Finish Variance (d)])",
       "#,0.0"},
      {"Scenario", "Scenarios", "COUNTROWS('Scenario')", count},
      {"Scenario Activity", "Activities Moved",
       "CALCULATE(COUNTROWS('Scenario Activity'), 'Scenario Activity'[Finish Change (d)] <> 0) + 0", count},
      {"Monte Carlo Run", "Selected MC Run", "MAX('Monte Carlo Run'[Run Key])", "0"},
      {"Monte Carlo Run", "MC Run Shown", pbip_selected_run_measure("Monte Carlo Run"), ""},
      {"Monte Carlo Run", "P50 Finish Date", pbip_selected_run_measure("P50 Finish"), date},
      {"Monte Carlo Run", "P80 Finish Date", pbip_selected_run_measure("P80 Finish"), date},
      {"Monte Carlo Run", "P90 Finish Date", pbip_selected_run_measure("P90 Finish"), date},
      {"Monte Carlo Run", "Deterministic Finish Date", pbip_selected_run_measure("Deterministic Finish"), date},
      {"Monte Carlo Run", "Deterministic Confidence",
       pbip_selected_run_measure("Deterministic Confidence %") + " / 100", pct},
      {"Monte Carlo Run", "Target Confidence", pbip_selected_run_measure("Target Confidence %") + " / 100", pct},
      {"Monte Carlo Run", "Deterministic Cost Value", pbip_selected_run_measure("Deterministic Cost"), count},
      {"Monte Carlo Run", "P50 Cost Value", pbip_selected_run_measure("P50 Cost"), count},
      {"Monte Carlo Run", "P80 Cost Value", pbip_selected_run_measure("P80 Cost"), count},
      {"Monte Carlo Run", "Budget Confidence", pbip_selected_run_measure("Budget Confidence %") + " / 100", pct},
      {"Monte Carlo Run", "Joint Confidence", pbip_selected_run_measure("Joint Confidence %") + " / 100", pct},
      {"MC Percentile", "Days at Percentile (run)", pbip_run_measure("MC Percentile", "Days from Data Date", "MAX"),
       count},
      {"MC Percentile", "Cost at Percentile (run)", pbip_run_measure("MC Percentile", "Cost at Percentile", "MAX"),
       count},
      {"MC Finish Histogram", "Iterations (run)", pbip_run_measure("MC Finish Histogram", "Iterations in Bin", "SUM"),
       count},
      {"MC Finish Histogram", "Cumulative % (run)",
       pbip_run_measure("MC Finish Histogram", "Cumulative %", "MAX") + " / 100", pct},
      {"MC Activity", "Criticality % (run)", pbip_run_measure("MC Activity", "Criticality %", "MAX"), "0.0"},
      {"MC Activity", "Sensitivity (run)", pbip_run_measure("MC Activity", "Duration Sensitivity", "MAX"), "0.00"},
      {"MC Cost Histogram", "Cost Iterations (run)", pbip_run_measure("MC Cost Histogram", "Iterations in Bin", "SUM"),
       count},
      {"MC Joint Sample", "Joint Days (run)", pbip_run_measure("MC Joint Sample", "Iteration Days", "MAX"), count},
      {"MC Joint Sample", "Joint Cost (run)", pbip_run_measure("MC Joint Sample", "Iteration Cost", "MAX"), count},
      {"Risk", "Open Risks", "CALCULATE(COUNTROWS('Risk'), 'Risk'[Status] = \"Open\") + 0", count},
      {"Risk", "Expected Days Total", "SUM('Risk'[Expected Days])", "#,0.0"},
      {"Resource Loading", "Demand", "SUM('Resource Loading'[Demand (units)])", count},
      {"Resource Loading", "Capacity", "SUM('Resource Loading'[Capacity (units)])", count},
      {"Progress Update", "Latest SPI", latest("SPI"), "0.00"},
      {"Progress Update", "Latest CPI", latest("CPI"), "0.00"},
      {"Progress Update", "Latest SPI(t)", latest("SPI(t)"), "0.00"},
      {"Simulation Run", "Runs", "COUNTROWS('Simulation Run')", count},
  };
}

}  // namespace norvo::pbip
