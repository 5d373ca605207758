/*
 * Checks the report's thirteen module pages as data: their order, sizes, positions, filters, sorts
 * and the fields they read. The tests build the page list, optionally for a scenario kind that
 * reshapes the sixth page, and reach visuals by page and visual index, so the order of both lists
 * is pinned too. The last test also builds the page frames and looks up field references in the BI
 * catalogue or the measure list, which ties the layout to the model.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "norvo/bi/catalogue.hpp"
#include "norvo/pbip/measures.hpp"
#include "norvo/pbip/report/module_pages.hpp"
#include "norvo/pbip/report/page_frame.hpp"

namespace norvo::pbip {
namespace {

std::vector<std::string> names_of(const std::vector<PageSpec>& pages, bool display) {
  std::vector<std::string> out;
  for (const PageSpec& p : pages) out.push_back(display ? p.display_name : p.name);
  return out;
}

// Throws, and so fails the test, when the index is out of range or the visual is a raw one. The
// reference points into page, which must outlive it.
const VisualSpec& spec(const PageSpec& page, size_t i) { return std::get<VisualSpec>(page.visuals.at(i)); }

TEST(PbipModulePages, ThirteenPagesInOrderWithTheirCounts) {
  const std::vector<PageSpec> pages = pbi_module_pages();
  EXPECT_EQ(names_of(pages, false), (std::vector<std::string>{"overview", "schedule", "critical", "health", "baseline",
                                                              "scenarios", "montecarlo", "riskdrivers", "costrisk",
                                                              "risks", "progress", "resources", "history"}));
  // Lined up by index with modules and with the page order above, so a page that moves must move
  // in all three lists.
  const size_t counts[] = {30, 6, 6, 7, 5, 6, 10, 4, 9, 5, 7, 4, 3};
  const char* modules[] = {"project-overview",  "schedule-explorer", "critical-path",        "schedule-health",
                           "baseline-manager",  "scenario-manager",  "monte-carlo",          "schedule-risk",
                           "cost-risk",         "risk-register",     "progress-forecasting", "resource-optimization",
                           "simulation-history"};
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i].visuals.size(), counts[i]) << pages[i].name;
    EXPECT_EQ(pages[i].module, modules[i]);
    EXPECT_EQ(pages[i].height, i == 0 ? 1312 : 860);
    EXPECT_EQ(pbip_page_module(pages[i].name), i == 5 ? "scenario-manager" : modules[i]);
  }
  EXPECT_EQ(pbip_page_module("nope"), "project-overview");
}

TEST(PbipModulePages, FittedPositions) {
  const std::vector<PageSpec> pages = pbi_module_pages();
  // Returns a copy, since auto drops the reference, so the table below owns its visuals.
  auto at = [&](size_t page, size_t visual) { return spec(pages.at(page), visual); };
  // Horizontal values are a layout from x 16 to 1264 fitted into 240 to 1416, a factor of 1176 /
  // 1248. A width of 300 becomes 282.69, and the critical card at 331 lands at 315 * 1176 / 1248 +
  // 240 = 536.83. Heights are not scaled: the cards stay 96 high. On the overview, 721.68 + 12 +
  // 442.32 fills the 1176.
  const struct {
    const char* what;
    VisualSpec v;
    double x, y, width, height;
  } cases[] = {
      {"schedule slicer", at(1, 0), 240, 132, 282.6923076923077, 70},
      {"schedule table", at(1, 5), 240, 214, 1176, 542},
      {"critical card", at(2, 1), (331 - 16) * kDesignScale + 240, 132, 285.5192307692308, 96},
      {"scenario table", at(5, 3), 240, 238, 716.1538461538462, 250},
      {"scenario first card", at(5, 1), 541.5384615384615, 132, 431.5769230769231, 96},
      {"scenario second card", at(5, 2), 984.4230769230769, 132, 431.5769230769231, 96},
      {"monte carlo slicer", at(6, 0), 240, 132, 282.6923076923077, 96},
      {"monte carlo last card", at(6, 5), 1257.6923076923076, 132, 158.3076923076923, 96},
      {"monte carlo column chart", at(6, 7), 835.5384615384615, 240, 616 * kDesignScale, 250},
      {"risk drivers slicer", at(7, 0), 240, 132, 282.6923076923077, 96},
      {"cost risk slicer", at(8, 0), 240, 132, 282.6923076923077, 96},
      {"history chart", at(12, 1), 534, 132, 882, 200},
      {"overview risk table", at(0, 28), 973.68, 696, 442.32000000000005, 330},
      {"overview milestones", at(0, 27), 240, 696, 721.68, 330},
  };
  for (const auto& c : cases) {
    // Scaled values get a few units of rounding slack, while y and height are whole numbers and
    // must match exactly.
    EXPECT_DOUBLE_EQ(c.v.x, c.x) << c.what;
    EXPECT_EQ(c.v.y, c.y) << c.what;
    EXPECT_DOUBLE_EQ(c.v.width, c.width) << c.what;
    EXPECT_EQ(c.v.height, c.height) << c.what;
  }
  EXPECT_EQ(at(0, 28).width, 442.32000000000005);  // carried exactly, not rounded
  EXPECT_EQ(at(5, 2).x + at(5, 2).width, 1416);
}

TEST(PbipModulePages, EveryVisualLiesInsideTheContentArea) {
  for (const PageSpec& page : pbi_module_pages()) {
    for (size_t i = 0; i < page.visuals.size(); ++i) {
      const VisualSpec& v = spec(page, i);
      // The 1e-9 absorbs rounding in the scaled horizontal values; the vertical bounds need no
      // such slack.
      EXPECT_GE(v.x, 240 - 1e-9) << page.name << " " << i;
      EXPECT_GE(v.y, 132) << page.name << " " << i;
      EXPECT_LE(v.x + v.width, 1416 + 1e-9) << page.name << " " << i;
      // Content on a page 860 high ends at 756, while the taller overview may run down to its full
      // 1312.
      EXPECT_LE(v.y + v.height, page.height == 860 ? 756 : 1312) << page.name << " " << i;
      for (double n : {v.x, v.y, v.width, v.height}) EXPECT_TRUE(std::isfinite(n));
    }
  }
}

TEST(PbipModulePages, ScenarioKinds) {
  // Only the exact text "delay" picks the delay page. The other texts tried, even "Delay" and the
  // empty string, give the calendar page, and nullopt gives the general page without filters.
  const struct {
    ScenarioKind kind;
    const char* display;
    const char* module;
    const char* literal;
  } cases[] = {{std::nullopt, "Scenarios", "scenario-manager", nullptr},
               {"delay", "Delay Impact", "delay-impact", "'delay'"},
               {"Delay", "Calendar Scenarios", "calendar-simulator", "'calendar'"},
               {"calendar", "Calendar Scenarios", "calendar-simulator", "'calendar'"},
               {"", "Calendar Scenarios", "calendar-simulator", "'calendar'"}};
  for (const auto& c : cases) {
    const std::vector<PageSpec> pages = pbi_module_pages(c.kind);
    const PageSpec& page = pages.at(5);
    EXPECT_EQ(page.name, "scenarios");
    EXPECT_EQ(page.display_name, c.display);
    EXPECT_EQ(page.module, c.module);
    ASSERT_EQ(page.visuals.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
      const VisualSpec& v = spec(page, i);
      // Visuals 1 and 2, the two cards, stay unfiltered for each kind. A null literal marks the
      // row that expects no filters, and this test keeps it from reaching std::string, which
      // cannot be built from null.
      const bool filtered = c.literal && i != 1 && i != 2;
      ASSERT_EQ(v.filters.size(), filtered ? 1u : 0u) << c.display << " " << i;
      if (filtered) {
        EXPECT_EQ(v.filters[0].values, std::vector<std::string>{c.literal});
        EXPECT_EQ(v.filters[0].entity, "Scenario");
        EXPECT_EQ(v.filters[0].property, "Scenario Type");
      }
    }
    // The other twelve pages are the same whatever the kind.
    EXPECT_EQ(pages.at(6).display_name, "Monte Carlo");
  }
}

TEST(PbipModulePages, SelectingPagesKeepsReportOrder) {
  // Keys match the internal page name, not the display name, so "scenarios" still selects the page
  // shown as "Delay Impact". Asking for risks before riskdrivers returns them in report order, and
  // an unknown key is dropped without an error.
  const struct {
    std::vector<std::string_view> keys;
    ScenarioKind kind;
    std::vector<std::string> display;
  } cases[] = {
      {{"scenarios", "history"}, std::nullopt, {"Scenarios", "Simulation History"}},
      {{"scenarios"}, "delay", {"Delay Impact"}},
      {{"risks", "riskdrivers"}, std::nullopt, {"Schedule Risk Drivers", "Risk Register"}},
      {{"nothing"}, std::nullopt, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(names_of(pbip_module_pages(c.keys, c.kind), true), c.display);
}

TEST(PbipModulePages, FiltersAndSortsOfTheModulePages) {
  const std::vector<PageSpec> pages = pbi_module_pages();
  size_t filtered = 0;
  // Starts at 1 because the overview's KPI tiles carry key filters of their own, which would hide
  // the single one counted here.
  for (size_t p = 1; p < pages.size(); ++p) {
    for (size_t i = 0; i < pages[p].visuals.size(); ++i) filtered += spec(pages[p], i).filters.size();
  }
  EXPECT_EQ(filtered, 1u);  // the critical activities table only
  const VisualSpec& critical = spec(pages[2], 4);
  // A boolean filter value is bare, unlike text values such as 'delay', which carry their own
  // quotes.
  EXPECT_EQ(critical.filters.at(0).values, std::vector<std::string>{"true"});
  EXPECT_EQ(critical.filters.at(0).property, "Is Critical");
  EXPECT_EQ(spec(pages[2], 0).tone.value_or("-"), "bad");
  EXPECT_EQ(spec(pages[2], 1).tone.value_or("-"), "warn");
  EXPECT_EQ(spec(pages[3], 1).tone.value_or("-"), "ok");
  const VisualSpec& runs = spec(pages[12], 2);
  EXPECT_EQ(runs.sort_field.property, "Run At");
  EXPECT_EQ(runs.sort_direction, SortDirection::Descending);
  const VisualSpec& resources = spec(pages[11], 3);
  EXPECT_EQ(resources.sort_field.entity, "Resource Loading");
  EXPECT_EQ(resources.sort_field.kind, FieldKind::Measure);
  const VisualSpec& combo = spec(pages[11], 2);
  ASSERT_EQ(combo.projections.size(), 3u);
  EXPECT_EQ(combo.projections[2].role, "Y2");
  const VisualSpec& scatter = spec(pages[9], 3);
  EXPECT_EQ(scatter.projections.at(1).role, "X");
  EXPECT_EQ(scatter.projections.at(1).fields.at(0).function, kAggMax);
  // The two titles over calendar-day values say so.
  EXPECT_EQ(spec(pages[6], 6).title, "S-curve: calendar days from data date at each percentile");
  EXPECT_EQ(spec(pages[8], 8).title, "Joint finish (calendar days) vs cost per iteration");
}

// Every field a report visual reads is a column (the BI catalogue's labels) or a measure of the model.
TEST(PbipModulePages, EveryColumnNamesAModelColumn) {
  // Compares labels by exact text. A table with the right label but without the column does not
  // end the search.
  auto column_exists = [](const FieldRef& f) {
    for (const bi::BiTableDef& t : bi::bi_catalogue()) {
      if (t.label != f.entity) continue;
      for (const bi::BiColumnDef& c : t.columns) {
        if (c.label == f.property) return true;
      }
    }
    return false;
  };
  const std::vector<PbipMeasure> measures = pbip_model_measures();
  // Both table and name must match, so a measure that sits on another table counts as missing.
  auto measure_exists = [&measures](const FieldRef& f) {
    for (const PbipMeasure& m : measures) {
      if (m.table == f.entity && m.name == f.property) return true;
    }
    return false;
  };
  auto check = [&](const FieldRef& f, const std::string& where) {
    const bool found = f.kind == FieldKind::Measure ? measure_exists(f) : column_exists(f);
    EXPECT_TRUE(found) << where << ": " << f.entity << "." << f.property;
  };
  std::vector<PageSpec> pages = pbi_module_pages();
  // The delay variant is added because its page carries Scenario filters that the default list
  // lacks.
  pages.push_back(pbi_module_pages("delay").at(5));
  for (const PageSpec& page : pages) {
    // Both forms of the frame are included, so the fields read by the top bar's project selector
    // and by its chip are checked along with the page's own.
    std::vector<PageVisual> all = pbip_page_frame(page, true, std::string("P"));
    const std::vector<PageVisual> chip = pbip_page_frame(page, false, std::nullopt);
    all.insert(all.end(), chip.begin(), chip.end());
    all.insert(all.end(), page.visuals.begin(), page.visuals.end());
    for (const PageVisual& pv : all) {
      const auto* v = std::get_if<VisualSpec>(&pv);
      // Raw visuals hold ready JSON instead of field references, so there is nothing to look up.
      if (!v) continue;
      const std::string where = page.name + " / " + v->title;
      for (const RoleProjection& r : v->projections) {
        for (const FieldRef& f : r.fields) check(f, where);
      }
      // sort_field is a plain member, present even on an unsorted visual, so the direction decides
      // whether it is looked up.
      if (v->sort_direction) check(v->sort_field, where + " (sort)");
      if (v->value_color_field) check(*v->value_color_field, where + " (colour)");
      // A filter's entity and property are taken as a column, so a filter on a measure would fail
      // here.
      for (const VisualFilter& f : v->filters) check(column_ref(f.entity, f.property), where + " (filter)");
    }
  }
}

}  // namespace
}  // namespace norvo::pbip
