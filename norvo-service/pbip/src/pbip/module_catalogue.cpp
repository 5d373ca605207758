/*
 * Maps a module id to the title and report pages of its project. pbip_module_spec scans a fixed
 * table, where several ids may share a row, and builds the pages from the row's page ids and
 * scenario kind. pbip_write_module makes the folder and file names from the title, so changing a
 * title sends the next export to a new folder.
 */
#include "norvo/pbip/module_catalogue.hpp"

#include <vector>

#include "norvo/pbip/report/module_pages.hpp"

namespace norvo::pbip {

namespace {

// The views point at string literals, so the static table may hold them for the whole run.
struct ModuleRow {
  std::vector<std::string_view> ids;
  std::string_view title;
  std::vector<std::string_view> pages;
  ScenarioKind kind;
};

const std::vector<ModuleRow>& module_rows() {
  static const std::vector<ModuleRow> rows = {
      {{"project-overview"}, "Project Overview", {"overview"}, std::nullopt},
      {{"schedule-explorer"}, "Schedule", {"schedule"}, std::nullopt},
      {{"critical-path"}, "Critical Path", {"critical"}, std::nullopt},
      {{"schedule-health"}, "Schedule Health", {"health"}, std::nullopt},
      {{"baseline-manager", "change-detective", "schedule-comparison"},
       "Baseline Variance",
       {"baseline"},
       std::nullopt},
      {{"scenario-manager", "project-simulator", "productivity-simulator", "schedule-compression", "recovery-plan",
        "turnaround-simulator"},
       "Scenarios",
       {"scenarios", "history"},
       std::nullopt},
      {{"delay-impact"}, "Delay Impact", {"scenarios"}, "delay"},
      {{"calendar-simulator"}, "Calendar Scenarios", {"scenarios"}, "calendar"},
      {{"monte-carlo"}, "Monte Carlo", {"montecarlo"}, std::nullopt},
      {{"schedule-risk", "schedule-risk-analysis"},
       "Schedule Risk Analysis",
       {"montecarlo", "riskdrivers"},
       std::nullopt},
      {{"cost-risk"}, "Cost Risk", {"costrisk"}, std::nullopt},
      {{"risk-register"}, "Risk Register", {"risks", "riskdrivers"}, std::nullopt},
      {{"progress-forecasting"}, "Progress & Earned Value", {"progress"}, std::nullopt},
      {{"resource-optimization"}, "Resource Loading", {"resources"}, std::nullopt},
      {{"simulation-history"}, "Simulation History", {"history"}, std::nullopt},
  };
  return rows;
}

}  // namespace

ModuleSpec pbip_module_spec(std::optional<std::string_view> module_id) {
  if (module_id) {
    for (const ModuleRow& row : module_rows()) {
      // For "schedule-risk-analysis" the second id of its row matches, giving the pages montecarlo
      // and riskdrivers with no kind; "delay-impact" gives scenarios with the kind delay.
      for (std::string_view id : row.ids) {
        if (id != *module_id) continue;
        return {std::string(row.title), pbip_module_pages(row.pages, row.kind)};
      }
    }
  }
  // An absent id and an unknown one both end here, with the page set that pbip_write_master uses.
  return {"Norvo Master", pbi_module_pages(std::nullopt)};
}

}  // namespace norvo::pbip
