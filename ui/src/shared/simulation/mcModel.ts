// The Monte Carlo page's logic: the simulation settings and their defaults, the checks before a run, the
// config sent to the service, the job's progress text, the result's cards, the tornado and the finish chart's
// geometry. The page never computes a simulated value, only differences of the values it receives.
import { parseDate } from "../../components/format";
import type { CsvCell } from "../../components/csv";
import { scopeProblem } from "../scenario/scenarioModel";
import type { ContextActivity, Scope } from "../../engine/scenarioTypes";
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

export const UNCERTAINTY_PRESETS = [
  { label: "Low", min: -5, ml: 0, max: 10, tooltip: "Well-defined work: −5% / 0 / +10%" },
  { label: "Medium", min: -10, ml: 0, max: 25, tooltip: "Typical estimates: −10% / 0 / +25%" },
  { label: "High", min: -15, ml: 5, max: 50, tooltip: "Early-stage or novel work: −15% / +5% / +50%" },
];

/** The first problem that stops a run, or null. */
export function settingsProblem(s: SimulationSettings): string | null {
  for (const r of s.rules) {
    if (!r.enabled) continue;
    const scope = scopeProblem(r.scope);
    if (scope) return `Uncertainty rule: ${scope}`;
    if (!(r.minPct <= r.mlPct && r.mlPct <= r.maxPct)) return "Uncertainty rule: min ≤ most likely ≤ max.";
    if (!(r.minPct > -100)) return "Uncertainty rule: the minimum must be above −100%.";
  }
  for (const e of s.estimates)
    if (!(e.minDays <= e.mlDays && e.mlDays <= e.maxDays)) return `Estimate for ${e.activity}: min ≤ most likely ≤ max.`;
  return null;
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
  let text = `${p.done} / ${p.total} iterations`;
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

// --- Estimates, risk choice and the CSV ---

const round1 = (x: number) => Math.round(x * 10) / 10;

/** Adds (or replaces) the estimate of the activity the input names; the new settings or a message. */
export function addEstimate(s: SimulationSettings, input: string, activities: ContextActivity[]): { settings?: SimulationSettings; message?: string } {
  const text = input.trim();
  const a = activities.find((x) => x.code.toLowerCase() === text.toLowerCase());
  if (!a) return { message: `Activity "${input}" is not in this project` };
  if (a.status === "Completed" || /Milestone/.test(a.kind ?? "")) return { message: `${a.code} is complete or a milestone` };
  const r = round1(a.remainingDays ?? 0);
  const estimate: Estimate = { activity: a.code, dist: "triangular", minDays: round1(r * 0.9), mlDays: r, maxDays: round1(r * 1.3) };
  return { settings: { ...s, estimates: [...s.estimates.filter((e) => e.activity !== a.code), estimate] } };
}

/** The new riskIds after a tick change; a list of every quantified id is stored as null. */
export function toggleRiskId(riskIds: number[] | null, id: number, quantified: number[]): number[] | null {
  const current = riskIds ?? quantified;
  const next = current.includes(id) ? current.filter((x) => x !== id) : [...current, id];
  return quantified.every((q) => next.includes(q)) && next.length === quantified.length ? null : next;
}

const dec = (n: number | null | undefined, d: number) => (n === null || n === undefined ? "" : n.toFixed(d));

export function mcCsvRows(r: McResult): CsvCell[][] {
  const rows: CsvCell[][] = [["Section", "Item", "Value", "Detail"]];
  rows.push(["Run", "Iterations", r.iterations, `seed ${r.seed}`]);
  rows.push(["Run", "Deterministic finish", r.deterministicFinish, `${dec(r.deterministicConfidencePct, 1)}% confidence`]);
  r.finish.percentiles.forEach((p, i) => rows.push(["Finish percentile", `P${i}`, p, ""]));
  for (const m of r.milestones)
    rows.push(["Milestone", `${m.code} ${m.name}`, m.p80, `det ${m.deterministic ?? ""} · P10 ${m.p10} · P50 ${m.p50} · P90 ${m.p90} · conf ${dec(m.confidencePct, 1)}%`]);
  for (const a of r.activities) rows.push(["Activity", `${a.code} ${a.name}`, a.criticalityPct, `sensitivity ${dec(a.correlation, 3)}`]);
  for (const k of r.risks) rows.push(["Risk", `${k.code} ${k.title}`, k.meanImpactDays, `occurred ${dec(k.occurredPct, 1)}%`]);
  for (const w of r.warnings ?? []) rows.push(["Warning", "", w, ""]);
  return rows;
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
