// Labels of a chart's x axis: round values inside a fixed range (numbers, or instants on round calendar
// steps), and where a label goes so that the first and the last stay inside the drawing.
import { niceStep, stepDecimals } from "./valueChart";

const HOUR_MS = 3_600_000;
const DAY_MS = 86_400_000;

/** Round values inside [lo, hi], about `parts` steps apart; both ends count when they are round. */
export function ticksWithin(lo: number, hi: number, parts = 6): number[] {
  if (!Number.isFinite(lo) || !Number.isFinite(hi)) return [];
  if (hi < lo) [lo, hi] = [hi, lo];
  if (hi === lo) return [lo];
  const step = niceStep(hi - lo, parts);
  const out: number[] = [];
  const first = Math.ceil(lo / step - 1e-9);
  for (let k = first; k * step <= hi + step * 1e-9; k++) {
    const v = k * step;
    out.push(Math.abs(v) < step * 1e-9 ? 0 : Number(v.toPrecision(12)));
  }
  return out;
}

/** The decimals that tell the ticks apart: those of their step. */
export function ticksDecimals(ticks: number[]): number {
  return ticks.length < 2 ? 0 : stepDecimals(ticks[1] - ticks[0]);
}

export interface TimeTicks {
  values: number[];
  /** The steps are shorter than a day: the labels need the time of day. */
  withTime: boolean;
}

// Steps of a time axis, shortest first: fixed lengths up to two weeks, then whole months and years.
const FIXED_STEPS = [15 * 60_000, 30 * 60_000, HOUR_MS, 2 * HOUR_MS, 3 * HOUR_MS, 6 * HOUR_MS, 12 * HOUR_MS, DAY_MS, 2 * DAY_MS, 7 * DAY_MS, 14 * DAY_MS];
const MONTH_STEPS = [1, 2, 3, 6, 12, 24, 60, 120, 240, 600, 1200];
// 1970-01-05 was a Monday: week steps start on Mondays.
const MONDAY_MS = 4 * DAY_MS;

/**
 * Instants inside [from, to] (milliseconds of zone-less dates read as UTC) on round calendar steps:
 * quarter hours to half days on the clock, whole days, Mondays, first days of months, of quarters, of years.
 * With `wholeDays` the steps are a day or longer, for labels that show dates only.
 */
export function timeTicks(from: number, to: number, parts = 7, wholeDays = false): TimeTicks {
  if (!Number.isFinite(from) || !Number.isFinite(to)) return { values: [], withTime: false };
  if (to < from) [from, to] = [to, from];
  const span = to - from;
  if (span === 0) return { values: [from], withTime: !wholeDays && from % DAY_MS !== 0 };
  const want = span / parts;
  const fixed = FIXED_STEPS.find((s) => s >= want * (1 - 1e-9) && (!wholeDays || s >= DAY_MS));
  if (fixed !== undefined) {
    const origin = fixed === 7 * DAY_MS || fixed === 14 * DAY_MS ? MONDAY_MS : 0;
    const values: number[] = [];
    for (let t = Math.ceil((from - origin) / fixed) * fixed + origin; t <= to; t += fixed) values.push(t);
    return { values, withTime: fixed < DAY_MS };
  }
  const months = MONTH_STEPS.find((m) => m * 30.44 * DAY_MS >= want * (1 - 1e-9)) ?? Math.ceil(want / (365.25 * DAY_MS)) * 12;
  const start = new Date(from);
  let index = start.getUTCFullYear() * 12 + start.getUTCMonth();
  if (Date.UTC(Math.floor(index / 12), index % 12, 1) < from) index++;
  index = Math.ceil(index / months) * months;
  const values: number[] = [];
  for (let i = index; ; i += months) {
    const t = Date.UTC(Math.floor(i / 12), i % 12, 1);
    if (t > to) break;
    values.push(t);
  }
  return { values, withTime: false };
}

export interface LabelPlace {
  x: number;
  anchor: "start" | "middle" | "end";
}

/**
 * Where a label of `text` centred on `x` goes so that it stays within [left, right]: centred where it
 * fits, else held against the nearer end. The width is estimated from the font size.
 */
export function placeLabel(x: number, text: string, left: number, right: number, fontSize = 10): LabelPlace {
  const half = (text.length * fontSize * 0.6) / 2;
  if (x + half > right) return { x: Math.max(left, Math.min(x, right)), anchor: "end" };
  if (x - half < left) return { x: Math.min(right, Math.max(x, left)), anchor: "start" };
  return { x, anchor: "middle" };
}
