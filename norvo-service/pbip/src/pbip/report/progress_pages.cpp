// The progress and earned value, resource loading and simulation history pages.
#include "norvo/pbip/report/kpi_cards.hpp"
#include "norvo/pbip/report/module_pages.hpp"
#include "pbip/report/design_visual.hpp"

namespace norvo::pbip {

// The layout runs from x 16 to 1264 with gaps of 12: the left chart ends at 636 and the right one
// starts at 648, and the charts end at 442 with the table at 454. A change to one size has to be
// carried into its neighbours.
PageSpec pbip_progress_page() {
  const char* u = "Progress Update";
  std::vector<VisualSpec> cards =
      pbip_card_row({{"SPI", measure_ref(u, "Latest SPI")},
                     {"CPI", measure_ref(u, "Latest CPI")},
                     {"SPI(t)", measure_ref(u, "Latest SPI(t)")},
                     {"% complete (duration)", measure_ref("Activity", "Duration % Complete")}});
  // Values are summed per data date, so updates that share a date add up to one point.
  VisualSpec values = design_visual(
      "lineChart", "PV, EV and AC by update", 16, 192, 620, 250,
      {{"Category", {column_ref(u, "Update Data Date")}},
       {"Y",
        {aggregation_ref(kAggSum, u, "PV"), aggregation_ref(kAggSum, u, "EV"), aggregation_ref(kAggSum, u, "AC")}}});
  const char* c = "Progress Curve";
  // Percentages are already cumulative, so the maximum is taken: two rows of 40 and 42 in one
  // month show 42, where a sum would show 82.
  VisualSpec curve =
      design_visual("lineChart", "Baseline vs forecast cumulative %", 648, 192, 616, 250,
                    {{"Category", {column_ref(c, "Month")}},
                     {"Y", {aggregation_ref(kAggMax, c, "Baseline %"), aggregation_ref(kAggMax, c, "Forecast %")}}});
  // The ratios are aggregated with the maximum, so they are not added when rows fall together on
  // the same column values.
  VisualSpec updates = design_visual(
      "tableEx", "Updates", 16, 454, 1248, 254,
      {{"Values",
        {column_ref(u, "Update"), column_ref(u, "Update Data Date"), column_ref(u, "Forecast Finish"),
         aggregation_ref(kAggMax, u, "SPI"), aggregation_ref(kAggMax, u, "CPI"), aggregation_ref(kAggMax, u, "SPI(t)"),
         column_ref(u, "Earned Schedule Finish"), column_ref(u, "Measured Against")}}});
  return pbip_module_page("progress", "Progress & Earned Value",
                          pbip_concat_visuals(cards, {values, curve}, {updates}));
}

// Uses the same grid as the progress page: the top row ends at 180, the chart spans 192 to 492 and
// the table 504 to 708.
PageSpec pbip_resources_page() {
  const char* r = "Resource";
  const char* l = "Resource Loading";
  std::vector<VisualSpec> v;
  v.push_back(
      dropdown(design_visual("slicer", "Resource", 16, 84, 360, 96, {{"Values", {column_ref(r, "Resource Name")}}})));
  v.push_back(
      design_visual("card", "Remaining demand (units)", 388, 84, 430, 96, {{"Values", {measure_ref(l, "Demand")}}}));
  // Demand goes to Y, drawn as columns, and Capacity to Y2, drawn as the line. Swapping the roles
  // would contradict the title.
  v.push_back(design_visual("lineClusteredColumnComboChart", "Weekly demand (columns) vs capacity (line)", 16, 192,
                            1248, 300,
                            {{"Category", {column_ref(l, "Week")}},
                             {"Y", {measure_ref(l, "Demand")}},
                             {"Y2", {measure_ref(l, "Capacity")}}}));
  // Sorted by the same measure as its last column, so the most heavily demanded resources come
  // first.
  v.push_back(sorted(design_visual("tableEx", "Resources", 16, 504, 1248, 204,
                                   {{"Values",
                                     {column_ref(r, "Resource ID"), column_ref(r, "Resource Name"),
                                      column_ref(r, "Resource Type"), measure_ref(l, "Demand")}}}),
                     measure_ref(l, "Demand"), SortDirection::Descending));
  return pbip_module_page("resources", "Resource Loading", std::move(v));
}

// The card ends at 316 and the chart starts at 328; the chart ends at 284 and the table starts at
// 296, down to the common lower edge of 708.
PageSpec pbip_history_page() {
  const char* t = "Simulation Run";
  std::vector<VisualSpec> v;
  v.push_back(design_visual("card", "Recorded runs", 16, 84, 300, 96, {{"Values", {measure_ref(t, "Runs")}}}));
  v.push_back(design_visual("clusteredColumnChart", "Runs by type", 328, 84, 936, 200,
                            {{"Category", {column_ref(t, "Run Type")}}, {"Y", {measure_ref(t, "Runs")}}}));
  // Newest runs come first, since the sort is descending on the run time.
  v.push_back(sorted(design_visual("tableEx", "Runs", 16, 296, 1248, 412,
                                   {{"Values",
                                     {column_ref(t, "Run At"), column_ref(t, "Run Type"), column_ref(t, "Run Label"),
                                      column_ref(t, "Run By"), aggregation_ref(kAggMax, t, "Iterations"),
                                      column_ref(t, "Headline")}}}),
                     column_ref(t, "Run At"), SortDirection::Descending));
  return pbip_module_page("history", "Simulation History", std::move(v));
}

}  // namespace norvo::pbip
