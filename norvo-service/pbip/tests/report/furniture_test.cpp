/*
 * Checks the builders for a report page's fixed parts: text boxes, filled boxes, images and the
 * page navigator. Each builder returns a RawVisual that holds a position and a JSON tree, and the
 * tests compare dumped branches of that tree with exact strings. This works because nlohmann::json
 * keeps object keys sorted, so the order of insertion does not matter, though array order does.
 */
#include <gtest/gtest.h>

#include "norvo/pbip/report/furniture.hpp"

namespace norvo::pbip {
namespace {

using nlohmann::json;

// The result refers into v, so a temporary argument serves only within the same full expression. A
// missing step makes at() throw, which fails the test.
const json& paragraphs(const RawVisual& v) {
  return v.visual.at("objects").at("general").at(0).at("properties").at("paragraphs");
}

TEST(PbipFurniture, TextBoxRunsAndParagraphs) {
  std::vector<TextParagraph> list(2);
  list[0].push_back({"Live \"from\" \u2022 Norvo", "#22C55E", "Segoe UI", 19, false});
  list[0].push_back({"bold", "#FFFFFF", "Segoe UI", 8.5, true});
  const RawVisual v = pbip_text_box(1, 2, 3, 4, std::move(list));
  EXPECT_EQ(v.x + v.y + v.width + v.height, 10);
  EXPECT_EQ(v.visual.at("visualType"), "textbox");
  EXPECT_EQ(
      paragraphs(v).dump(),
      R"([{"textRuns":[{"textStyle":{"color":"#22C55E","fontFamily":"Segoe UI","fontSize":"19pt"},"value":"Live \"from\" )"
      "\u2022"
      R"( Norvo"},{"textStyle":{"color":"#FFFFFF","fontFamily":"Segoe UI","fontSize":"8.5pt","fontWeight":"bold"},"value":"bold"}]},{"textRuns":[]}])");
  EXPECT_EQ(
      v.visual.at("visualContainerObjects").at("padding").dump(),
      R"([{"properties":{"bottom":{"expr":{"Literal":{"Value":"0D"}}},"left":{"expr":{"Literal":{"Value":"0D"}}},)"
      R"("right":{"expr":{"Literal":{"Value":"0D"}}},"top":{"expr":{"Literal":{"Value":"0D"}}}}}])");
  EXPECT_EQ(paragraphs(pbip_text_box(0, 0, 1, 1, {})).dump(), "[]");
}

TEST(PbipFurniture, FilledBoxIsAnEmptyTextBoxWithABackground) {
  const RawVisual v = pbip_filled_box(0, 0, 216, 860, "#161821");
  // The box still carries one run with empty text and no textStyle, unlike an empty paragraph,
  // which has no runs.
  EXPECT_EQ(paragraphs(v).dump(), R"([{"textRuns":[{"value":""}]}])");
  const json& c = v.visual.at("visualContainerObjects");
  EXPECT_EQ(c.at("background").dump(),
            R"([{"properties":{"color":{"solid":{"color":{"expr":{"Literal":{"Value":"'#161821'"}}}}},)"
            R"("show":{"expr":{"Literal":{"Value":"true"}}},"transparency":{"expr":{"Literal":{"Value":"0D"}}}}}])");
  EXPECT_EQ(c.at("border").at(0).at("properties").at("show").dump(), R"({"expr":{"Literal":{"Value":"false"}}})");
  // Padding is set by pbip_text_box but left out here.
  EXPECT_FALSE(c.contains("padding"));
}

TEST(PbipFurniture, ImageAndNavigator) {
  const RawVisual image = pbip_image_visual(10, 10, 196, 50, "norvo-logo.png");
  EXPECT_EQ(
      image.visual.at("objects").dump(),
      R"({"general":[{"properties":{"imageUrl":{"expr":{"ResourcePackageItem":{"ItemName":"norvo-logo.png",)"
      R"("PackageName":"RegisteredResources","PackageType":1}}}}}],"imageScaling":[{"properties":{"imageScalingType":)"
      R"({"expr":{"Literal":{"Value":"'Fit'"}}}}}]})");
  const RawVisual nav = pbip_page_navigator();
  EXPECT_EQ(std::vector<double>({nav.x, nav.y, nav.width, nav.height}), std::vector<double>({8, 102, 200, 468}));
  const json& o = nav.visual.at("objects");
  EXPECT_EQ(o.at("fill").size(), 3u);
  // Array order matters: the second fill entry is the one for the selected page.
  EXPECT_EQ(o.at("fill").at(1).at("selector").dump(), R"({"id":"selected"})");
  EXPECT_EQ(o.at("layout").at(0).at("properties").at("orientation").dump(), R"({"expr":{"Literal":{"Value":"1D"}}})");
  // Without a selector the layout entry is not tied to a button state.
  EXPECT_FALSE(o.at("layout").at(0).contains("selector"));
  EXPECT_EQ(o.at("outline").at(1).at("properties").at("weight").dump(), R"({"expr":{"Literal":{"Value":"3D"}}})");
  EXPECT_EQ(o.at("text").at(0).at("properties").at("horizontalAlignment").dump(),
            R"({"expr":{"Literal":{"Value":"'left'"}}})");
  EXPECT_EQ(nav.visual.at("visualType"), "pageNavigator");
}

}  // namespace
}  // namespace norvo::pbip
