/*
 * Assembles the report's module pages, either all of them or a chosen subset. Page builders lay
 * out visuals in design coordinates and pass them to pbip_module_page, which shifts and scales
 * them into the page and attaches the module that belongs to the page key. The overview page comes
 * from its own builder.
 */
#include "norvo/pbip/report/module_pages.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "norvo/pbip/report/overview_page.hpp"

namespace norvo::pbip {

namespace {

// Page keys on the left, module names on the right. A page missing here is treated as part of the
// project overview.
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kPageModules{{
    {"risks", "risk-register"},
    {"health", "schedule-health"},
    {"history", "simulation-history"},
    {"overview", "project-overview"},
    {"schedule", "schedule-explorer"},
    {"critical", "critical-path"},
    {"baseline", "baseline-manager"},
    {"costrisk", "cost-risk"},
    {"progress", "progress-forecasting"},
    {"scenarios", "scenario-manager"},
    {"resources", "resource-optimization"},
    {"montecarlo", "monte-carlo"},
    {"riskdrivers", "schedule-risk"},
}};

}  // namespace

std::string_view pbip_page_module(std::string_view key) {
  for (const auto& [page, module] : kPageModules) {
    if (page == key) return module;
  }
  return "project-overview";
}

PageSpec pbip_module_page(std::string_view key, std::string_view display_name, std::vector<VisualSpec> visuals) {
  PageSpec page;
  page.name = std::string(key);
  page.display_name = std::string(display_name);
  page.module = std::string(pbip_page_module(key));
  page.height = 860;
  page.visuals.reserve(visuals.size());
  for (VisualSpec& v : visuals) {
    // The design margin at x 16 maps to x 240 on the page. Only x and width are scaled; y just
    // moves down by 48, so a row at y 84 lands at 132 and heights stay as they are. The same
    // factor on both keeps neighbouring visuals from overlapping.
    v.x = (v.x - 16.0) * kDesignScale + 240.0;
    v.y = v.y + 48.0;
    v.width = v.width * kDesignScale;
    page.visuals.emplace_back(std::move(v));
  }
  return page;
}

// Copies the three lists in argument order and leaves the inputs untouched.
std::vector<VisualSpec> pbip_concat_visuals(const std::vector<VisualSpec>& a, const std::vector<VisualSpec>& b,
                                            const std::vector<VisualSpec>& c) {
  std::vector<VisualSpec> out;
  out.reserve(a.size() + b.size() + c.size());
  out.insert(out.end(), a.begin(), a.end());
  out.insert(out.end(), b.begin(), b.end());
  out.insert(out.end(), c.begin(), c.end());
  return out;
}

// The order of these calls is the order of the pages in the result. The kind affects the scenario
// page only.
std::vector<PageSpec> pbi_module_pages(ScenarioKind kind) {
  std::vector<PageSpec> pages;
  pages.reserve(13);
  pages.push_back(pbip_overview_page());
  pages.push_back(pbip_schedule_page());
  pages.push_back(pbip_critical_page());
  pages.push_back(pbip_health_page());
  pages.push_back(pbip_baseline_page());
  pages.push_back(pbip_scenarios_page(kind));
  pages.push_back(pbip_montecarlo_page());
  pages.push_back(pbip_riskdrivers_page());
  pages.push_back(pbip_costrisk_page());
  pages.push_back(pbip_risks_page());
  pages.push_back(pbip_progress_page());
  pages.push_back(pbip_resources_page());
  pages.push_back(pbip_history_page());
  return pages;
}

// The result follows the order of the full list and not that of the keys. Unknown keys are
// ignored, a repeated key still gives one page, and no keys give no pages.
std::vector<PageSpec> pbip_module_pages(std::span<const std::string_view> keys, ScenarioKind kind) {
  std::vector<PageSpec> all = pbi_module_pages(kind);
  std::vector<PageSpec> kept;
  for (PageSpec& page : all) {
    // The search compares the name before the page is moved, and each page is visited once, so no
    // moved-from page is read.
    if (std::find(keys.begin(), keys.end(), std::string_view(page.name)) != keys.end()) kept.push_back(std::move(page));
  }
  return kept;
}

}  // namespace norvo::pbip
