// Geometry of the comparison Gantt: the time range of its rows and where a time is drawn. Dates are
// zone-less and drawn in UTC.
import { DAY_MS, parseDate } from "../../components/format";
import type { CompareRow } from "../../engine/versionTypes";
import { clipBar } from "../timeline";

export const GANTT_ROW_HEIGHT = 26;
export const GANTT_LABEL_WIDTH = 360;
export const GANTT_ZOOMS = [
  { label: "Quarter", pxPerDay: 0.6 },
  { label: "Month", pxPerDay: 2 },
  { label: "Week", pxPerDay: 8 },
] as const;

export interface GanttRange {
  start: number;
  end: number;
}

/** From 7 days before the earliest A or B date to 14 days after the latest (now to now + 30 days when none). */
export function comparisonRange(rows: CompareRow[], now = Date.now()): GanttRange {
  let lo = Infinity;
  let hi = -Infinity;
  for (const r of rows) {
    for (const t of [r.aStart, r.aFinish, r.bStart, r.bFinish]) {
      const d = parseDate(t);
      if (!d) continue;
      lo = Math.min(lo, d.getTime());
      hi = Math.max(hi, d.getTime());
    }
  }
  if (lo === Infinity) {
    lo = now;
    hi = now + 30 * DAY_MS;
  }
  return { start: lo - 7 * DAY_MS, end: hi + 14 * DAY_MS };
}

export const timeX = (t: number, range: GanttRange, pxPerDay: number) => 8 + ((t - range.start) / DAY_MS) * pxPerDay;

export function chartWidth(range: GanttRange, pxPerDay: number): number {
  return Math.max(600, timeX(range.end, range, pxPerDay) + 8);
}

/** The bar of a date pair, at least 2 px wide; null without both dates. */
export function bar(start: string | null, finish: string | null, range: GanttRange, pxPerDay: number) {
  const s = parseDate(start);
  const f = parseDate(finish);
  if (!s || !f) return null;
  const x = timeX(s.getTime(), range, pxPerDay);
  return { x, width: Math.max(2, timeX(f.getTime(), range, pxPerDay) - x) };
}

/** A bar drawn in a stretch of the chart starting `from` px in and `width` px wide; null when outside it. */
export function drawnBar(start: string | null, finish: string | null, range: GanttRange, pxPerDay: number, from: number, width: number) {
  const b = bar(start, finish, range, pxPerDay);
  return b && clipBar(b.x - from, b.x - from + b.width, width);
}

/** Where the chart opens: the x of the earliest start of these rows (A or B), null when none is dated. */
export function openingX(rows: readonly CompareRow[], range: GanttRange, pxPerDay: number): number | null {
  let lo = Infinity;
  for (const r of rows) for (const t of [r.aStart, r.bStart, r.aFinish, r.bFinish]) {
    const d = parseDate(t);
    if (d) lo = Math.min(lo, d.getTime());
  }
  return lo === Infinity ? null : timeX(lo, range, pxPerDay);
}

/** The colour of a row's B bar. */
export function bBarColour(r: CompareRow): string {
  if (r.state === "added") return "var(--ok)";
  if ((r.finishVarDays ?? 0) > 0.01) return "var(--critical-bar, var(--bad))";
  return "var(--accent)";
}

/** The rows to draw: those within `margin` rows of the visible area. */
export function visibleWindow(scrollTop: number, height: number, rowHeight: number, count: number, margin: number) {
  const first = Math.max(0, Math.floor(scrollTop / rowHeight) - margin);
  const last = Math.min(count, Math.ceil((scrollTop + height) / rowHeight) + margin);
  return { first, last };
}
