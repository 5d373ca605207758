// The schedule risk page's logic: ticking runs to compare, the before-and-after-response configs and the
// side-by-side rows.
import type { CsvCell } from "../../components/csv";
import { RUN_COLOURS, daysBetween, defaultSimulationSettings } from "../../shared/simulation/mcModel";
import type { McResult, UncertaintyRule } from "../../shared/simulation/mcModel";

export { RUN_COLOURS };
export const MAX_TICKED = 4;

export interface McRunRecord {
  id: number;
  createdAt: string;
  iterations: number | null;
  summary: { label?: string; deterministic?: string | null; confidence?: number | null; p50?: string; p80?: string; p90?: string; converged?: boolean } | null;
}

/** Ticks or unticks a run; a fifth run cannot be ticked. */
export function toggleTick(ticked: number[], id: number): number[] {
  if (ticked.includes(id)) return ticked.filter((x) => x !== id);
  if (ticked.length >= MAX_TICKED) return ticked;
  return [...ticked, id];
}

/** The runs ticked after the list arrives: the linked run alone, else those still listed, else the first. */
export function tickedAfterList(runs: McRunRecord[], ticked: number[], linked: number | null): number[] {
  if (linked !== null && runs.some((r) => r.id === linked)) return [linked];
  const kept = ticked.filter((id) => runs.some((r) => r.id === id));
  if (kept.length > 0) return kept;
  return runs.length > 0 ? [runs[0].id] : [];
}

/** The config of one of the two runs: defaults, the saved settings, the register, one seed. */
export function beforeAfterConfig(saved: unknown, mitigated: boolean, seed: number): Record<string, unknown> {
  const base = { ...defaultSimulationSettings(), ...(saved && typeof saved === "object" && !Array.isArray(saved) ? (saved as Record<string, unknown>) : {}) };
  const target = typeof base.target === "string" && base.target ? `${base.target}T17:00:00` : null;
  // Only the enabled rules go to the service, as on the other simulation pages, so that one seed gives one
  // result whichever page started the run.
  const rules = Array.isArray(base.rules) ? (base.rules as UncertaintyRule[]).filter((r) => r.enabled !== false) : [];
  return { ...base, rules, useRegister: true, seed: typeof base.seed === "number" ? base.seed : seed, target, mitigated, name: "Pre vs post" };
}

/** A run's time as the store keeps it, to the minute: its first 16 characters ("2026-12-28 10:11"). */
export function storedMinute(createdAt: string | null | undefined): string {
  return createdAt ? createdAt.slice(0, 16) : "—";
}

export function runLabel(run: McRunRecord | undefined, id: number): string {
  return `#${id} ${run?.summary?.label ?? ""}`.trim();
}

export interface SideRow {
  label: string;
  cells: { date: string | null; delta: number | null }[];
}

/** P10, P50, P80, P90, then the reference's milestones' P80 by code. */
export function sideBySideRows(results: McResult[]): SideRow[] {
  if (results.length === 0) return [];
  const ref = results[0];
  const rows: SideRow[] = [];
  for (const p of [10, 50, 80, 90]) {
    const refDate = ref.finish.percentiles[p] ?? null;
    rows.push({
      label: `P${p}`,
      cells: results.map((r, i) => {
        const date = r.finish.percentiles[p] ?? null;
        return { date, delta: i === 0 ? null : daysBetween(refDate, date) };
      }),
    });
  }
  for (const m of ref.milestones) {
    rows.push({
      label: `${m.code} P80 ${m.name}`,
      cells: results.map((r, i) => {
        const date = r.milestones.find((x) => x.code === m.code)?.p80 ?? null;
        return { date, delta: i === 0 ? null : daysBetween(m.p80, date) };
      }),
    });
  }
  return rows;
}

/** The risk with the largest signed expected delay, or null. */
export function topRiskDriver(result: McResult) {
  let best: McResult["risks"][number] | null = null;
  for (const r of result.risks) if (!best || (r.expectedDays ?? 0) > (best.expectedDays ?? 0)) best = r;
  return best;
}

export interface LoadedRun {
  id: number;
  run: McRunRecord | undefined;
  result: McResult;
}

const CSV_PERCENTILES = [10, 20, 30, 40, 50, 60, 70, 80, 90, 95];

/** The CSV of the loaded ticked runs: one column per run, the first being the reference. */
export function scheduleRiskCsvRows(loaded: LoadedRun[]): CsvCell[][] {
  const rows: CsvCell[][] = [["Metric", ...loaded.map((l) => runLabel(l.run, l.id))]];
  const row = (label: string, cell: (r: McResult) => CsvCell) => rows.push([label, ...loaded.map((l) => cell(l.result))]);
  row("Deterministic finish", (r) => r.deterministicFinish);
  row("Confidence of deterministic", (r) => (Number.isFinite(r.deterministicConfidencePct) ? Number(r.deterministicConfidencePct.toFixed(1)) : null));
  for (const n of CSV_PERCENTILES) row(`P${n}`, (r) => r.finish.percentiles[n] ?? null);
  row("Contingency to P80 (days)", (r) => daysBetween(r.deterministicFinish, r.finish.percentiles[80]));
  const ref = loaded[0]?.result;
  for (const m of ref?.milestones ?? []) row(`${m.code} ${m.name} P80`, (r) => r.milestones.find((x) => x.code === m.code)?.p80 ?? null);
  return rows;
}
