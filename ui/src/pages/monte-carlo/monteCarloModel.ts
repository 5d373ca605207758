// The Monte Carlo page's own logic: the uncertainty presets, the number fields, the checks before a run,
// the estimates added by activity code, the risks ticked for the run and the CSV of a result.
import type { CsvCell } from "../../components/csv";
import { scopeProblem } from "../../shared/scenario/scenarioModel";
import type { ContextActivity } from "../../engine/scenarioTypes";
import type { McResult } from "../../engine/jobTypes";
import { afterResponse } from "../../shared/risk/riskModel";
import type { Risk } from "../../shared/risk/riskModel";
import type { Estimate, SimulationSettings } from "../../shared/simulation/mcModel";

export const UNCERTAINTY_PRESETS = [
  { label: "Low", min: -5, ml: 0, max: 10, tooltip: "Well-defined work: −5% / 0 / +10%" },
  { label: "Medium", min: -10, ml: 0, max: 25, tooltip: "Typical estimates: −10% / 0 / +25%" },
  { label: "High", min: -15, ml: 5, max: 50, tooltip: "Early-stage or novel work: −15% / +5% / +50%" },
];

/** A number field's entry: empty counts as 0. */
export function entryNumber(text: string): number {
  return text.trim() === "" ? 0 : Number(text);
}

/** A correlation field's entry, held between 0 and 1. */
export function correlationEntry(text: string): number {
  return Math.min(1, Math.max(0, entryNumber(text)));
}

/** The activities an estimate can be added to: neither complete nor a milestone. */
export function estimableActivities(activities: readonly ContextActivity[]): ContextActivity[] {
  return activities.filter((a) => a.status !== "Completed" && !(a.kind ?? "").includes("Milestone"));
}

/** A quantified risk's probability and most likely delay as the run uses them: "{p}% · {ml}d". */
export function riskRunText(r: Risk, mitigated: boolean): string {
  const v = mitigated ? afterResponse(r) : { probability: r.probability, schedule: r.schedule };
  return `${v.probability}% · ${v.schedule.ml}d`;
}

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
