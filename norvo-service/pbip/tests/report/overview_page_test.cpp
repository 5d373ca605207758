/*
 * Pins the overview page at two levels: the specs that pbip_overview_page lays out, and the JSON
 * that pbip_build_visual writes from two of them. Visuals are found by position: twelve KPI tiles
 * of two visuals each fill 0 to 23, then charts, a note and tables follow up to 29. A visual
 * inserted early in the list shifts the indexes after it in both tests.
 */
#include <gtest/gtest.h>

#include "norvo/pbip/report/overview_page.hpp"
#include "norvo/pbip/report/visual_builder.hpp"

namespace norvo::pbip {
namespace {

using nlohmann::json;

TEST(PbipOverviewPage, TilesChartsAndTables) {
  const PageSpec page = pbip_overview_page();
  EXPECT_EQ(page.name, "overview");
  EXPECT_EQ(page.display_name, "Project Overview");
  EXPECT_EQ(page.module, "project-overview");
  EXPECT_EQ(page.height, 1312);
  ASSERT_EQ(page.visuals.size(), 30u);
  auto at = [&](size_t i) -> const VisualSpec& { return std::get<VisualSpec>(page.visuals.at(i)); };

  const char* keys[] = {"data_date",   "forecast_finish", "baseline_finish", "schedule_variance",
                        "health",      "data_source",     "activities",      "completed",
                        "in_progress", "not_started",     "critical",        "near_critical"};
  for (size_t tile = 0; tile < 12; ++tile) {
    // Tile n owns visuals 2n and 2n + 1, the value first and the sub text second.
    const VisualSpec& value = at(2 * tile);
    const VisualSpec& sub = at(2 * tile + 1);
    // Six tiles make a row, 198 apart: the tile width of 186 plus a gap of 12. Tile 7 lands in the
    // second column of the second row, at x 240 + 198 = 438 and y 248.
    EXPECT_EQ(value.x, 240 + 198 * static_cast<double>(tile % 6)) << tile;
    EXPECT_EQ(value.y, tile < 6 ? 132 : 248) << tile;
    EXPECT_EQ(value.filters.at(0).values.at(0), std::string("'") + keys[tile] + "'");
    EXPECT_FALSE(value.title.empty());
    EXPECT_TRUE(sub.bare);
  }
  EXPECT_EQ(at(16).title, "In progress");
  EXPECT_EQ(at(22).title, "Near-critical");

  // Index 26 is left out because the progress note is a KPI card with its own checks below.
  // Neighbours keep a gap of 12 and the row ends at 1416: 240 + 485 + 12 = 737, and 737 + 679 =
  // 1416.
  const struct {
    size_t index;
    const char* type;
    double x, y, w, h;
    const char* title;
    const char* subtitle;
  } rest[] = {
      {24, "clusteredColumnChart", 240, 364, 485, 320, "Total float distribution",
       "Incomplete activities \u00B7 working days"},
      {25, "lineChart", 737, 364, 679, 320, "Planned vs forecast progress", "Duration-weighted cumulative %"},
      {27, "tableEx", 240, 696, 721.68, 330, "Upcoming milestones", "Next 12 not complete"},
      {28, "tableEx", 973.68, 696, 442.32000000000005, 330, "Project risk indicators", "From schedule checks"},
      {29, "tableEx", 240, 1038, 1176, 250, "WBS breakdown", "Top-level WBS"},
  };
  for (const auto& r : rest) {
    const VisualSpec& v = at(r.index);
    EXPECT_EQ(v.visual_type, r.type);
    EXPECT_EQ(std::vector<double>({v.x, v.y, v.width, v.height}), std::vector<double>({r.x, r.y, r.w, r.h})) << r.title;
    EXPECT_EQ(v.title, r.title);
    EXPECT_EQ(v.subtitle.value_or(""), r.subtitle);
    EXPECT_TRUE(v.objects && v.objects->is_object());
  }
  const VisualSpec& note = at(26);
  EXPECT_EQ(note.filters.at(0).values.at(0), "'progress_note'");
  EXPECT_EQ(*note.font_size, 8);
  EXPECT_EQ(*note.value_color, "#0F172A");
  EXPECT_EQ(note.projections.at(0).fields.at(0).property, "KPI Value");
}

TEST(PbipOverviewPage, FloatDistributionAsWritten) {
  const PageSpec page = pbip_overview_page();
  const VisualSpec& v = std::get<VisualSpec>(page.visuals.at(24));
  const json doc = pbip_build_visual("x", 0, v);
  const json& state = doc.at("visual").at("query").at("queryState");
  EXPECT_EQ(state.at("Category").at("projections").at(0).at("queryRef"), "Float Distribution.Float Bin");
  EXPECT_EQ(state.at("Y").at("projections").at(0).at("queryRef"), "Sum(Float Distribution.Activities in Bin)");
  EXPECT_EQ(state.at("Y").at("projections").at(0).at("nativeQueryRef"), "Sum of Activities in Bin");
  const json& c = doc.at("visual").at("visualContainerObjects");
  EXPECT_EQ(c.at("title").at(0).at("properties").at("fontSize").dump(), R"({"expr":{"Literal":{"Value":"7.5D"}}})");
  // The spec's title is written to the container's subTitle, not to its title.
  EXPECT_EQ(c.at("subTitle").at(0).at("properties").at("text").dump(),
            R"({"expr":{"Literal":{"Value":"'Total float distribution'"}}})");
  const json& objects = doc.at("visual").at("objects");
  // The fill comes from a measure through a wildcard selector, so bars can differ in colour
  // instead of sharing one fixed value.
  EXPECT_EQ(
      objects.at("dataPoint").dump(),
      R"([{"properties":{"fill":{"solid":{"color":{"expr":{"Measure":{"Expression":{"SourceRef":{"Entity":"Float Distribution"}},)"
      R"("Property":"Bin Colour"}}}}}},"selector":{"data":[{"dataViewWildcard":{"matchingOption":1}}]}}])");
  EXPECT_EQ(doc.at("visual").at("query").at("sortDefinition").at("sort").at(0).at("direction"), "Ascending");

  const json risk = pbip_build_visual("x", 0, std::get<VisualSpec>(page.visuals.at(28)));
  // Compares the dumped digits, so a width rounded on its way into the JSON would fail.
  EXPECT_EQ(risk.at("position").at("width").dump(), "442.32000000000005");
  // The expected text contains a closing bracket followed by a quote, which would end a plain raw
  // string, hence the x delimiter.
  EXPECT_EQ(risk.at("visual").at("objects").at("values").at(0).at("selector").dump(),
            R"x({"data":[{"dataViewWildcard":{"matchingOption":1}}],"metadata":"Max(Risk Indicator.Count)"})x");
  EXPECT_TRUE(risk.at("visual").at("objects").contains("total"));
}

}  // namespace
}  // namespace norvo::pbip
