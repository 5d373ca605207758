/*
 * Checks the frame drawn around a page: navigator or module entry, header texts, and a top bar
 * with either a project selector or a chip. A frame is a list that mixes raw JSON visuals with
 * VisualSpec values, and the helpers flatten it into boxes or texts so that it can be checked as a
 * whole. The boolean passed to pbip_page_frame switches between two forms of different length, so
 * fixed indexes hold for one form only.
 */
#include <gtest/gtest.h>

#include "norvo/pbip/report/page_frame.hpp"

namespace norvo::pbip {
namespace {

using nlohmann::json;

PageSpec page_of(std::string name, std::string display, std::string module, double height = 860) {
  PageSpec p;
  p.name = std::move(name);
  p.display_name = std::move(display);
  p.module = std::move(module);
  p.height = height;
  return p;
}

struct Box {
  double x, y, w, h;
};
// Covers both kinds a PageVisual is read as here, so the bounds check can run over a whole frame.
Box box_of(const PageVisual& v) {
  if (const auto* raw = std::get_if<RawVisual>(&v)) return {raw->x, raw->y, raw->width, raw->height};
  const auto& s = std::get<VisualSpec>(v);
  return {s.x, s.y, s.width, s.height};
}

// The texts of a frame's text boxes, runs joined.
std::vector<std::string> texts(const std::vector<PageVisual>& frame) {
  std::vector<std::string> out;
  for (const PageVisual& v : frame) {
    const auto* raw = std::get_if<RawVisual>(&v);
    // Only text boxes are known to have the paragraphs read below; at() would throw on a visual
    // without them.
    if (!raw || raw->visual.at("visualType") != "textbox") continue;
    std::string text;
    for (const json& p : raw->visual.at("objects").at("general").at(0).at("properties").at("paragraphs")) {
      for (const json& r : p.at("textRuns")) text += r.at("value").get<std::string>();
    }
    // Empty boxes are dropped, so positions in the result count visible texts and are not frame
    // indexes.
    if (!text.empty()) out.push_back(text);
  }
  return out;
}

TEST(PbipPageFrame, NavigatorOrModuleEntryBySizeOfReport) {
  const PageSpec page = page_of("schedule", "Schedule", "schedule-explorer");
  const std::vector<PageVisual> many = pbip_page_frame(page, true, std::nullopt);
  const std::vector<PageVisual> few = pbip_page_frame(page, false, std::nullopt);
  // The sizes are asserted before fixed indexes are used. The second form has three more visuals,
  // which matches the top bar entry sitting at 10 in one form and at 13 in the other in the last
  // test.
  ASSERT_EQ(many.size(), 19u);
  ASSERT_EQ(few.size(), 22u);
  EXPECT_EQ(std::get<RawVisual>(many[4]).visual.at("visualType"), "pageNavigator");
  for (const PageVisual& v : few) {
    if (const auto* raw = std::get_if<RawVisual>(&v)) {
      EXPECT_NE(raw->visual.at("visualType"), "pageNavigator");
    }
  }
  const std::vector<std::string> t = texts(few);
  EXPECT_EQ(t.at(1), "Schedule Explorer");
  EXPECT_EQ(t.at(3), "by Brantel");
  EXPECT_EQ(t.at(2), "\u25A0 Live from Norvo \u00B7 read-only with P6");
  EXPECT_EQ(t.back(), "Activity table with WBS grouping, P6 dates, float and critical flags.");
  // The image name follows the page's module key, not its name "schedule" or its display name.
  EXPECT_EQ(std::get<RawVisual>(few[6])
                .visual.at("objects")
                .at("general")
                .at(0)
                .at("properties")
                .at("imageUrl")
                .at("expr")
                .at("ResourcePackageItem")
                .at("ItemName"),
            "sprite-schedule-explorer.png");
  for (const auto* frame : {&many, &few}) {
    for (const PageVisual& v : *frame) {
      const Box b = box_of(v);
      EXPECT_GE(b.x, 0);
      EXPECT_LE(b.x + b.w, 1440);
    }
  }
}

TEST(PbipPageFrame, HeaderTextsFollowThePagesModule) {
  // Two pages share the name "scenarios" yet get different headers, because the module decides.
  // The unknown module "weather-impact" falls back to the title "Norvo", an empty description and,
  // as checked after the loop, the group "Workspace".
  const struct {
    PageSpec page;
    const char* title;
    const char* description;
  } cases[] = {
      {page_of("scenarios", "Scenarios", "scenario-manager"), "Scenario Manager",
       "Save, version, compare and reopen what-if scenarios and delay analyses without touching the production "
       "schedule."},
      {page_of("scenarios", "Delay Impact", "delay-impact"), "Delay Impact",
       "Group delays into events and measure each event alone, in sequence and combined against the current schedule."},
      {page_of("history", "Simulation History", "simulation-history"), "Simulation History",
       "Every engine run with inputs, engine version and results."},
      {page_of("x", "X", "weather-impact"), "Norvo", ""},
  };
  for (const auto& c : cases) {
    const std::vector<PageVisual> frame = pbip_page_frame(c.page, true, std::nullopt);
    const std::vector<std::string> t = texts(frame);
    // texts() joins the runs of a box, so the title and the live mark are matched as one string.
    EXPECT_NE(std::find(t.begin(), t.end(), std::string(c.title) + "   \u25CF Live"), t.end()) << c.title;
    // An empty description shows no text, so the title line is the last text.
    EXPECT_EQ(t.back(), *c.description ? std::string(c.description) : std::string(c.title) + "   \u25CF Live");
  }
  EXPECT_EQ(pbip_module_header("weather-impact").group, "Workspace");
  EXPECT_EQ(pbip_module_header("risk-register").group, "Risk and Forecasting");
}

TEST(PbipPageFrame, TallPageAndTopBarSelectorOrChip) {
  const PageSpec tall = page_of("overview", "Project Overview", "project-overview", 1312);
  const std::vector<PageVisual> master = pbip_page_frame(tall, true, std::string("River's Edge"));
  EXPECT_EQ(box_of(master[0]).h, 1312);
  // These two lie 52 and 34 above the bottom of the 1312 page, so a frame laid out for a height of
  // 860 would fail.
  EXPECT_EQ(box_of(master[5]).y, 1260);
  EXPECT_EQ(box_of(master[6]).y, 1278);
  const auto& selector = std::get<VisualSpec>(master[10]);
  EXPECT_EQ(selector.visual_type, "slicer");
  EXPECT_EQ(*selector.sync_group, "norvo-project");
  EXPECT_TRUE(selector.bare && selector.dropdown);
  // The project is preselected as one row with one value, and its apostrophe is doubled inside the
  // quoted literal.
  EXPECT_EQ(selector.objects->at("general")
                .at(0)
                .at("properties")
                .at("filter")
                .at("filter")
                .at("Where")
                .at(0)
                .at("Condition")
                .at("In")
                .at("Values")
                .dump(),
            R"([[{"Literal":{"Value":"'River''s Edge'"}}]])");
  EXPECT_EQ(selector.objects->at("items").at(0).at("properties").at("fontSize").dump(),
            R"({"expr":{"Literal":{"Value":"9.5D"}}})");

  const std::vector<PageVisual> module = pbip_page_frame(tall, false, std::nullopt);
  // In this form the top bar holds a card filtered to one KPI key, with no sync group, so it
  // offers no choice of project.
  const auto& chip = std::get<VisualSpec>(module[13]);
  EXPECT_EQ(chip.visual_type, "card");
  EXPECT_EQ(chip.filters.at(0).values.at(0), "'project_chip'");
  EXPECT_EQ(*chip.accent_color, "#93A3BE");
  EXPECT_FALSE(chip.sync_group);
  const auto& badge = std::get<VisualSpec>(module[14]);
  EXPECT_EQ(badge.filters.at(0).values.at(0), "'data_source'");
  EXPECT_EQ(*badge.font_size, 8.5);
  EXPECT_EQ(*badge.value_color, "#15803D");
  for (const auto* frame : {&master, &module}) {
    size_t slicers = 0;
    for (const PageVisual& v : *frame) {
      // The comparison adds 0 or 1, so this counts slicers: exactly one beside the selector, none
      // beside the chip.
      if (const auto* s = std::get_if<VisualSpec>(&v)) slicers += s->visual_type == "slicer";
    }
    EXPECT_EQ(slicers, frame == &master ? 1u : 0u);
  }
}

}  // namespace
}  // namespace norvo::pbip
