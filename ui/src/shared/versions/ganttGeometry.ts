// Geometry of the comparison Gantt: the time range of its rows and where a time is drawn. Dates are
// zone-less and drawn in UTC.
import { DAY_MS, formatSigned, parseDate } from "../../components/format";
import type { CompareRow } from "../../engine/versionTypes";
import { clipBar } from "../timeline";
import type { MeasureText } from "../textMeasure";

export const GANTT_ROW_HEIGHT = 26;
/** The label column's least width; it grows when its Activity IDs need it. */
export const GANTT_LABEL_WIDTH = 360;
// The label column's padding either side and the gap between its texts, in px, as gantt.css has them.
const LABEL_PAD = 8;
const LABEL_GAP = 6;
// The room the name keeps before the column grows, and the most of the view the column takes.
const MIN_NAME_PX = 60;
const MAX_LABEL_SHARE = 0.45;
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

/** The text at a row label's right-hand end: the finish variance of a matched row, else its state. */
export const rowEndText = (r: CompareRow) => (r.state === "matched" ? formatSigned(r.finishVarDays) : r.state);

export interface GanttLabelLayout {
  /** The label column's width. */
  width: number;
  /** The width of the Activity ID's column within it. */
  codeWidth: number;
}

/**
 * The label column of a comparison Gantt whose scroll box is `viewWidth` px wide, for rows of these
 * Activity IDs (bold) and right-hand texts (`measure` draws them at the column's 12 px): 360 px, wider
 * (up to 45 % of the view) when the widest ID and right-hand text leave the name less than 60 px. The IDs
 * share one column as wide as the widest of them, or all the room beside the right-hand texts where that
 * is less, so that an ID is cut only when it cannot be whole; the name takes what is left, giving way first.
 */
export function ganttLabelLayout(viewWidth: number, codes: readonly string[], endTexts: readonly string[], measure: MeasureText): GanttLabelLayout {
  // A px to spare, for the browser places text on fractions of a px.
  const widest = (texts: readonly string[], bold: boolean) => Math.ceil(texts.reduce((w, t) => Math.max(w, measure(t, bold)), 0)) + 1;
  const codeW = widest(codes, true);
  const fixed = 2 * LABEL_PAD + 2 * LABEL_GAP + widest(endTexts, false);
  const width = Math.round(Math.max(GANTT_LABEL_WIDTH, Math.min(fixed + codeW + MIN_NAME_PX, viewWidth * MAX_LABEL_SHARE)));
  return { width, codeWidth: Math.max(0, Math.min(codeW, width - fixed)) };
}
