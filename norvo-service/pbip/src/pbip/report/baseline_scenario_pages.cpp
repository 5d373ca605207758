// The baseline variance page and the scenario page with its delay and calendar variants.
#include <algorithm>

#include "norvo/pbip/report/kpi_cards.hpp"
#include "norvo/pbip/report/module_pages.hpp"
#include "pbip/report/design_visual.hpp"

namespace norvo::pbip {

// Positions are design coordinates, which pbip_module_page turns into page coordinates at the end.
// The content runs from x 16 to 1264 with gaps of 12: the top row ends at y 180, the chart covers
// 192 to 412 and the table 424 to 708.
PageSpec pbip_baseline_page() {
  const char* t = "Baseline Activity";
  std::vector<VisualSpec> v;
  v.push_back(dropdown(
      design_visual("slicer", "Baseline", 16, 84, 320, 96, {{"Values", {column_ref("Baseline", "Baseline")}}})));
  v.push_back(design_visual("card", "Activities finishing later than baseline", 348, 84, 450, 96,
                            {{"Values", {measure_ref(t, "Activities Behind Baseline")}}}));
  v.push_back(design_visual("card", "Average finish variance (d)", 810, 84, 454, 96,
                            {{"Values", {measure_ref(t, "Average Finish Variance (d)")}}}));
  v.push_back(design_visual(
      "clusteredColumnChart", "Average finish variance by top WBS (days, positive = late)", 16, 192, 1248, 220,
      {{"Category", {column_ref(t, "Top WBS")}}, {"Y", {measure_ref(t, "Average Finish Variance (d)")}}}));
  // The sort field repeats the aggregation of the Finish Variance column, so the order follows the
  // figures the reader sees. The plain columns group the rows, and Max reduces each variance to
  // one value per group.
  v.push_back(sorted(
      design_visual("tableEx", "Activities against the baseline (largest slip first)", 16, 424, 1248, 284,
                    {{"Values",
                      {column_ref(t, "Activity ID"), column_ref(t, "Activity Name"), column_ref(t, "Baseline Finish"),
                       column_ref(t, "Current Finish"), aggregation_ref(kAggMax, t, "Finish Variance (d)"),
                       aggregation_ref(kAggMax, t, "Start Variance (d)"),
                       aggregation_ref(kAggMax, t, "Duration Variance (d)")}}}),
      aggregation_ref(kAggMax, t, "Finish Variance (d)"), SortDirection::Descending));
  return pbip_module_page("baseline", "Baseline Variance", std::move(v));
}

// Without a kind the page covers all scenarios. With one, the slicer, both tables and the bar
// chart are narrowed to that scenario type, and the title and module change, while the page name
// stays the same.
PageSpec pbip_scenarios_page(ScenarioKind kind) {
  const char* s = "Scenario";
  const char* a = "Scenario Activity";
  VisualSpec slicer =
      dropdown(design_visual("slicer", "Scenario", 16, 84, 300, 96, {{"Values", {column_ref(s, "Scenario")}}}));
  std::vector<VisualSpec> cards = pbip_card_row(
      {{"Scenarios", measure_ref(s, "Scenarios")}, {"Activities moved", measure_ref(a, "Activities Moved")}});
  // The cards move to the right of the slicer, so the row still ends at x 1264.
  for (size_t i = 0; i < cards.size(); ++i) {
    // Two cards start 618 wide at x 16 and 646. Each gives up 160, which together frees the 320
    // that the first card moves right, so they become 458 wide at x 336 and 806, and 806 + 458 =
    // 1264. The sum works out for two cards only; another count needs another cut.
    cards[i].width = std::max(cards[i].width - 160.0, 200.0);
    // From the second card on, the position follows from the already changed neighbour, so the
    // loop has to run left to right.
    cards[i].x = i == 0 ? cards[i].x + 320.0 : cards[i - 1].x + cards[i - 1].width + 12.0;
  }
  VisualSpec saved =
      design_visual("tableEx", "Saved scenarios (re-run on the latest data)", 16, 190, 760, 250,
                    {{"Values",
                      {column_ref(s, "Scenario"), column_ref(s, "Scenario Type"), column_ref(s, "Original Finish"),
                       column_ref(s, "Scenario Finish"), aggregation_ref(kAggMax, s, "Finish Change (d)"),
                       aggregation_ref(kAggMax, s, "Scenario Critical"), aggregation_ref(kAggMax, s, "Changes"),
                       column_ref(s, "Updated")}}});
  VisualSpec bar = sorted(design_visual("barChart", "Finish change by scenario (days)", 792, 190, 472, 250,
                                        {{"Category", {column_ref(s, "Scenario")}},
                                         {"Y", {aggregation_ref(kAggMax, s, "Finish Change (d)")}}}),
                          aggregation_ref(kAggMax, s, "Finish Change (d)"), SortDirection::Descending);
  // Float is taken with Min and finish change with Max, so where several rows fall into one group
  // the table shows the tightest float and the largest slip.
  VisualSpec moved = sorted(
      design_visual(
          "tableEx", "Activities in the selected scenario (largest finish change first)", 16, 452, 1248, 256,
          {{"Values",
            {column_ref(s, "Scenario"), column_ref(a, "Activity ID"), column_ref(a, "Activity Name"),
             column_ref(a, "Original Finish"), column_ref(a, "Scenario Finish"),
             aggregation_ref(kAggMax, a, "Finish Change (d)"), aggregation_ref(kAggMin, a, "Scenario Float (d)")}}}),
      aggregation_ref(kAggMax, a, "Finish Change (d)"), SortDirection::Descending);
  // The kind is tested before it is read, since it may be empty. Any kind other than delay is
  // handled as calendar from here on.
  const bool delay = kind && *kind == "delay";
  if (kind) {
    const VisualFilter filter{{delay ? "'delay'" : "'calendar'"}, s, "Scenario Type"};
    // The loop writes through pointers to the local visuals, so it has to run before they are
    // moved into the list below.
    for (VisualSpec* v : {&slicer, &saved, &bar, &moved}) v->filters = {filter};
  }
  std::vector<VisualSpec> visuals;
  visuals.push_back(std::move(slicer));
  for (VisualSpec& c : cards) visuals.push_back(std::move(c));
  visuals.push_back(std::move(saved));
  visuals.push_back(std::move(bar));
  visuals.push_back(std::move(moved));
  const char* display = !kind ? "Scenarios" : delay ? "Delay Impact" : "Calendar Scenarios";
  PageSpec page = pbip_module_page("scenarios", display, std::move(visuals));
  // pbip_module_page has already set the module that belongs to the scenarios key, so the override
  // must follow it. The page name stays scenarios, which lets pbip_module_pages select the
  // variants by that same key.
  if (kind) page.module = delay ? "delay-impact" : "calendar-simulator";
  return page;
}

}  // namespace norvo::pbip
