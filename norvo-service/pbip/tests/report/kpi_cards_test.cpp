/*
 * Pins the geometry, tones, filters and fields of KPI visuals by building them in memory and
 * comparing the resulting VisualSpec values. Two builders are covered: a summary row whose cards
 * share a fixed total width, and a keyed tile made of a value card with a smaller sub card laid
 * inside it. Both cards of a tile carry the same key filter, so they show the same KPI.
 */
#include <gtest/gtest.h>

#include "norvo/pbip/report/kpi_cards.hpp"

namespace norvo::pbip {
namespace {

TEST(PbipKpiCards, SummaryRowWidthsAndPlaces) {
  // Each width is (1248 - 12 * (count - 1)) / count: four cards give (1248 - 36) / 4 = 303. The
  // row therefore spans x 16 to 1264 at each count tested.
  const struct {
    size_t count;
    double width;
  } cases[] = {{1, 1248}, {2, 618}, {3, 408}, {4, 303}, {5, 240}, {6, 198}};
  for (const auto& c : cases) {
    std::vector<SummaryCardItem> items(c.count, SummaryCardItem{"Other", measure_ref("T", "M")});
    const std::vector<VisualSpec> row = pbip_card_row(std::move(items));
    ASSERT_EQ(row.size(), c.count);
    for (size_t i = 0; i < row.size(); ++i) {
      EXPECT_DOUBLE_EQ(row[i].width, c.width);
      EXPECT_DOUBLE_EQ(row[i].x, 16 + static_cast<double>(i) * (c.width + 12));
      EXPECT_EQ(row[i].y, 84);
      EXPECT_EQ(row[i].height, 96);
    }
    EXPECT_DOUBLE_EQ(row.back().x + row.back().width, 1264);
  }
  EXPECT_TRUE(pbip_card_row({}).empty());
}

TEST(PbipKpiCards, SummaryTonesByExactTitle) {
  // Matching is exact in case and spacing, so "critical" and "Critical " get the empty tone just
  // as "SPI" does.
  const struct {
    const char* title;
    const char* tone;
  } cases[] = {{"Critical", "bad"},
               {"Critical activities", "bad"},
               {"Flagged activities", "bad"},
               {"Checks failed", "bad"},
               {"Near-critical", "warn"},
               {"Completed", "ok"},
               {"Checks passed", "ok"},
               {"critical", ""},
               {"Critical ", ""},
               {"SPI", ""}};
  for (const auto& c : cases) {
    const std::vector<VisualSpec> row = pbip_card_row({{c.title, measure_ref("T", "M")}});
    // A missing tone would read "none" and fail: an unmatched title must hold an empty tone, not
    // an absent one.
    EXPECT_EQ(row.at(0).tone.value_or("none"), c.tone) << c.title;
    EXPECT_EQ(row.at(0).title, c.title);
  }
}

TEST(PbipKpiCards, TileAndCard) {
  const VisualFilter f = pbip_kpi_filter("health");
  EXPECT_EQ(f.values, std::vector<std::string>{"'health'"});
  EXPECT_EQ(f.entity, "KPI");
  EXPECT_EQ(f.property, "KPI Key");

  const std::vector<VisualSpec> tile = pbip_kpi_tile(240, 132, "Data date", "data_date");
  ASSERT_EQ(tile.size(), 2u);
  EXPECT_EQ(tile[0].title, "Data date");
  EXPECT_EQ(std::vector<double>({tile[0].x, tile[0].y, tile[0].width, tile[0].height}),
            std::vector<double>({240, 132, 186, 104}));
  EXPECT_EQ(tile[0].value_color_field->property, "KPI Color");
  EXPECT_FALSE(tile[0].font_size);
  EXPECT_FALSE(tile[0].bare);
  EXPECT_EQ(tile[0].projections.at(0).fields.at(0).property, "KPI Value");
  // The sub card is inset by 8 on both sides: 240 + 8 = 248 and 186 - 16 = 170. It ends at 206 +
  // 26 = 232, above the tile's bottom edge at 236.
  EXPECT_EQ(std::vector<double>({tile[1].x, tile[1].y, tile[1].width, tile[1].height}),
            std::vector<double>({248, 206, 170, 26}));
  EXPECT_TRUE(tile[1].title.empty());
  EXPECT_EQ(tile[1].projections.at(0).fields.at(0).property, "KPI Sub");
  EXPECT_EQ(*tile[1].font_size, 7.5);
  EXPECT_EQ(*tile[1].value_color, "#475569");
  EXPECT_TRUE(tile[1].bare);
  for (const VisualSpec& v : tile) EXPECT_EQ(v.filters.at(0).values.at(0), "'data_date'");

  // The boolean argument picks the field: true reads KPI Sub, false reads KPI Value.
  const VisualSpec sub = pbip_kpi_card(900, 88, 516, 22, "project_name", true, 8, "#475569");
  EXPECT_EQ(sub.projections.at(0).fields.at(0).kind, FieldKind::Measure);
  EXPECT_EQ(sub.projections.at(0).fields.at(0).property, "KPI Sub");
  EXPECT_TRUE(sub.bare);
  EXPECT_FALSE(sub.value_color_field);
  EXPECT_EQ(pbip_kpi_card(0, 0, 1, 1, "k", false, 8, "#000000").projections.at(0).fields.at(0).property, "KPI Value");
}

}  // namespace
}  // namespace norvo::pbip
