// The cost risk page's logic: cost settings and their defaults, the config sent, the cards, the breakdown
// rows and the geometry of the cost S-curve and the joint-confidence scatter.
import { parseDate } from "../../components/format";
import { configToSend } from "../montecarlo/mcModel";
import type { Distribution, SimulationSettings } from "../montecarlo/mcModel";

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

let counter = 0;
export function costRule(category: string, minPct: number, mlPct: number, maxPct: number): CostRule {
  counter += 1;
  return { id: `cost-${Date.now().toString(36)}-${counter}`, category, dist: "triangular", minPct, mlPct, maxPct };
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

/** The cost S-curve as SVG points over [lo, hi]: point i at C{i}, height i percent. */
export function costCurve(c: CostStats, width: number, height: number) {
  const values = c.percentiles.filter((v): v is number => v !== null);
  const lo = Math.min(...values, c.deterministic, c.budget ?? Infinity);
  const hi = Math.max(...values, c.deterministic, c.budget ?? -Infinity);
  const span = hi - lo || 1;
  const x = (v: number) => ((v - lo) / span) * width;
  const points = c.percentiles
    .map((v, i) => (v === null ? null : `${x(v).toFixed(1)},${(height - (i / 100) * height).toFixed(1)}`))
    .filter((p): p is string => p !== null)
    .join(" ");
  return { lo, hi, x, points };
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
  };
}
