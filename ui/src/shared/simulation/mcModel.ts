// The simulation pages' shared logic: the simulation settings and their defaults, the config sent to the
// service, the job's progress text, the result's cards, the tornado and the finish chart's geometry. The
// pages never compute a simulated value, only differences of the values they receive.
import { parseDate } from "../../components/format";
import { counted } from "../../components/words";
import type { Scope } from "../../engine/scenarioTypes";
import type { JobProgressInfo, McActivity, McResult, McRisk } from "../../engine/jobTypes";
export type { FinishBin, JobProgressInfo, JobStatus, McActivity, McMilestone, McResult, McRisk } from "../../engine/jobTypes";

export type Distribution = "triangular" | "pert" | "uniform" | "normal" | "lognormal";

export const DISTRIBUTIONS: { value: Distribution; label: string }[] = [
  { value: "triangular", label: "Triangular" },
  { value: "pert", label: "PERT (Beta)" },
  { value: "uniform", label: "Uniform" },
  { value: "normal", label: "Normal (σ = range/6)" },
  { value: "lognormal", label: "Lognormal (max = P95)" },
];

export const ITERATION_CHOICES = [500, 1000, 2000, 5000, 10000, 25000, 50000, 100000];

export interface UncertaintyRule {
  id: string;
  enabled: boolean;
  scope: Scope;
  dist: Distribution;
  minPct: number;
  mlPct: number;
  maxPct: number;
  correlation: number;
}

export interface Estimate {
  activity: string;
  dist: Distribution;
  minDays: number;
  mlDays: number;
  maxDays: number;
}

export interface SimulationSettings {
  iterations: number;
  seed: number | null;
  rules: UncertaintyRule[];
  estimates: Estimate[];
  useRegister: boolean;
  mitigated: boolean;
  riskIds: number[] | null;
  scenarioId: number | null;
  target: string | null; // year-month-day
  [key: string]: unknown; // keys other pages edit (cost) are kept and sent back
}

let idCounter = 0;
export function ruleId(): string {
  idCounter += 1;
  return `rule-${Date.now().toString(36)}-${idCounter}`;
}

export function defaultRule(kind: Scope["kind"] = "all", minPct = -10, mlPct = 0, maxPct = 25): UncertaintyRule {
  return { id: ruleId(), enabled: true, scope: { kind }, dist: "triangular", minPct, mlPct, maxPct, correlation: 0 };
}

export function defaultSimulationSettings(): SimulationSettings {
  return {
    iterations: 1000,
    seed: null,
    rules: [defaultRule()],
    estimates: [],
    useRegister: true,
    mitigated: false,
    riskIds: null,
    scenarioId: null,
    target: null,
  };
}

/** The saved record over the defaults, key by key; a saved value that is not an object gives the defaults. */
export function mergeSettings(saved: unknown): SimulationSettings {
  const base = defaultSimulationSettings();
  if (!saved || typeof saved !== "object" || Array.isArray(saved)) return base;
  return { ...base, ...(saved as Record<string, unknown>) } as SimulationSettings;
}

/** What mc_start receives: the enabled rules only, the target at 17:00. */
export function configToSend(s: SimulationSettings): Record<string, unknown> {
  return { ...s, rules: s.rules.filter((r) => r.enabled), target: s.target ? `${s.target}T17:00:00` : null };
}

// --- The result ---

/** Days from a to b (date-time texts); null when either is missing. */
export { daysBetween } from "../../components/amounts";

/** The colours of the finish curves of up to four runs, in order. */
export const RUN_COLOURS = ["var(--accent)", "#d97706", "#16a34a", "#9333ea"];

export function progressText(p: JobProgressInfo): string {
  let text = `${p.done} / ${counted(p.total, "iteration")}`;
  if (p.done > 0) text += ` · about ${Math.round(((p.elapsedMs / p.done) * (p.total - p.done)) / 1000)} s left`;
  return text;
}

/** The tornado: activities with a correlation, strongest first, at most 15. */
export function tornadoRows(activities: McActivity[]): McActivity[] {
  return activities
    .filter((a) => a.correlation !== null)
    .sort((a, b) => Math.abs(b.correlation ?? 0) - Math.abs(a.correlation ?? 0))
    .slice(0, 15);
}

/** The risks by the size of their expected effect, largest first (missing counts as 0). */
export function riskRanking(risks: McRisk[]): McRisk[] {
  return [...risks].sort((a, b) => Math.abs(b.expectedDays ?? 0) - Math.abs(a.expectedDays ?? 0));
}

export function confidenceTone(pct: number | null): "bad" | "warn" | "ok" {
  if (pct === null || pct < 50) return "bad";
  if (pct < 80) return "warn";
  return "ok";
}

// --- The finish chart ---

export interface ChartRange {
  from: number;
  to: number;
}

/** The time range of the runs' P0..P100 and the markers: widened to 3 days each side when under a day, then 4 %. */
export function chartRange(results: McResult[], markers: (string | null)[]): ChartRange | null {
  const times: number[] = [];
  for (const r of results)
    for (const t of [r.finish.percentiles[0], r.finish.percentiles[100]]) {
      const d = parseDate(t);
      if (d) times.push(d.getTime());
    }
  for (const m of markers) {
    const d = parseDate(m);
    if (d) times.push(d.getTime());
  }
  if (times.length === 0) return null;
  let from = Math.min(...times);
  let to = Math.max(...times);
  if (to - from < 86_400_000) {
    from -= 3 * 86_400_000;
    to += 3 * 86_400_000;
  }
  const pad = (to - from) * 0.04;
  return { from: from - pad, to: to + pad };
}

/** The S-curve as SVG points: point i at P{i}, height i percent. */
export function curvePoints(result: McResult, range: ChartRange, width: number, height: number): string {
  const span = range.to - range.from;
  return result.finish.percentiles
    .map((t, i) => {
      const d = parseDate(t);
      if (!d) return null;
      const x = ((d.getTime() - range.from) / span) * width;
      const y = height - (i / 100) * height;
      return `${x.toFixed(1)},${y.toFixed(1)}`;
    })
    .filter((p): p is string => p !== null)
    .join(" ");
}

/** The histogram's bars, scaled so the fullest bin reaches 55 % of the height. */
export function histogramBars(result: McResult, range: ChartRange, width: number, height: number) {
  const span = range.to - range.from;
  const top = Math.max(1, ...result.histogram.map((b) => b.count));
  return result.histogram.map((b) => {
    const from = parseDate(b.from)?.getTime() ?? range.from;
    const to = parseDate(b.to)?.getTime() ?? range.from;
    const h = (b.count / top) * height * 0.55;
    return { x: ((from - range.from) / span) * width, w: Math.max(1, ((to - from) / span) * width - 1), y: height - h, h, count: b.count };
  });
}

export function markerX(date: string | null, range: ChartRange, width: number): number | null {
  const d = parseDate(date);
  if (!d) return null;
  return ((d.getTime() - range.from) / (range.to - range.from)) * width;
}

/** The convergence chart's two lines, its value range (the largest value plus 0.01) and the values' own extremes. */
export function convergenceLines(r: McResult, width: number, height: number) {
  const pts = r.convergence;
  const values = pts.flatMap((p) => [p.meanDays, p.p80Days]);
  const lo = Math.min(...values);
  const largest = Math.max(...values);
  const hi = largest + 0.01;
  const last = r.iterations > 0 ? r.iterations : pts.length ? pts[pts.length - 1].iteration : 1;
  const line = (key: "meanDays" | "p80Days") =>
    pts.map((p) => `${((p.iteration / last) * width).toFixed(1)},${(height - ((p[key] - lo) / (hi - lo)) * height).toFixed(1)}`).join(" ");
  return { lo, hi, largest, mean: line("meanDays"), p80: line("p80Days") };
}
