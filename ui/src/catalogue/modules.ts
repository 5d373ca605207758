// The catalogue of modules: every menu entry, page header, card, route and roadmap entry is drawn from it.
// It holds facts only and knows no page: `hasPage` says a module has a page of its own, and the routes'
// table of page loaders (`app/pageLoaders.ts`) must name exactly those modules.

export type ModuleStatus = "functional" | "preview" | "planned" | "future";

export type ModuleGroup =
  | "Workspace"
  | "Project Simulation"
  | "Schedule Intelligence"
  | "Risk and Forecasting"
  | "Turnaround"
  | "Portfolio Intelligence"
  | "Administration";

interface ModuleSpec {
  id: string;
  title: string;
  group: ModuleGroup;
  icon: string;
  status: ModuleStatus;
  phase: number;
  p6Entry?: string;
  summary: string;
  capabilities: readonly string[];
  dependsOn: readonly string[];
  /** true when the module has a page of its own; a module without one shows the placeholder page */
  hasPage?: true;
  /** the card title, where the full title is too long */
  shortTitle?: string;
  /** true when the module has a Power BI page project of its own */
  powerBi?: boolean;
}

export const MODULE_GROUPS: ModuleGroup[] = [
  "Workspace",
  "Project Simulation",
  "Schedule Intelligence",
  "Risk and Forecasting",
  "Turnaround",
  "Portfolio Intelligence",
  "Administration",
];

/** Group colours; "Portfolio Intelligence" has none of its own (see `groupColour`). */
export const GROUP_COLOURS: Partial<Record<ModuleGroup, string>> = {
  Workspace: "#3b82f6",
  "Project Simulation": "#ef4444",
  "Schedule Intelligence": "#8b5cf6",
  "Risk and Forecasting": "#f59e0b",
  Turnaround: "#14b8a6",
  Administration: "#64748b",
};

/** The colour of a group on cards ("card") or in the menu ("menu"). */
export function groupColour(group: ModuleGroup, where: "card" | "menu" = "card"): string {
  return GROUP_COLOURS[group] ?? (where === "menu" ? "#94a3b8" : "#64748b");
}

export const STATUS_LABELS: Record<ModuleStatus, string> = {
  functional: "Functional",
  preview: "Preview",
  planned: "In development",
  future: "Future possibility",
};


const MODULE_SPECS = [
  {
    id: "project-overview", title: "Project Overview", group: "Workspace", icon: "LayoutDashboard",
    hasPage: true, powerBi: true,
    status: "functional", phase: 1, p6Entry: "Norvo — Project Intelligence",
    summary: "Executive dashboard for the selected P6 project, computed from the imported schedule.",
    capabilities: [
      "Key dates, forecast vs baseline variance",
      "Activity status, critical and near-critical counts",
      "Total float distribution",
      "Preliminary DCMA health score",
      "Planned vs actual progress and S-curve",
      "Upcoming milestones and WBS breakdown",
    ],
    dependsOn: ["XER ingestion", "Local data store"],
  },
  {
    id: "schedule-explorer", title: "Schedule Explorer", group: "Workspace", icon: "GanttChartSquare",
    hasPage: true, powerBi: true,
    status: "functional", phase: 1,
    summary: "Virtualised Gantt and activity table with WBS grouping, baseline overlay and activity detail.",
    capabilities: [
      "Expandable WBS hierarchy",
      "Critical path highlighting (P6 float)",
      "Baseline overlay",
      "Predecessors / successors, resources, activity codes, UDFs",
      "Search and filters",
      "Open selected activity in other modules",
    ],
    dependsOn: ["XER ingestion", "Local data store"],
  },
  {
    id: "scenario-manager", title: "Scenario Manager", group: "Workspace", icon: "GitBranch",
    hasPage: true, powerBi: true,
    status: "functional", phase: 3,
    summary: "Save, version, compare and reopen what-if scenarios and delay analyses without touching the production schedule.",
    capabilities: [
      "Scenarios stored as changes, re-run on the latest data of the project",
      "Every save kept as a version, with restore",
      "Duplicate, rename, delete",
      "Side-by-side comparison of finish, critical path and milestones",
      "Scenarios available in Schedule Comparison and Change Detective",
      "CSV export (XER / P6 XML export planned)",
    ],
    dependsOn: ["Norvo CPM engine", "Scenario store"],
  },
  {
    id: "project-simulator", title: "Project Simulator", group: "Project Simulation", icon: "Play",
    hasPage: true, powerBi: true,
    status: "functional", phase: 3, p6Entry: "Norvo — Project Simulator",
    summary: "Deterministic what-if engine with automatic CPM recalculation after each change.",
    capabilities: [
      "Change durations, productivity (% by WBS, activity code, critical or list), constraints, logic, lags, calendars and data date",
      "Insert new activities into the logic",
      "Base vs scenario finish and milestones",
      "Critical path changes and moved activities",
      "Gantt of base vs scenario",
      "Save as scenario, record runs, CSV export",
    ],
    dependsOn: ["Norvo CPM engine", "Scenario store"],
  },
  {
    id: "monte-carlo", title: "Monte Carlo Simulation", group: "Project Simulation", icon: "Dices",
    hasPage: true, shortTitle: "Monte Carlo", powerBi: true,
    status: "functional", phase: 3, p6Entry: "Norvo — Monte Carlo Simulation",
    summary: "Quantitative schedule risk analysis re-running the CPM network every iteration.",
    capabilities: [
      "500–100,000 iterations, seeded and reproducible on any number of threads",
      "Triangular, PERT, normal, lognormal, uniform; risk events from the register",
      "Correlation within uncertainty rules",
      "P0–P100 dates, histogram and S-curve, criticality, sensitivity (tornado), risk ranking",
      "Convergence check",
      "Simulate the current schedule or a saved scenario",
    ],
    dependsOn: ["Norvo CPM engine", "Risk register"],
  },
  {
    id: "delay-impact", title: "Delay Impact Simulator", group: "Project Simulation", icon: "Timer",
    hasPage: true, shortTitle: "Delay Impact", powerBi: true,
    status: "functional", phase: 3, p6Entry: "Norvo — Delay Impact Analysis",
    summary: "Group delays into events and measure each event alone, in sequence and combined against the current schedule.",
    capabilities: [
      "Fixed and percentage delays, delay activities (fragnets), constraints and logic changes",
      "Isolated, incremental and cumulative finish impact per event",
      "Float available and absorbed",
      "Milestone impact per event",
      "Concurrency / overlap between events and totals by responsible party",
      "Propagation through the network",
      "Financial exposure from a daily delay cost you enter",
    ],
    dependsOn: ["Norvo CPM engine"],
  },
  {
    id: "schedule-compression", title: "Schedule Compression", group: "Project Simulation", icon: "Shrink",
    hasPage: true, powerBi: true,
    status: "functional", phase: 4, p6Entry: "Norvo — Schedule Compression",
    summary: "Crashing and fast-tracking against a target date, cheapest change first, with a time–cost trade-off curve.",
    capabilities: [
      "Crashing (overtime / extra crew) with labour-rate-based cost premiums",
      "Fast-tracking: FS → SS overlaps in 10% steps",
      "Protected technical / safety / contractual work",
      "Time–cost trade-off curve with indirect costs",
      "Every change saved as an ordinary scenario",
      "Calendar and resequencing options are in the Recovery Plan Generator",
    ],
    dependsOn: ["Norvo CPM engine", "Scenario store", "Cost model"],
  },
  {
    id: "resource-optimization", title: "Resource Optimization", group: "Project Simulation", icon: "Users",
    hasPage: true, powerBi: true,
    status: "functional", phase: 4, p6Entry: "Norvo — Resource Optimization",
    summary: "Resource loading, bottlenecks and levelling or smoothing against P6 or your own limits.",
    capabilities: [
      "Weekly histograms of demand vs capacity",
      "Bottleneck ranking by over-allocated days",
      "Limits from P6 max units or your own units per day (availability changes)",
      "Levelling (finish may move) or smoothing (within float)",
      "Delays saved as a scenario",
    ],
    dependsOn: ["Norvo CPM engine", "Resource model"],
  },
  {
    id: "calendar-simulator", title: "Calendar Simulator", group: "Project Simulation", icon: "CalendarRange",
    hasPage: true, powerBi: true,
    status: "functional", phase: 3,
    summary: "Try different working weeks, shifts, holidays and shutdowns and see the effect on dates and the critical path.",
    capabilities: [
      "Edit work weeks with presets (5×8, 4×10, 5×10, 6×10, 7×12, 24/7)",
      "Holidays, shutdowns, weather days and extra shifts on date ranges",
      "New scenario calendars and moving activities between calendars",
      "Finish, milestone and critical path impact, save as scenario",
      "Labour cost impact planned (needs the resource cost model)",
    ],
    dependsOn: ["Norvo CPM engine", "Scenario store"],
  },
  {
    id: "productivity-simulator", title: "Productivity Simulator", group: "Project Simulation", icon: "Gauge",
    hasPage: true, shortTitle: "Productivity", powerBi: true,
    status: "functional", phase: 4,
    summary: "Model productivity changes by contractor, discipline, resource, WBS or shift and see the completion and labour cost impact.",
    capabilities: [
      "Productivity factors on remaining work by activity code, resource, WBS, calendar, critical or list",
      "Observed productivity of completed work, one click to apply",
      "Duration, finish, milestone and labour cost impact",
      "Save as scenario",
    ],
    dependsOn: ["Norvo CPM engine", "Scenario store", "Cost model"],
  },
  {
    id: "weather-impact", title: "Weather Impact Simulator", group: "Project Simulation", icon: "CloudRain",
    status: "future", phase: 5,
    summary: "Weather-driven schedule uncertainty for weather-sensitive work.",
    capabilities: ["Rain, heat, cold, wind, seasonal restrictions", "Configurable distributions", "Historical weather datasets"],
    dependsOn: ["Monte Carlo engine", "Weather data import"],
  },
  {
    id: "procurement-risk", title: "Procurement Risk Simulator", group: "Project Simulation", icon: "Truck",
    status: "future", phase: 5,
    summary: "Late POs, manufacturing, shipping and customs delays traced to construction and commissioning.",
    capabilities: ["Procurement delay events", "Affected activities and milestones", "SAP PO / commitment integration (future)"],
    dependsOn: ["Monte Carlo engine", "Procurement data model"],
  },
  {
    id: "schedule-health", title: "Schedule Health Analyzer", group: "Schedule Intelligence", icon: "HeartPulse",
    hasPage: true, shortTitle: "Schedule Health", powerBi: true,
    status: "functional", phase: 2, p6Entry: "Norvo — Schedule Health Analyzer",
    summary: "DCMA 14-point and additional schedule quality checks with drill-through.",
    capabilities: [
      "DCMA 14-point assessment with configurable thresholds",
      "Additional checks: dangling starts/finishes, long lags, out-of-sequence progress, circular logic",
      "Critical path test on the Norvo CPM engine",
      "Drill-through to every flagged activity and reason",
      "CSV export",
    ],
    dependsOn: ["XER ingestion", "Validated CPM engine (critical path test)"],
  },
  {
    id: "critical-path", title: "Critical Path Explorer", group: "Schedule Intelligence", icon: "Route",
    hasPage: true, shortTitle: "Critical Path", powerBi: true,
    status: "functional", phase: 2, p6Entry: "Norvo — Critical Path Explorer",
    summary: "Longest path, multiple and near-critical paths, driving logic and dependency tracing.",
    capabilities: [
      "Longest path and multiple float paths to the project finish or any milestone",
      "Near-critical activities",
      "Driving relationships highlighted in a time-scaled logic diagram",
      "Forward and backward tracing (driving or all logic)",
      "Norvo vs P6 criticality comparison, CSV export",
      "Planned: scenario-to-scenario path comparison (Phase 3)",
    ],
    dependsOn: ["Validated CPM engine", "Network layout"],
  },
  {
    id: "schedule-comparison", title: "Schedule Comparison", group: "Schedule Intelligence", icon: "Columns2",
    hasPage: true, powerBi: true,
    status: "functional", phase: 2, p6Entry: "Norvo — Schedule Comparison",
    summary: "Side-by-side comparison of updates, baselines and scenarios.",
    capabilities: [
      "Any two versions: P6 baselines, Norvo baselines, updates, scenarios",
      "Milestone, start, finish and duration variance",
      "Critical path entered / left",
      "Resource units and cost changes",
      "Gantt comparison (A vs B bars)",
      "CSV export",
    ],
    dependsOn: ["Activity matching across datasets"],
  },
  {
    id: "change-detective", title: "Schedule Change Detective", group: "Schedule Intelligence", icon: "SearchCode",
    hasPage: true, shortTitle: "Change Detective", powerBi: true,
    status: "functional", phase: 2,
    summary: "Audit log of every change between two schedule versions.",
    capabilities: [
      "Added / deleted activities and relationships",
      "Name, WBS, calendar, type, duration, remaining duration, constraint, progress, resource and activity-code changes",
      "Previous and current values with impact rating",
      "Filter by category / impact, CSV export",
    ],
    dependsOn: ["Activity matching across datasets"],
  },
  {
    id: "baseline-manager", title: "Baseline Manager", group: "Schedule Intelligence", icon: "Flag",
    hasPage: true, powerBi: true,
    status: "functional", phase: 2,
    summary: "Independent baselines with versioning, approval and full traceability to P6.",
    capabilities: [
      "Snapshot the current schedule as a versioned baseline",
      "Import P6 baselines straight from the P6 database",
      "Approved baseline",
      "Overlay any baseline in Schedule Explorer",
      "Finish variance and traceability to source",
    ],
    dependsOn: ["Local data store (baseline datasets)"],
  },
  {
    id: "risk-register", title: "Risk Register", group: "Risk and Forecasting", icon: "ShieldAlert",
    hasPage: true, powerBi: true,
    status: "functional", phase: 3,
    summary: "Threats and opportunities linked to activities, scored before and after response, feeding Monte Carlo.",
    capabilities: [
      "Probability, schedule impact range, cost impact (recorded)",
      "Linked activities",
      "Responses with owner, due date and cost",
      "Before / after response scores and 5×5 matrices",
      "CSV export",
    ],
    dependsOn: ["Local data store"],
  },
  {
    id: "schedule-risk", title: "Schedule Risk Analysis", group: "Risk and Forecasting", icon: "Activity",
    hasPage: true, shortTitle: "Schedule Risk", powerBi: true,
    status: "functional", phase: 3, p6Entry: "Norvo — Risk Analysis",
    summary: "Interpret and compare Monte Carlo runs: risk-adjusted dates, contingency, drivers and the effect of risk responses.",
    capabilities: [
      "Milestone probabilities and P-dates",
      "Contingency to P80 / P90",
      "Risk drivers, criticality and sensitivity",
      "Before vs after response with the same seed",
      "Compare up to four runs",
      "Exposure by WBS / discipline planned",
    ],
    dependsOn: ["Monte Carlo engine", "Simulation history"],
  },
  {
    id: "cost-risk", title: "Cost Risk Analysis", group: "Risk and Forecasting", icon: "CircleDollarSign",
    hasPage: true, shortTitle: "Cost Risk", powerBi: true,
    status: "functional", phase: 4,
    summary: "Integrated cost and schedule risk: remaining cost sampled in the same iterations as the dates.",
    capabilities: [
      "Labour, materials / equipment / expenses and indirect rate uncertainty",
      "Labour cost follows simulated durations; time-dependent indirects; escalation",
      "Risk-event cost impacts from the register",
      "P50 / P80 / P90 cost and joint cost-and-date confidence",
    ],
    dependsOn: ["Monte Carlo engine", "Cost model"],
  },
  {
    id: "progress-forecasting", title: "Progress and Forecasting", group: "Risk and Forecasting", icon: "TrendingUp",
    hasPage: true, shortTitle: "Forecasting", powerBi: true,
    status: "functional", phase: 4,
    summary: "Earned value, earned schedule and forecast trends across the updates of a project.",
    capabilities: [
      "PV / EV / AC, SPI, SPI(t), CPI, EAC, ETC, VAC, TCPI (cost indices only with cost data)",
      "Baseline vs actual-plus-forecast S-curves",
      "Trend and forecast accuracy across updates",
      "Observed productivity per update",
    ],
    dependsOn: ["Baselines", "Multiple updates of the same project"],
  },
  {
    id: "recovery-plan", title: "Recovery Plan Generator", group: "Risk and Forecasting", icon: "LifeBuoy",
    hasPage: true, shortTitle: "Recovery Plans", powerBi: true,
    status: "functional", phase: 4,
    summary: "Generate, cost and rank recovery strategies against a target date and budget.",
    capabilities: [
      "Crashing, fast-tracking, Saturday working, 10-hour days, productivity gains, and combinations",
      "Cost from labour rates and overtime premiums",
      "Ranking: meets target, within budget, cost, fewest logic changes",
      "Save any plan as a scenario",
    ],
    dependsOn: ["Schedule compression", "Scenario store"],
  },
  {
    id: "turnaround-simulator", title: "Turnaround Simulator", group: "Turnaround", icon: "Factory",
    hasPage: true, shortTitle: "Turnaround", powerBi: true,
    status: "functional", phase: 4, p6Entry: "Norvo — Turnaround Simulator",
    summary: "Outage duration in hours against the breaker-in / breaker-out window, with shifts, crane limits, emergent work and lost production.",
    capabilities: [
      "Shift patterns (2×12, 2×10, 1×12, 1×10)",
      "Critical resource (crane / crew) limit with re-sequencing",
      "Emergent (discovery) work and duration uncertainty → chance of on-time handover",
      "Lost production cost and expected overrun loss",
      "Shift-by-shift and area views",
    ],
    dependsOn: ["Norvo CPM engine", "Resource levelling", "Monte Carlo engine"],
  },
  {
    id: "emergent-work", title: "Emergent Work Simulator", group: "Turnaround", icon: "Wrench",
    status: "future", phase: 5,
    summary: "Probabilistic discovery work from inspections and repairs.",
    capabilities: ["Probability, duration, cost and resource of emergent scope", "Generated activities in independent scenarios"],
    dependsOn: ["Monte Carlo engine", "Scenario store"],
  },
  {
    id: "workforce-shift", title: "Workforce and Shift Simulator", group: "Turnaround", icon: "Clock",
    status: "future", phase: 5,
    summary: "Crew size, shift pattern, absenteeism and productivity degradation.",
    capabilities: ["Day / night shifts, handovers, overtime", "Trade constraints", "Demand vs capacity"],
    dependsOn: ["Resource model", "Calendar simulator"],
  },
  {
    id: "production-loss", title: "Production Loss Analyzer", group: "Turnaround", icon: "Flame",
    status: "future", phase: 5,
    summary: "Compare acceleration cost against lost production.",
    capabilities: ["Hourly / daily production loss", "Partial availability", "Economic strategy ranking"],
    dependsOn: ["Schedule compression", "Cost model"],
  },
  {
    id: "portfolio-simulator", title: "Portfolio Simulator", group: "Portfolio Intelligence", icon: "Layers",
    status: "future", phase: 6,
    summary: "Simulate several P6 projects with shared constraints.",
    capabilities: ["Portfolio resource limits", "Capital constraints", "Completion probabilities and conflicts"],
    dependsOn: ["Multi-project CPM", "Monte Carlo engine"],
  },
  {
    id: "cross-project", title: "Cross-Project Dependencies", group: "Portfolio Intelligence", icon: "Network",
    status: "future", phase: 6,
    summary: "Network of external relationships and shared milestones between projects.",
    capabilities: ["External dependencies", "Cross-project critical path", "Cascading delays"],
    dependsOn: ["Multi-project CPM"],
  },
  {
    id: "shared-resources", title: "Shared Resource Optimization", group: "Portfolio Intelligence", icon: "Share2",
    status: "future", phase: 6,
    summary: "Allocate limited resources across projects by priority.",
    capabilities: ["Priorities, limits, budgets", "Allocation strategies and impacts"],
    dependsOn: ["Optimisation engine", "Portfolio store"],
  },
  {
    id: "ai-assistant", title: "AI Project Assistant", group: "Administration", icon: "Bot",
    status: "future", phase: 6,
    summary: "Natural-language access to every module; all numbers come from the engines, never from the model.",
    capabilities: [
      "Tool-calling into simulation engines",
      "Review assumptions before execution",
      "Explanations with traceable run ids",
    ],
    dependsOn: ["All engines", "AI provider configuration (opt-in)"],
  },
  {
    id: "simulation-history", title: "Simulation History", group: "Administration", icon: "History",
    hasPage: true, shortTitle: "History", powerBi: true,
    status: "functional", phase: 1,
    summary: "Every engine run with inputs, engine version and results. Currently records CPM validation runs.",
    capabilities: [
      "Run log with user, dataset, engine version, timing",
      "CPM reconciliation against P6 (engine validation)",
      "Planned: reopen, duplicate and reproduce runs",
    ],
    dependsOn: ["Local data store"],
  },
  {
    id: "reports-export", title: "Reports and Export", group: "Administration", icon: "FileOutput",
    status: "future", phase: 2,
    summary: "Excel, CSV, PDF, JSON, XER and P6 XML exports with validation.",
    capabilities: ["Executive, risk and assessment reports", "Chart images", "Validated XER / XML for re-import into P6"],
    dependsOn: ["XER writer", "Report templates"],
  },
  {
    id: "p6-connection", title: "Primavera P6 Connection", group: "Administration", icon: "Plug",
    hasPage: true, shortTitle: "P6 Connection",
    status: "functional", phase: 1,
    summary: "Every way into P6: Tools-menu launch, standalone database, EPPM REST, Integration API (Java), XER and P6 XML — all read-only.",
    capabilities: [
      "Context received from the P6 Tools menu",
      "Installed P6 versions and aliases",
      "Register / unregister Tools-menu entries",
      "XER and P6 XML import; standalone database read",
      "P6 EPPM REST API sign-in (password or OAuth token, never stored)",
      "P6 Integration API (Java) bridge — beta, nothing to compile",
    ],
    dependsOn: [],
  },
  {
    id: "settings", title: "Application Settings", group: "Administration", icon: "Settings",
    hasPage: true, shortTitle: "Settings",
    status: "functional", phase: 1,
    summary: "Appearance, defaults, thresholds and storage.",
    capabilities: ["Theme", "Near-critical threshold", "Simulation defaults", "Health thresholds", "Formats"],
    dependsOn: ["Local data store"],
  },
  {
    id: "future-roadmap", title: "Future Roadmap", group: "Administration", icon: "Layers",
    hasPage: true, shortTitle: "Roadmap",
    status: "functional", phase: 1,
    summary: "Ideas for later phases, kept out of the menu until they are built.",
    capabilities: ["Phase 5 and 6 possibilities with their scope and dependencies"],
    dependsOn: [],
  },
] as const satisfies readonly ModuleSpec[];

/** The id of a catalogue module; a route's id is looked up with `findModule`. */
export type ModuleId = (typeof MODULE_SPECS)[number]["id"];

export interface ModuleRecord extends Omit<ModuleSpec, "id"> {
  id: ModuleId;
}

/** The id of a module with a page of its own. */
export type PageModuleId = Extract<(typeof MODULE_SPECS)[number], { hasPage: true }>["id"];

export const MODULES: readonly ModuleRecord[] = MODULE_SPECS;

/** The module ids that have a page of their own; every other catalogue id shows the placeholder page. */
export const PAGE_MODULE_IDS: readonly ModuleId[] = MODULES.filter((m) => m.hasPage === true).map((m) => m.id);

/** The modules with a Power BI page project of their own. */
export const POWERBI_PAGE_MODULES: readonly ModuleId[] = MODULES.filter((m) => m.powerBi === true).map((m) => m.id);

export function findModule(id: string): ModuleRecord | undefined {
  return MODULES.find((m) => m.id === id);
}

export function visibleModules(): ModuleRecord[] {
  return MODULES.filter((m) => m.status !== "future");
}

/** The module record of an id of the catalogue. */
export function moduleById(id: ModuleId): ModuleRecord {
  const m = findModule(id);
  if (!m) throw new Error(`unknown module '${id}'`);
  return m;
}
