// The resource optimisation page's logic: what it sends, the rows, the histogram's geometry and the CSV.
import type { CsvCell } from "../../components";
import { DAY_MS, timeValue } from "../../components";
import { timeTicks } from "../../components/axisTicks";
import { niceTicks } from "../../components/valueChart";
import type { LevelConfigSent, LevellingReply, ResourceLoading, ResourceProfile } from "../../engine/levellingTypes";
export type { LevelConfigSent, LevellingDelay, LevellingReply, ResourceLoading, ResourceProfile } from "../../engine/levellingTypes";

/** The limit texts reduced to those that read as a number above 0. */
export function limitsToSend(texts: Record<number, string>): Record<string, number> {
  const out: Record<string, number> = {};
  for (const [id, text] of Object.entries(texts)) {
    const trimmed = text.trim();
    if (trimmed === "") continue;
    const n = Number(trimmed);
    if (Number.isFinite(n) && n > 0) out[id] = n;
  }
  return out;
}

/** The never-move text split at blanks, commas and semicolons, empty pieces dropped. */
export function protectedCodes(text: string): string[] {
  return text.split(/[\s,;]+/).filter((s) => s !== "");
}

/** The limit in force: the user's own, else the one the service reports. */
export function limitInForce(r: ResourceProfile, sent: Record<string, number>): number | null {
  return sent[String(r.id)] ?? r.limitPerDay ?? null;
}

export function levelConfig(
  texts: Record<number, string>,
  ticked: Set<number>,
  withinFloat: boolean,
  neverMove: string,
  scenarioId: number | null,
): LevelConfigSent {
  return {
    limits: limitsToSend(texts),
    resources: [...ticked].sort((a, b) => a - b),
    withinFloat,
    protected: protectedCodes(neverMove),
    ...(scenarioId !== null ? { scenarioId } : {}),
  };
}

export const kindLabel = (kind: string) => kind.replace(/^RT_/, "");

export const overloadedTotal = (loading: ResourceLoading | null | undefined) =>
  (loading?.resources ?? []).reduce((sum, r) => sum + r.overloadedDays, 0);

export const scenarioName = (withinFloat: boolean) => (withinFloat ? "Smoothed resources" : "Levelled resources");
export const scenarioDescription = (reply: LevellingReply) =>
  `Resource levelling: ${reply.delays.length} activities delayed`;

export interface Bar {
  x: number;
  width: number;
  height: number;
  value: number;
}
export interface Histogram {
  bars: Bar[];
  capacity: [number, number][] | null;
  after: [number, number][] | null;
  max: number;
}

/** Bars of weekly demand, the capacity line and the levelled demand line, in period units (x = period index). */
export function histogram(r: ResourceProfile, after: ResourceProfile | null): Histogram {
  const bars = r.demand.map((d, i) => ({ x: i, width: 1, height: d ?? 0, value: d ?? 0 }));
  const hasCapacity = r.capacity.some((c) => c !== null);
  const capacity = hasCapacity ? r.capacity.map((c, i) => [i + 0.5, c ?? 0] as [number, number]) : null;
  const afterLine = after ? after.demand.map((d, i) => [i + 0.5, d ?? 0] as [number, number]) : null;
  const values = [
    ...bars.map((b) => b.height),
    ...(capacity ?? []).map((p) => p[1]),
    ...(afterLine ?? []).map((p) => p[1]),
  ].filter((v) => Number.isFinite(v));
  return { bars, capacity, after: afterLine, max: Math.max(1, ...values) };
}

const WEEK_MS = 7 * DAY_MS;

/**
 * The histogram's x labels: dates on round calendar steps (Mondays, first days of months, quarters,
 * years…) over the weeks drawn, each at its place in weeks from the first period's start.
 */
export function histogramTicks(periods: string[]): { x: number; date: string }[] {
  const start = timeValue(periods[0]);
  if (Number.isNaN(start)) return [];
  const end = start + Math.max(1, periods.length) * WEEK_MS;
  return timeTicks(start, end, 7, true).values.map((t) => ({ x: (t - start) / WEEK_MS, date: new Date(t).toISOString() }));
}

/** The histogram's y grid: round values from 0 to at or above the highest value. */
export const histogramGrid = (max: number) => niceTicks(0, max > 0 ? max : 1);

export function loadingCsv(loading: ResourceLoading, reply: LevellingReply | null): CsvCell[][] {
  const rows: CsvCell[][] = [["Resource", "Name", "Week", "Demand", "Capacity"]];
  for (const r of loading.resources)
    loading.periods.forEach((p, i) => rows.push([r.code, r.name, p, r.demand[i] ?? null, r.capacity[i] ?? null]));
  if (reply) {
    rows.push([]);
    rows.push(["Delayed activity", "Name", "Resource", "From", "To", "Delay days"]);
    for (const d of reply.delays) rows.push([d.code, d.name, d.resource, d.from, d.to, d.delayDays]);
  }
  return rows;
}
