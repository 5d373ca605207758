// The cost risk page's logic: cost settings and their defaults, the config sent, the cards, the breakdown
// rows and the geometry of the cost S-curve and the joint-confidence scatter.
import { formatAmount } from "../../components/amounts";
import type { CsvCell } from "../../components/csv";
import { parseDate } from "../../components/format";
import type { ChartBars, ChartMarker, ChartSeries } from "../../components/valueChart";
import { configToSend } from "../../shared/simulation/mcModel";
import { randomId } from "../../shared/scenario/scenarioModel";
import type { Distribution, SimulationSettings } from "../../shared/simulation/mcModel";

export interface CostRule {
  id: string;
  category: string;
  dist: Distribution;
  minPct: number;
  mlPct: number;
  maxPct: number;
}

export interface CostSettings {
  rules: CostRule[];
  labourScalesWithDuration: boolean;
  indirectPerDay: number;
  escalationPctPerYear: number;
  budget: number | null;
}

export const COST_CATEGORIES = [
  { value: "labour", label: "Labour rates" },
  { value: "nonlabour", label: "Materials, equipment, expenses" },
  { value: "indirect", label: "Indirect (time-related) rate" },
  { value: "all", label: "All direct cost" },
];

export function costRule(category: string, minPct: number, mlPct: number, maxPct: number): CostRule {
  return { id: randomId(), category, dist: "triangular", minPct, mlPct, maxPct };
}

export function defaultCostSettings(): CostSettings {
  return { rules: [costRule("labour", -5, 0, 15)], labourScalesWithDuration: true, indirectPerDay: 0, escalationPctPerYear: 0, budget: null };
}

export function mergeCostSettings(saved: unknown): CostSettings {
  const base = defaultCostSettings();
  if (!saved || typeof saved !== "object" || Array.isArray(saved)) return base;
  return { ...base, ...(saved as Partial<CostSettings>) };
}

export const clampEscalation = (v: number) => Math.min(50, Math.max(0, Number.isFinite(v) ? v : 0));

/** The settings saved with a run: the schedule settings with the cost part and the page's target. */
export function savedConfig(s: SimulationSettings, cost: CostSettings, target: string): SimulationSettings {
  return { ...s, cost, target: target || null };
}

/** What mc_start receives from this page. */
export function costConfigToSend(s: SimulationSettings, cost: CostSettings, target: string): Record<string, unknown> {
  return { ...configToSend(savedConfig(s, cost, target)), name: "Cost risk", cost };
}

export interface CostBreakdown {
  labour: number;
  nonlabour: number;
  indirect: number;
  riskEvents: number;
  escalation: number;
}
export interface CostStats {
  deterministic: number;
  deterministicBreakdown: CostBreakdown;
  meanBreakdown: CostBreakdown;
  confidencePct: number;
  mean: number;
  stdev: number;
  percentiles: (number | null)[];
  histogram: { from: number; to: number; count: number; cumulativePct: number }[];
  budget: number | null;
  budgetConfidencePct: number | null;
  jointDate: string;
  jointBudget: number;
  jointConfidencePct: number;
  scatter: [string, number | null][];
  costData: boolean;
}

export const BREAKDOWN_ROWS: [keyof CostBreakdown, string][] = [
  ["labour", "Labour"],
  ["nonlabour", "Materials, equipment, expenses"],
  ["indirect", "Indirect (time-related)"],
  ["riskEvents", "Risk events"],
  ["escalation", "Escalation"],
];

export function costDidNotVary(c: CostStats): boolean {
  const lo = c.percentiles[0] ?? 0;
  const hi = c.percentiles[100] ?? 0;
  return c.costData && hi - lo <= Math.max(1, Math.abs(c.deterministic) * 1e-9);
}

export function jointTone(pct: number): "bad" | "warn" | "ok" {
  if (pct < 50) return "bad";
  if (pct < 70) return "warn";
  return "ok";
}

/** The cost S-curve for the value chart: the line through (C{i}, i), the histogram as bars on the percent axis
 * (the largest bin at 60 %), and the deterministic and budget markers. */
export function costCurveChart(c: CostStats): { series: ChartSeries[]; bars: ChartBars[]; markers: ChartMarker[] } {
  const pts = c.percentiles.flatMap((v, i): [number, number][] => (typeof v === "number" && Number.isFinite(v) ? [[v, i]] : []));
  const top = Math.max(0, ...c.histogram.map((b) => b.count));
  const first = c.histogram[0];
  const bars: ChartBars[] =
    top > 0 && first
      ? [{ color: "var(--accent)", width: first.to - first.from, pts: c.histogram.map((b): [number, number] => [b.from, (b.count / top) * 60]) }]
      : [];
  const markers: ChartMarker[] = [{ x: c.deterministic, label: "Deterministic", color: "var(--muted)" }];
  if (typeof c.budget === "number") markers.push({ x: c.budget, label: "Budget", color: "var(--bad)" });
  return { series: [{ name: "Cost", color: "var(--accent)", pts }], bars, markers };
}

/** The scatter's points in [0, width] × [0, height], each marked whether it meets both the date and the budget. */
export function scatterPoints(c: CostStats, width: number, height: number) {
  const pairs = c.scatter
    .map(([d, cost]) => ({ t: parseDate(d)?.getTime() ?? NaN, cost: cost ?? NaN }))
    .filter((p) => Number.isFinite(p.t) && Number.isFinite(p.cost));
  const jt = parseDate(c.jointDate)?.getTime() ?? 0;
  const ts = [...pairs.map((p) => p.t), jt];
  const cs = [...pairs.map((p) => p.cost), c.jointBudget];
  const t0 = Math.min(...ts), t1 = Math.max(...ts) + 1;
  const c0 = Math.min(...cs), c1 = Math.max(...cs) + 1;
  const sx = (t: number) => ((t - t0) / (t1 - t0)) * width;
  const sy = (v: number) => height - ((v - c0) / (c1 - c0)) * height;
  return {
    points: pairs.map((p) => ({ x: sx(p.t), y: sy(p.cost), within: p.t <= jt && p.cost <= c.jointBudget })),
    jointX: sx(jt),
    jointY: sy(c.jointBudget),
    // three labels on each axis: both ends and the middle
    timeTicks: [t0, (t0 + t1) / 2, t1],
    costTicks: [c0, (c0 + c1) / 2, c1],
  };
}

/** The project's remaining costs from the scenario context; null while they are not known. */
export interface ProjectCosts {
  remaining: number | null;
  labourRemaining: number | null;
}

export function costSplit(costs: ProjectCosts | null | undefined): { labour: number; nonLabour: number } | null {
  if (!costs || typeof costs.remaining !== "number") return null;
  const labour = typeof costs.labourRemaining === "number" ? costs.labourRemaining : 0;
  return { labour, nonLabour: costs.remaining - labour };
}

/** The warning under a cost rule that cannot change anything on this project, or null. */
export function ruleWarning(rule: CostRule, costs: ProjectCosts | null | undefined, indirectPerDay: number): string | null {
  const split = costSplit(costs);
  if (!split) return null;
  const text = (kind: string, hint = "") => `⚠ This project has no ${kind} cost${hint}, so this rule changes nothing.`;
  if (rule.category === "labour" && split.labour <= 0) return text("labour");
  if (rule.category === "nonlabour" && split.nonLabour <= 0) return text("material / equipment / expense");
  if (rule.category === "indirect" && !(indirectPerDay > 0)) return text("indirect", " (enter a cost per day below)");
  return null;
}

/** Cost settings that were never saved, on a project whose remaining cost is all non-labour: labour rules
 * become "all" rules. Null when nothing changes. */
export function labourRulesToAll(cost: CostSettings, costs: ProjectCosts | null | undefined): CostSettings | null {
  const split = costSplit(costs);
  if (!split || split.labour > 0 || split.nonLabour <= 0) return null;
  if (!cost.rules.some((r) => r.category === "labour")) return null;
  return { ...cost, rules: cost.rules.map((r) => (r.category === "labour" ? { ...r, category: "all" } : r)) };
}

/** The warning of a cost that did not vary, and the rule its button adds. */
export function noVariationHelp(costs: ProjectCosts | null | undefined): { text: string; rule: CostRule } {
  const split = costSplit(costs);
  const noLabour = split !== null && split.labour <= 0;
  const text =
    "The cost did not vary in any iteration. Only labour cost follows the simulated durations, and this project’s remaining cost is" +
    (noLabour ? " all materials, equipment and expenses (no labour cost is loaded in P6)" : " not covered by your rules") +
    ". Add an uncertainty rule for that cost, an indirect cost per day, or risk cost impacts.";
  return { text, rule: costRule(noLabour ? "nonlabour" : "all", -5, 0, 15) };
}

export function remainingCostLine(costs: ProjectCosts | null | undefined): string | null {
  const split = costSplit(costs);
  if (!split) return null;
  return `Remaining cost in P6: labour ${formatAmount(split.labour)} · materials, equipment and expenses ${formatAmount(split.nonLabour)}`;
}

/** The CSV of a cost result: the headline figures, the 101 percentiles, the mean of each component. */
export function costCsvRows(c: CostStats): CsvCell[][] {
  const rows: CsvCell[][] = [
    ["Item", "Value"],
    ["Deterministic cost", c.deterministic],
    ["Confidence of deterministic cost %", c.confidencePct],
    ["Mean", c.mean],
    ["Std dev", c.stdev],
    ["Joint confidence %", c.jointConfidencePct],
    ["Joint date", c.jointDate],
    ["Joint budget", c.jointBudget],
  ];
  c.percentiles.forEach((v, i) => rows.push([`Cost P${i}`, v]));
  for (const [k, v] of Object.entries(c.meanBreakdown ?? {})) rows.push([`Mean ${k}`, v]);
  return rows;
}
