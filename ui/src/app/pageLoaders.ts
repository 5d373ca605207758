// The page of every module that has one, by module id, loaded the first time it is shown (each file's
// default export is the page). The type demands one loader for each module the catalogue marks `hasPage`
// and refuses any other id.
import type { ComponentType } from "react";
import type { PageModuleId } from "../catalogue/modules";

/** Loads a page's file; its default export is the page. */
export type PageLoader = () => Promise<{ default: ComponentType }>;

export const PAGE_LOADERS: Readonly<Record<PageModuleId, PageLoader>> = {
  "project-overview": () => import("../pages/project-overview/ProjectOverviewPage"),
  "schedule-explorer": () => import("../pages/schedule-explorer/ScheduleExplorerPage"),
  "scenario-manager": () => import("../pages/scenario-manager/ScenarioManagerPage"),
  "project-simulator": () => import("../pages/project-simulator/ProjectSimulatorPage"),
  "monte-carlo": () => import("../pages/monte-carlo/MonteCarloPage"),
  "delay-impact": () => import("../pages/delay-impact/DelayImpactPage"),
  "schedule-compression": () => import("../pages/schedule-compression/CompressionPage"),
  "resource-optimization": () => import("../pages/resource-optimization/ResourceOptimizationPage"),
  "calendar-simulator": () => import("../pages/calendar-simulator/CalendarSimulatorPage"),
  "productivity-simulator": () => import("../pages/productivity-simulator/ProductivityPage"),
  "schedule-health": () => import("../pages/schedule-health/ScheduleHealthPage"),
  "critical-path": () => import("../pages/critical-path/CriticalPathPage"),
  "schedule-comparison": () => import("../pages/schedule-comparison/ScheduleComparisonPage"),
  "change-detective": () => import("../pages/change-detective/ChangeDetectivePage"),
  "baseline-manager": () => import("../pages/baseline-manager/BaselineManagerPage"),
  "risk-register": () => import("../pages/risk-register/RiskRegisterPage"),
  "schedule-risk": () => import("../pages/schedule-risk/ScheduleRiskPage"),
  "cost-risk": () => import("../pages/cost-risk/CostRiskPage"),
  "progress-forecasting": () => import("../pages/progress-forecasting/ProgressForecastPage"),
  "recovery-plan": () => import("../pages/recovery-plan/RecoveryPlanPage"),
  "turnaround-simulator": () => import("../pages/turnaround-simulator/TurnaroundPage"),
  "simulation-history": () => import("../pages/simulation-history/SimulationHistoryPage"),
  "p6-connection": () => import("../pages/p6-connection/P6ConnectionPage"),
  "settings": () => import("../pages/settings/SettingsPage"),
  "future-roadmap": () => import("../pages/future-roadmap/FutureRoadmapPage"),
};
