/*
 * Builds the overview page: two rows of KPI tiles, two charts, two tables side by side and a
 * full-width table. Each visual comes from a helper that sets its frame through chart, then its
 * fields, its sort order where one is needed, and its formatting objects. Positions are final page
 * coordinates, since this page does not pass through pbip_module_page. Content spans x 240 to 1416
 * with gaps of 12, so a change to one size has to be carried over to its neighbours.
 */
#include "norvo/pbip/report/overview_page.hpp"

#include <array>
#include <string_view>

#include "norvo/pbip/report/kpi_cards.hpp"
#include "norvo/pbip/report/literals.hpp"
#include "norvo/pbip/report/visual_builder.hpp"

namespace norvo::pbip {

using nlohmann::json;

namespace {

// The key selects the figure through the KPI filter, while the title is only the label shown on
// the tile.
struct Tile {
  std::string_view key;
  std::string_view title;
};

constexpr std::array<Tile, 6> kFirstRow{{{"data_date", "Data date"},
                                         {"forecast_finish", "Forecast finish"},
                                         {"baseline_finish", "Baseline finish"},
                                         {"schedule_variance", "Schedule variance"},
                                         {"health", "Schedule health"},
                                         {"data_source", "Data source"}}};
constexpr std::array<Tile, 6> kSecondRow{{{"activities", "Activities"},
                                          {"completed", "Completed"},
                                          {"in_progress", "In progress"},
                                          {"not_started", "Not started"},
                                          {"critical", "Critical"},
                                          {"near_critical", "Near-critical"}}};

// Matches the data points of a visual, so that a colour taken from a measure is worked out for
// each point and not once for the whole visual.
json wildcard() { return json::array({json{{"dataViewWildcard", json{{"matchingOption", 1}}}}}); }
// Limits an entry to one field, given by its query name: Table.Column for a plain column, or the
// aggregation around it, as in Sum(Table.Column).
json metadata(std::string_view name) { return json{{"metadata", std::string(name)}}; }

VisualSpec chart(const char* type, double x, double y, double w, double h, const char* title, const char* subtitle) {
  VisualSpec v;
  v.visual_type = type;
  v.x = x;
  v.y = y;
  v.width = w;
  v.height = h;
  v.title = title;
  v.subtitle = subtitle;
  return v;
}

VisualSpec float_distribution() {
  VisualSpec v = chart("clusteredColumnChart", 240, 364, 485, 320, "Total float distribution",
                       "Incomplete activities \u00B7 working days");
  v.projections = {{"Category", {column_ref("Float Distribution", "Float Bin")}},
                   {"Y", {aggregation_ref(kAggSum, "Float Distribution", "Activities in Bin")}}};
  // Sorting by the bin keeps the columns in the order of the float scale; sorting by count would
  // scatter them.
  v.sort_field = column_ref("Float Distribution", "Float Bin");
  v.sort_direction = SortDirection::Ascending;
  // The value axis and its gridlines are hidden because the labels on the columns already give the
  // counts.
  v.objects = json{
      {"dataPoint",
       json::array({pbi_entry(json{{"fill", pbip_field_color(measure_ref("Float Distribution", "Bin Colour"))}},
                              json{{"data", wildcard()}})})},
      {"labels", pbi_entry_list(json{{"show", pbi_bool_literal(true)}, {"color", pbi_solid_color("#0F172A")}})},
      {"valueAxis", pbi_entry_list(json{{"show", pbi_bool_literal(false)}, {"gridlineShow", pbi_bool_literal(false)}})},
      {"categoryAxis", pbi_entry_list(json{{"titleText", pbi_text_literal("Float (working days)")},
                                           {"showAxisTitle", pbi_bool_literal(false)}})},
  };
  return v;
}

VisualSpec progress_curve() {
  VisualSpec v =
      chart("lineChart", 737, 364, 679, 320, "Planned vs forecast progress", "Duration-weighted cumulative %");
  v.projections = {{"Category", {column_ref("Progress S-Curve", "Month")}},
                   {"Y",
                    {aggregation_ref(kAggMax, "Progress S-Curve", "Planned (P6 planned dates)"),
                     aggregation_ref(kAggMax, "Progress S-Curve", "Actual + forecast (P6 dates)")}}};
  // These names must match the two projections above in aggregation, table and column. If a column
  // is renamed or Max is exchanged, the text has to change with it, or the colours and line styles
  // no longer find their series.
  const char* planned = "Max(Progress S-Curve.Planned (P6 planned dates))";
  const char* actual = "Max(Progress S-Curve.Actual + forecast (P6 dates))";
  // Both series are told apart twice, by colour and by line: planned is dashed and thinner, actual
  // with forecast is solid. The axis is fixed at 0 to 100 because the values are cumulative
  // percentages.
  v.objects = json{
      {"dataPoint", json::array({pbi_entry(json{{"fill", pbi_solid_color("#F59E0B")}}, metadata(planned)),
                                 pbi_entry(json{{"fill", pbi_solid_color("#1D4ED8")}}, metadata(actual))})},
      {"lineStyles",
       json::array({pbi_entry(json{{"lineStyle", pbi_text_literal("dashed")}, {"strokeWidth", pbi_number_literal(2)}},
                              metadata(planned)),
                    pbi_entry(json{{"strokeWidth", pbi_number_literal(3)}}, metadata(actual))})},
      {"legend", pbi_entry_list(json{{"show", pbi_bool_literal(true)}, {"position", pbi_text_literal("Bottom")}})},
      {"valueAxis", pbi_entry_list(json{{"showAxisTitle", pbi_bool_literal(false)},
                                        {"end", pbi_number_literal(100)},
                                        {"start", pbi_number_literal(0)}})},
      {"categoryAxis", pbi_entry_list(json{{"showAxisTitle", pbi_bool_literal(false)}})},
  };
  return v;
}

VisualSpec milestones() {
  const char* t = "Upcoming Milestone";
  VisualSpec v = chart("tableEx", 240, 696, 721.68, 330, "Upcoming milestones", "Next 12 not complete");
  v.projections = {{"Values",
                    {column_ref(t, "ID"), column_ref(t, "Flag"), column_ref(t, "Milestone"), column_ref(t, "Forecast"),
                     column_ref(t, "Planned"), aggregation_ref(kAggMax, t, "Variance (d)"),
                     aggregation_ref(kAggMax, t, "Float (d)")}}};
  // The order column serves only for sorting and is not shown. Min reduces it to one value per
  // row.
  v.sort_field = aggregation_ref(kAggMin, t, "Milestone Order");
  v.sort_direction = SortDirection::Ascending;
  // Flag is a plain column, so its query name has no aggregation around it. Both entries use that
  // name, one for the red font and one for the narrow width.
  v.objects = json{
      {"columnFormatting",
       json::array({pbi_entry(json{{"fontColor", pbi_solid_color("#DC2626")}}, metadata("Upcoming Milestone.Flag"))})},
      {"columnWidth",
       json::array({pbi_entry(json{{"value", pbi_number_literal(56)}}, metadata("Upcoming Milestone.Flag"))})},
  };
  return v;
}

VisualSpec risk_indicators() {
  const char* t = "Risk Indicator";
  VisualSpec v =
      chart("tableEx", 973.68, 696, 442.32000000000005, 330, "Project risk indicators", "From schedule checks");
  v.projections = {
      {"Values", {aggregation_ref(kAggMax, t, "Count"), column_ref(t, "Indicator"), column_ref(t, "Meaning")}}};
  v.sort_field = aggregation_ref(kAggMin, t, "Indicator Order");
  v.sort_direction = SortDirection::Ascending;
  const char* count = "Max(Risk Indicator.Count)";
  // The two selectors together colour the Count column alone, with the colour worked out row by
  // row.
  json values_selector = json{{"data", wildcard()}, {"metadata", count}};
  // The colour sits under values because it varies by row, while size and weight are the same for
  // the whole column and sit under columnFormatting.
  v.objects = json{
      {"values", json::array({pbi_entry(json{{"fontColor", pbip_field_color(measure_ref(t, "Indicator Colour"))}},
                                        std::move(values_selector))})},
      {"columnFormatting",
       json::array(
           {pbi_entry(json{{"fontSize", pbi_number_literal(14)}, {"bold", pbi_bool_literal(true)}}, metadata(count))})},
      {"grid", pbi_entry_list(json{{"rowPadding", pbi_number_literal(8)}})},
  };
  return v;
}

VisualSpec wbs_summary() {
  const char* t = "WBS Breakdown";
  VisualSpec v = chart("tableEx", 240, 1038, 1176, 250, "WBS breakdown", "Top-level WBS");
  v.projections = {{"Values",
                    {column_ref(t, "WBS"), column_ref(t, "Name"), aggregation_ref(kAggSum, t, "Activity Count"),
                     aggregation_ref(kAggSum, t, "Completed"), aggregation_ref(kAggSum, t, "In progress"),
                     aggregation_ref(kAggSum, t, "Critical"), column_ref(t, "Start"), column_ref(t, "Finish"),
                     aggregation_ref(kAggMax, t, "% complete")}}};
  // Sorts by the hidden order column and not by the WBS text, so the rows follow the sequence
  // stored in the model.
  v.sort_field = aggregation_ref(kAggMin, t, "WBS Order");
  v.sort_direction = SortDirection::Ascending;
  // Critical is summed in the projection, so the selector has to name the Sum form.
  v.objects = json{{"columnFormatting", json::array({pbi_entry(json{{"fontColor", pbi_solid_color("#DC2626")}},
                                                               metadata("Sum(WBS Breakdown.Critical)"))})}};
  return v;
}

}  // namespace

// The rows stack with gaps of 12: tiles at y 132 and 248, charts at 364, tables at 696 and the WBS
// table from 1038 to 1288. The page height of 1312 leaves 24 below it.
PageSpec pbip_overview_page() {
  PageSpec page;
  page.name = "overview";
  page.display_name = "Project Overview";
  page.module = "project-overview";
  page.height = 1312;
  // Twelve tiles of two cards each make 24 visuals, and the six added below bring the total to 30.
  page.visuals.reserve(30);
  auto add_row = [&page](const std::array<Tile, 6>& row, double y) {
    for (size_t i = 0; i < row.size(); ++i) {
      // Tiles are 186 wide and start 198 apart, which gives the gap of 12. The sixth starts at 240
      // + 990 = 1230 and ends at 1416, level with the charts and tables below.
      for (VisualSpec& v : pbip_kpi_tile(240.0 + 198.0 * static_cast<double>(i), y, row[i].title, row[i].key)) {
        page.visuals.emplace_back(std::move(v));
      }
    }
  };
  add_row(kFirstRow, 132);
  add_row(kSecondRow, 248);
  page.visuals.emplace_back(float_distribution());
  page.visuals.emplace_back(progress_curve());
  // The note lies inside the upper right part of the progress chart, which covers x 737 to 1416
  // from y 364. It has to move along when the chart does.
  page.visuals.emplace_back(pbip_kpi_card(1024, 372, 380, 24, "progress_note", false, 8, "#0F172A"));
  page.visuals.emplace_back(milestones());
  page.visuals.emplace_back(risk_indicators());
  page.visuals.emplace_back(wbs_summary());
  return page;
}

}  // namespace norvo::pbip
