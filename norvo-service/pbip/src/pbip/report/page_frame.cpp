/*
 * Builds the visuals that surround a report page: a dark rail on the left, a bar along the top and
 * the page heading. pbip_page_frame looks up the module's header texts in a constant table and
 * places boxes, images, texts and KPI cards at fixed coordinates. The small helpers above it wrap
 * text and card creation so that each placement stays on one or two lines. The report writer puts
 * the returned list before the page's own visuals, so its order and length decide the index that
 * every visual on the page gets.
 */
#include "norvo/pbip/report/page_frame.hpp"

#include <array>

#include "norvo/pbip/project_filter.hpp"
#include "norvo/pbip/report/furniture.hpp"
#include "norvo/pbip/report/kpi_cards.hpp"
#include "norvo/pbip/report/literals.hpp"

namespace norvo::pbip {

using nlohmann::json;

namespace {

// Rows live in a constexpr table, so their texts are literals that last as long as the program and
// can be handed out without copying.
struct HeaderRow {
  std::string_view module;
  ModuleHeader header;
};

// The size is fixed by hand. An extra row does not compile until the 15 is raised, while a size
// larger than the rows given leaves empty rows whose module is "", and those would match an empty
// module name.
constexpr std::array<HeaderRow, 15> kHeaders{{
    {"project-overview",
     {"Workspace", "Project Overview",
      "Executive dashboard for the selected P6 project, computed from the imported schedule."}},
    {"schedule-explorer",
     {"Workspace", "Schedule Explorer", "Activity table with WBS grouping, P6 dates, float and critical flags."}},
    {"scenario-manager",
     {"Workspace", "Scenario Manager",
      "Save, version, compare and reopen what-if scenarios and delay analyses without touching the "
      "production schedule."}},
    {"critical-path",
     {"Schedule Intelligence", "Critical Path Explorer",
      "Longest path, multiple and near-critical paths, driving logic and dependency tracing."}},
    {"schedule-health",
     {"Schedule Intelligence", "Schedule Health Analyzer",
      "DCMA 14-point and additional schedule quality checks with drill-through."}},
    {"baseline-manager",
     {"Schedule Intelligence", "Baseline Manager",
      "Independent baselines with versioning, approval and full traceability to P6."}},
    {"monte-carlo",
     {"Project Simulation", "Monte Carlo Simulation",
      "Quantitative schedule risk analysis re-running the CPM network every iteration."}},
    {"delay-impact",
     {"Project Simulation", "Delay Impact Simulator",
      "Group delays into events and measure each event alone, in sequence and combined against the "
      "current schedule."}},
    {"calendar-simulator",
     {"Project Simulation", "Calendar Simulator",
      "Try different working weeks, shifts, holidays and shutdowns and see the effect on dates and "
      "the critical path."}},
    {"resource-optimization",
     {"Project Simulation", "Resource Optimization",
      "Resource loading, bottlenecks and levelling or smoothing against P6 or your own limits."}},
    {"schedule-risk",
     {"Risk and Forecasting", "Schedule Risk Analysis",
      "Interpret and compare Monte Carlo runs: risk-adjusted dates, contingency, drivers and the effect "
      "of risk responses."}},
    {"cost-risk",
     {"Risk and Forecasting", "Cost Risk Analysis",
      "Integrated cost and schedule risk: remaining cost sampled in the same iterations as the dates."}},
    {"risk-register",
     {"Risk and Forecasting", "Risk Register",
      "Threats and opportunities linked to activities, scored before and after response, feeding "
      "Monte Carlo."}},
    {"progress-forecasting",
     {"Risk and Forecasting", "Progress and Forecasting",
      "Earned value, earned schedule and forecast trends across the updates of a project."}},
    {"simulation-history",
     {"Administration", "Simulation History", "Every engine run with inputs, engine version and results."}},
}};

TextRun run(std::string text, const char* color, const char* family, double size, bool bold) {
  return TextRun{std::move(text), color, family, size, bold};
}

// One paragraph with one run, so the whole box has a single style.
RawVisual text1(double x, double y, double w, double h, TextRun r) {
  std::vector<TextParagraph> paragraphs(1);
  paragraphs[0].push_back(std::move(r));
  return pbip_text_box(x, y, w, h, std::move(paragraphs));
}

// Both runs go into the same paragraph, so b continues on the line of a in its own colour and
// size. A gap between them has to be part of one of the texts.
RawVisual text2(double x, double y, double w, double h, TextRun a, TextRun b) {
  std::vector<TextParagraph> paragraphs(1);
  paragraphs[0].push_back(std::move(a));
  paragraphs[0].push_back(std::move(b));
  return pbip_text_box(x, y, w, h, std::move(paragraphs));
}

RawVisual caption(double x, double y, double w, double h, std::string_view text, const char* color) {
  return text1(x, y, w, h, run(letter_spaced_caps(text), color, "Segoe UI Semibold", 7.5, true));
}

// A single-choice dropdown that starts on the given project through the filter in its general
// object. pbip_preselect_project later finds such slicers by their sync group, compared with
// kProjectSyncGroup, and replaces only that general object, so the group name and the place of the
// filter must stay in step with it.
VisualSpec project_selector(const std::string& label) {
  VisualSpec v;
  v.visual_type = "slicer";
  v.title = "Project";
  v.x = 300;
  v.y = 6;
  v.width = 560;
  v.height = 36;
  v.projections = {{"Values", {column_ref("Project", "Project")}}};
  v.accent_color = "#1D4ED8";
  v.sync_group = "norvo-project";
  v.dropdown = true;
  v.bare = true;
  // Strict single selection keeps one project chosen at a time, so the figures on a page do not
  // mix projects. The select-all entry is off for the same reason.
  v.objects = json{
      {"selection", pbi_entry_list(json{{"singleSelect", pbi_bool_literal(true)},
                                        {"strictSingleSelect", pbi_bool_literal(true)},
                                        {"selectAllCheckboxEnabled", pbi_bool_literal(false)}})},
      {"items", pbi_entry_list(json{{"fontSize", pbi_number_literal(9.5)},
                                    {"fontColor", pbi_solid_color("#0F172A")},
                                    {"fontFamily", pbi_text_literal("Segoe UI Semibold")}})},
      {"general", pbi_entry_list(json{{"filter", pbip_project_filter(label)}})},
  };
  return v;
}

// The framed KPI badge of the top bar: a card of one KPI row's value with an accent border.
VisualSpec badge(double x, double y, double w, double h, std::string_view key, double font_size,
                 const char* value_color, const char* accent) {
  VisualSpec v = pbip_kpi_card(x, y, w, h, key, false, font_size, value_color);
  // Set after the card is built, so the badge is framed whatever pbip_kpi_card chose.
  v.bare = false;
  v.accent_color = accent;
  return v;
}

}  // namespace

// Exact, case-sensitive search. An unknown module is no error: it gets the general header with an
// empty description, so the frame can still be built.
ModuleHeader pbip_module_header(std::string_view module) {
  for (const HeaderRow& row : kHeaders) {
    if (row.module == module) return row.header;
  }
  return {"Workspace", "Norvo", ""};
}

// The rail takes x 0 to 216 and the top bar the other 1224 units, together the writer's page width
// of 1440. Background boxes come before the texts and images that lie on them, because the place
// in the list becomes the index in each visual's position.
std::vector<PageVisual> pbip_page_frame(const PageSpec& page, bool many_pages,
                                        const std::optional<std::string>& project_label) {
  const ModuleHeader header = pbip_module_header(page.module);
  std::string title(header.title);
  // A scenarios page with its own display name shows that name as the heading. One still called
  // "Scenarios" keeps the module title.
  if (page.name == "scenarios" && page.display_name != "Scenarios") title = page.display_name;
  const double h = page.height;
  // pbip_write_report stores and registers the sprite under this same name, so both places must
  // change together.
  const std::string sprite = "sprite-" + page.module + ".png";

  std::vector<PageVisual> out;
  // 22 is the length without the navigator; with it the list has 19 entries. The page's own
  // visuals therefore start at index 22 or 19.
  out.reserve(22);
  out.emplace_back(pbip_filled_box(0, 0, 216, h, "#161821"));
  out.emplace_back(pbip_image_visual(10, 10, 196, 50, "norvo-logo.png"));
  out.emplace_back(pbip_filled_box(0, 68, 216, 1, "#2A2D3A"));
  if (many_pages) {
    out.emplace_back(caption(18, 82, 180, 16, "Report pages", "#8B90A0"));
    out.emplace_back(pbip_page_navigator());
  } else {
    // Without a navigator the rail shows the module as one highlighted entry: a box, a 3-unit
    // accent strip on its left edge, then icon and title on top.
    out.emplace_back(caption(18, 82, 180, 16, header.group, "#8B90A0"));
    out.emplace_back(pbip_filled_box(8, 104, 200, 34, "#2A1A22"));
    out.emplace_back(pbip_filled_box(8, 104, 3, 34, "#FF2B2B"));
    out.emplace_back(pbip_image_visual(18, 109, 24, 24, sprite));
    out.emplace_back(text1(50, 112, 150, 20, run(title, "#FFFFFF", "Segoe UI", 10, true)));
  }
  // The two footer lines are measured from the bottom, so they follow the page height: at height
  // 720 they start at 668 and 686.
  out.emplace_back(text2(18, h - 52, 190, 16, run("\u25A0 ", "#22C55E", "Segoe UI", 8, false),
                         run("Live from Norvo \u00B7 read-only with P6", "#8B90A0", "Segoe UI", 8, false)));
  out.emplace_back(text1(18, h - 34, 190, 16, run("by Brantel", "#6B7080", "Segoe UI", 8, false)));
  out.emplace_back(pbip_filled_box(216, 0, 1224, 48, "#F7F9FD"));
  out.emplace_back(pbip_filled_box(216, 47, 1224, 1, "#93A3BE"));
  out.emplace_back(caption(232, 16, 64, 16, "Project", "#475569"));
  // Slicer and badge fill the same slot, 300 to 860, so the badges to the right stay in place
  // either way.
  if (project_label) {
    out.emplace_back(project_selector(*project_label));
  } else {
    out.emplace_back(badge(300, 6, 560, 36, "project_chip", 9.5, "#0F172A", "#93A3BE"));
  }
  out.emplace_back(badge(872, 7, 160, 34, "data_source", 8.5, "#15803D", "#15803D"));
  out.emplace_back(pbip_kpi_card(1044, 10, 260, 28, "synced", false, 8, "#475569"));
  out.emplace_back(pbip_image_visual(240, 62, 44, 44, sprite));
  out.emplace_back(caption(296, 58, 600, 16, header.group, "#475569"));
  out.emplace_back(text2(296, 73, 640, 30, run(title, "#0F172A", "Trebuchet MS", 19, true),
                         run("   \u25CF Live", "#15803D", "Segoe UI", 8, true)));
  out.emplace_back(text1(296, 103, 590, 28, run(std::string(header.description), "#475569", "Segoe UI", 8.5, false)));
  out.emplace_back(pbip_kpi_card(900, 60, 516, 28, "project_name", false, 12, "#0F172A"));
  // Starts where the card above ends, 60 + 28 = 88, and reads the same KPI row.
  out.emplace_back(pbip_kpi_card(900, 88, 516, 22, "project_name", true, 8, "#475569"));
  return out;
}

}  // namespace norvo::pbip
