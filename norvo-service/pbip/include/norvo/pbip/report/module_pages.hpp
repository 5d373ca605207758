#pragma once
// The thirteen report pages of the generated reports, their order and heights, the fitting of a
// module page's design coordinates into the report page, the scenario page's variants and the
// selection of one module's pages.
//
// Module pages are laid out in design coordinates (content x 16 to 1264, y 84 to 708) and fitted
// to the page: x' = (x − 16) × 49/52 + 240, y' = y + 48, width' = width × 49/52, height unchanged.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/pbip/report/specs.hpp"

namespace norvo::pbip {

// The scale of design widths: 49/52 maps the 1248-wide content box onto 1176.
inline constexpr double kDesignScale = 0.9423076923076923;

// The scenario page variant: none gives "Scenarios"; "delay" gives "Delay Impact"; any other text
// gives "Calendar Scenarios".
using ScenarioKind = std::optional<std::string_view>;

// All thirteen pages in report order: overview, schedule, critical, health, baseline, scenarios,
// montecarlo, riskdrivers, costrisk, risks, progress, resources, history.
std::vector<PageSpec> pbi_module_pages(ScenarioKind kind = std::nullopt);

// The pages of `pbi_module_pages(kind)` whose key is one of `keys`, in report order.
std::vector<PageSpec> pbip_module_pages(std::span<const std::string_view> keys, ScenarioKind kind = std::nullopt);

// The module id of a page key ("project-overview" for a key outside the list).
std::string_view pbip_page_module(std::string_view key);

// A module page of that key and display name with its visuals fitted into the page, height 860.
PageSpec pbip_module_page(std::string_view key, std::string_view display_name, std::vector<VisualSpec> visuals);

// Copies of the first list's visuals, then the second's, then the third's.
std::vector<VisualSpec> pbip_concat_visuals(const std::vector<VisualSpec>& a, const std::vector<VisualSpec>& b,
                                            const std::vector<VisualSpec>& c);

// The module pages (design coordinates fitted by `pbip_module_page`).
PageSpec pbip_schedule_page();
PageSpec pbip_critical_page();
PageSpec pbip_health_page();
PageSpec pbip_baseline_page();
PageSpec pbip_scenarios_page(ScenarioKind kind);
PageSpec pbip_montecarlo_page();
PageSpec pbip_riskdrivers_page();
PageSpec pbip_costrisk_page();
PageSpec pbip_risks_page();
PageSpec pbip_progress_page();
PageSpec pbip_resources_page();
PageSpec pbip_history_page();

}  // namespace norvo::pbip
