// The Monte Carlo, schedule risk drivers, cost risk and risk register pages.
#include "norvo/pbip/report/kpi_cards.hpp"
#include "norvo/pbip/report/module_pages.hpp"
#include "pbip/report/design_visual.hpp"

namespace norvo::pbip {

namespace {

// Serves as both the table name and the name of a column in that table, so column_ref(kRun, kRun)
// is deliberate. The run cards look up their measures in the same table, so a new value here moves
// the slicer, the cards and the run columns of the tables together.
constexpr const char* kRun = "Monte Carlo Run";

// The dropdown slicer on the run that opens each Monte Carlo page.
VisualSpec run_slicer() {
  // Spans x 16 to 316 and y 84 to 180. The 12 unit gap then puts the first card at x 328 and the
  // next row at y 192, so a change of size here means moving both.
  return dropdown(design_visual("slicer", "Monte Carlo run", 16, 84, 300, 96, {{"Values", {column_ref(kRun, kRun)}}}));
}

// A first-row card of a run measure at design x, 96 high.
VisualSpec run_card(const char* title, double x, double width, const char* measure) {
  // The measure is looked up in the kRun table, so a measure that lives in another table cannot be
  // shown through this helper.
  return design_visual("card", title, x, 84, width, 96, {{"Values", {measure_ref(kRun, measure)}}});
}

// Holds bare pointers and owns nothing; the pages here fill it with string literals, which outlive
// the call.
struct RunCard {
  const char* title;
  // Must be the exact name of a measure in the kRun table, since it goes into the field reference
  // unchanged.
  const char* measure;
};

// The run slicer and five run cards beside it, 180 wide but the last 168, ending at x 1264.
std::vector<VisualSpec> run_header(const RunCard (&cards)[5]) {
  // The array reference fixes the count at five: a sixth card does not compile, but a shorter
  // braced list does and leaves the remaining title and measure pointers null.
  std::vector<VisualSpec> out{run_slicer()};
  for (size_t i = 0; i < 5; ++i) {
    // A step of 192 is a 180 wide card plus a 12 gap, giving x 328, 520, 712, 904 and 1096. The
    // last card is cut to 168 because 1096 + 168 = 1264, the right edge of the charts below.
    out.push_back(
        run_card(cards[i].title, 328.0 + 192.0 * static_cast<double>(i), i == 4 ? 168 : 180, cards[i].measure));
  }
  return out;
}

}  // namespace

// Lays out three rows at y 84, 192 and 454 with 12 between them: 84 + 96 = 180, 192 + 250 = 442,
// 454 + 254 = 708. The two columns run from x 16 to 636 and from 648 to 1264, so resizing one
// visual means shifting its neighbours by hand.
PageSpec pbip_montecarlo_page() {
  std::vector<VisualSpec> v = run_header({{"Deterministic", "Deterministic Finish Date"},
                                          {"Its confidence", "Deterministic Confidence"},
                                          {"P50 finish", "P50 Finish Date"},
                                          {"P80 finish", "P80 Finish Date"},
                                          {"P90 finish", "P90 Finish Date"}});
  v.push_back(design_visual("lineChart", "S-curve: calendar days from data date at each percentile", 16, 192, 620, 250,
                            {{"Category", {column_ref("MC Percentile", "Percentile")}},
                             {"Y", {measure_ref("MC Percentile", "Days at Percentile (run)")}}}));
  v.push_back(design_visual("clusteredColumnChart", "Finish date distribution", 648, 192, 616, 250,
                            {{"Category", {column_ref("MC Finish Histogram", "Bin From")}},
                             {"Y", {measure_ref("MC Finish Histogram", "Iterations (run)")}}}));
  // The measure is given twice, as bar length and as sort key. Change both together, or the bars
  // are ordered by a value they do not show.
  v.push_back(sorted(design_visual("barChart", "Criticality index (% of iterations critical)", 16, 454, 620, 254,
                                   {{"Category", {column_ref("MC Activity", "Activity ID")}},
                                    {"Y", {measure_ref("MC Activity", "Criticality % (run)")}}}),
                     measure_ref("MC Activity", "Criticality % (run)"), SortDirection::Descending));
  const char* m = "MC Milestone";
  // The run column comes first so that milestones of different runs stay on separate rows when the
  // slicer leaves more than one run in view.
  v.push_back(design_visual("tableEx", "Milestones at confidence levels", 648, 454, 616, 254,
                            {{"Values",
                              {column_ref(kRun, kRun), column_ref(m, "Milestone ID"), column_ref(m, "Milestone"),
                               column_ref(m, "Deterministic"), column_ref(m, "P50"), column_ref(m, "P80")}}}));
  return pbip_module_page("montecarlo", "Monte Carlo", std::move(v));
}

// Uses the slicer with a single card in place of run_header, then two visuals side by side that
// fill the height down to 192 + 516 = 708.
PageSpec pbip_riskdrivers_page() {
  const char* r = "MC Risk";
  std::vector<VisualSpec> v;
  v.push_back(run_slicer());
  v.push_back(run_card("Run shown", 328, 300, "MC Run Shown"));
  v.push_back(
      sorted(design_visual("barChart", "Duration sensitivity (correlation with project finish)", 16, 192, 620, 516,
                           {{"Category", {column_ref("MC Activity", "Activity ID")}},
                            {"Y", {measure_ref("MC Activity", "Sensitivity (run)")}}}),
             measure_ref("MC Activity", "Sensitivity (run)"), SortDirection::Descending));
  // The numbers are aggregated with Max because a table visual groups rows by its plain columns.
  // If two rows of 30 % fall into one group, Max still shows 30, where a sum would show 60. The
  // sort key repeats the Expected Days aggregation exactly as the column uses it.
  v.push_back(sorted(
      design_visual("tableEx", "Risk events as simulated", 648, 192, 616, 516,
                    {{"Values",
                      {column_ref(kRun, kRun), column_ref(r, "Risk ID"), column_ref(r, "Risk"),
                       aggregation_ref(kAggMax, r, "Probability %"), aggregation_ref(kAggMax, r, "Occurred %"),
                       aggregation_ref(kAggMax, r, "Mean Impact (d)"), aggregation_ref(kAggMax, r, "Expected Days")}}}),
      aggregation_ref(kAggMax, r, "Expected Days"), SortDirection::Descending));
  return pbip_module_page("riskdrivers", "Schedule Risk Drivers", std::move(v));
}

// Same grid as the Monte Carlo page, except that one chart takes the whole bottom row: 16 + 1248 =
// 1264.
PageSpec pbip_costrisk_page() {
  std::vector<VisualSpec> v = run_header({{"Deterministic cost", "Deterministic Cost Value"},
                                          {"P50 cost", "P50 Cost Value"},
                                          {"P80 cost", "P80 Cost Value"},
                                          {"Budget confidence", "Budget Confidence"},
                                          {"Joint confidence", "Joint Confidence"}});
  v.push_back(design_visual("lineChart", "Cost S-curve", 16, 192, 620, 250,
                            {{"Category", {column_ref("MC Percentile", "Percentile")}},
                             {"Y", {measure_ref("MC Percentile", "Cost at Percentile (run)")}}}));
  v.push_back(design_visual("clusteredColumnChart", "Cost distribution", 648, 192, 616, 250,
                            {{"Category", {column_ref("MC Cost Histogram", "Cost From")}},
                             {"Y", {measure_ref("MC Cost Histogram", "Cost Iterations (run)")}}}));
  const char* j = "MC Joint Sample";
  // Sample as the category gives a dot for each sample; without it both measures would be
  // evaluated once over the whole selection and leave a single point.
  v.push_back(design_visual("scatterChart", "Joint finish (calendar days) vs cost per iteration", 16, 454, 1248, 254,
                            {{"Category", {column_ref(j, "Sample")}},
                             {"X", {measure_ref(j, "Joint Days (run)")}},
                             {"Y", {measure_ref(j, "Joint Cost (run)")}}}));
  return pbip_module_page("costrisk", "Cost Risk", std::move(v));
}

// Has no run slicer, as its fields come from the Risk table and not from the simulation tables.
// The card row is followed by the table (y 192 to 472) and by two charts (y 484 to 708).
PageSpec pbip_risks_page() {
  const char* t = "Risk";
  std::vector<VisualSpec> cards = pbip_card_row({{"Open risks", measure_ref(t, "Open Risks")},
                                                 {"Expected days (all risks)", measure_ref(t, "Expected Days Total")}});
  // Expected Days is summed, while probability and most likely impact take the maximum, since
  // adding percentages or estimates of one risk has no meaning.
  VisualSpec table = sorted(
      design_visual(
          "tableEx", "Risks", 16, 192, 1248, 280,
          {{"Values",
            {column_ref(t, "Risk ID"), column_ref(t, "Risk"), column_ref(t, "Category"), column_ref(t, "Owner"),
             column_ref(t, "Status"), column_ref(t, "Threat / Opportunity"),
             aggregation_ref(kAggMax, t, "Probability %"), aggregation_ref(kAggMax, t, "Schedule Most Likely (d)"),
             aggregation_ref(kAggSum, t, "Expected Days"), column_ref(t, "Response")}}}),
      aggregation_ref(kAggSum, t, "Expected Days"), SortDirection::Descending);
  // Uses the same Max aggregations as the table above, so a dot sits at the figures that its
  // risk's row shows.
  VisualSpec scatter = design_visual("scatterChart", "Probability vs most likely schedule impact", 16, 484, 620, 224,
                                     {{"Category", {column_ref(t, "Risk ID")}},
                                      {"X", {aggregation_ref(kAggMax, t, "Probability %")}},
                                      {"Y", {aggregation_ref(kAggMax, t, "Schedule Most Likely (d)")}}});
  // Summing groups the risks of a category: two risks of 2 and 3 expected days make a bar of 5.
  VisualSpec bar = sorted(
      design_visual("barChart", "Expected days by category", 648, 484, 616, 224,
                    {{"Category", {column_ref(t, "Category")}}, {"Y", {aggregation_ref(kAggSum, t, "Expected Days")}}}),
      aggregation_ref(kAggSum, t, "Expected Days"), SortDirection::Descending);
  return pbip_module_page("risks", "Risk Register", pbip_concat_visuals(cards, {table}, {scatter, bar}));
}

}  // namespace norvo::pbip
