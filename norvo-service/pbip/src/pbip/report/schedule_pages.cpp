// The schedule, critical path and schedule health pages.
#include "norvo/pbip/report/kpi_cards.hpp"
#include "norvo/pbip/report/module_pages.hpp"
#include "pbip/report/design_visual.hpp"

namespace norvo::pbip {

// The top row holds three slicers and two cards, 70 high with gaps of 12: x 16 to 316, 328 to 528,
// 540 to 740, 752 to 1002 and 1014 to 1264. The table starts at 84 + 70 + 12 = 166 and ends at
// 708.
PageSpec pbip_schedule_page() {
  const char* t = "Activity";
  std::vector<VisualSpec> v;
  v.push_back(dropdown(design_visual("slicer", "Top WBS", 16, 84, 300, 70, {{"Values", {column_ref(t, "Top WBS")}}})));
  v.push_back(dropdown(design_visual("slicer", "Status", 328, 84, 200, 70, {{"Values", {column_ref(t, "Status")}}})));
  v.push_back(
      dropdown(design_visual("slicer", "Critical", 540, 84, 200, 70, {{"Values", {column_ref(t, "Is Critical")}}})));
  v.push_back(design_visual("card", "Activities", 752, 84, 250, 70, {{"Values", {measure_ref(t, "Activities")}}}));
  v.push_back(design_visual("card", "Finish", 1014, 84, 250, 70, {{"Values", {measure_ref(t, "Project Finish")}}}));
  // Activity ID and the other plain columns set the grouping, so the aggregations normally cover
  // one activity. Where rows do merge, durations add up and float takes the lowest value, which
  // keeps the tightest figure visible.
  v.push_back(sorted(
      design_visual(
          "tableEx", "Activities (P6 dates)", 16, 166, 1248, 542,
          {{"Values",
            {column_ref(t, "Activity ID"), column_ref(t, "Activity Name"), column_ref(t, "WBS Path"),
             column_ref(t, "Status"), aggregation_ref(kAggSum, t, "Original Duration (d)"),
             aggregation_ref(kAggSum, t, "Remaining Duration (d)"), column_ref(t, "Start"), column_ref(t, "Finish"),
             aggregation_ref(kAggMin, t, "Total Float (d)"), column_ref(t, "Is Critical")}}}),
      column_ref(t, "Start"), SortDirection::Ascending));
  return pbip_module_page("schedule", "Schedule", std::move(v));
}

// Restricts to critical work in two ways: the table carries a filter on a column, while the cards
// and the bar chart depend on what their measures count.
PageSpec pbip_critical_page() {
  const char* t = "Activity";
  std::vector<VisualSpec> cards = pbip_card_row({{"Critical activities", measure_ref(t, "Critical Activities")},
                                                 {"Near-critical", measure_ref(t, "Near-Critical Activities")},
                                                 {"Average float (d)", measure_ref(t, "Average Total Float (d)")},
                                                 {"Forecast finish", measure_ref(t, "Project Finish")}});
  VisualSpec table =
      sorted(design_visual("tableEx", "Critical activities in start order", 16, 192, 820, 516,
                           {{"Values",
                             {column_ref(t, "Activity ID"), column_ref(t, "Activity Name"), column_ref(t, "Start"),
                              column_ref(t, "Finish"), aggregation_ref(kAggSum, t, "Remaining Duration (d)"),
                              aggregation_ref(kAggMin, t, "Total Float (d)"), column_ref(t, "On Longest Path")}}}),
             column_ref(t, "Start"), SortDirection::Ascending);
  // The value is written into the filter as a literal, exactly as given. Unquoted true is a
  // boolean; with single quotes inside the string it would be text and would not match a boolean
  // column. The filter belongs to this table alone and leaves the cards and the chart untouched.
  table.filters = {VisualFilter{{"true"}, t, "Is Critical"}};
  // Starts at x 848, which is the table's right edge 16 + 820 = 836 plus 12, and ends at 1264.
  VisualSpec bar =
      sorted(design_visual("barChart", "Critical activities by top WBS", 848, 192, 416, 516,
                           {{"Category", {column_ref(t, "Top WBS")}}, {"Y", {measure_ref(t, "Critical Activities")}}}),
             measure_ref(t, "Critical Activities"), SortDirection::Descending);
  return pbip_module_page("critical", "Critical Path", pbip_concat_visuals(cards, {table}, {bar}));
}

// Draws on three tables: the score from Project, the check results from Health Check and the
// activities from Health Flag. The lists passed at the end follow the reading order of the page,
// with the cards first, then the checks, then the flagged activities.
PageSpec pbip_health_page() {
  const char* c = "Health Check";
  const char* f = "Health Flag";
  std::vector<VisualSpec> cards = pbip_card_row({{"Health score", measure_ref("Project", "Health Score Value")},
                                                 {"Checks passed", measure_ref(c, "Checks Passed")},
                                                 {"Checks failed", measure_ref(c, "Checks Failed")},
                                                 {"Flagged activities", measure_ref(f, "Flagged Activities")}});
  // No sort is set, so the query gets no sort definition. Min on the check number and Max on the
  // value show a single row's figure as it is, while Flagged and Population are counts and can be
  // summed.
  VisualSpec checks = design_visual(
      "tableEx", "Checks", 16, 192, 760, 250,
      {{"Values",
        {aggregation_ref(kAggMin, c, "DCMA #"), column_ref(c, "Check"), aggregation_ref(kAggMax, c, "Value"),
         column_ref(c, "Unit"), column_ref(c, "Threshold"), column_ref(c, "Result"),
         aggregation_ref(kAggSum, c, "Flagged"), aggregation_ref(kAggSum, c, "Population")}}});
  VisualSpec bar =
      sorted(design_visual("barChart", "Flagged activities by check", 788, 192, 476, 250,
                           {{"Category", {column_ref(c, "Check")}}, {"Y", {aggregation_ref(kAggSum, c, "Flagged")}}}),
             aggregation_ref(kAggSum, c, "Flagged"), SortDirection::Descending);
  // Check is taken from Health Check, not from Health Flag, so a click on a check in either visual
  // above filters this table. That needs a relationship between the two tables in the model;
  // without one the columns cannot be joined row by row.
  VisualSpec flagged = design_visual("tableEx", "Flagged activities (click a check to filter)", 16, 454, 1248, 254,
                                     {{"Values",
                                       {column_ref(c, "Check"), column_ref(f, "Activity ID"),
                                        column_ref(f, "Activity Name"), column_ref(f, "Detail")}}});
  return pbip_module_page("health", "Schedule Health", pbip_concat_visuals(cards, {checks, bar}, {flagged}));
}

}  // namespace norvo::pbip
