// The time axis a Gantt chart is drawn against: the range it covers, the scales it is read at, the
// header's ticks, and the part of a long chart that is drawn. Dates are zone-less and taken in UTC
// throughout.
import { DAY_MS } from "../components/format";

export interface TimeRange {
  start: number;
  end: number;
}

export type Timescale = "Fit" | "Day" | "Week" | "Month" | "Quarter" | "Year";

export const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

export interface Tick {
  t: number;
  text: string;
}

/**
 * The header's two lines, for the months that meet `within` (the whole range when not given). Above:
 * the year at every January and at the first month drawn, or in "Day" and "Week" the month and year
 * at every month. Below: quarters, month letters or month names by the scale, and for "Week" each
 * Monday after the first of the month, for "Day" every following day, by its day number.
 */
export function headerTicks(range: TimeRange, label: Exclude<Timescale, "Fit">, within: TimeRange = range): { upper: Tick[]; lower: Tick[] } {
  const upper: Tick[] = [];
  const lower: Tick[] = [];
  const lo = Math.max(range.start, within.start);
  const hi = Math.min(range.end, within.end);
  if (!(lo <= hi)) return { upper, lower };
  const first = new Date(lo);
  let y = first.getUTCFullYear();
  let m = first.getUTCMonth();
  const fine = label === "Day" || label === "Week";
  let firstMonth = true;
  while (Date.UTC(y, m, 1) <= hi) {
    const t = Date.UTC(y, m, 1);
    if (fine) upper.push({ t, text: `${MONTHS[m]} ${y}` });
    else if (m === 0 || firstMonth) upper.push({ t, text: String(y) });
    if (label === "Year") {
      if (m % 3 === 0) lower.push({ t, text: `Q${m / 3 + 1}` });
    } else if (label === "Quarter") {
      lower.push({ t, text: MONTHS[m][0] });
    } else {
      lower.push({ t, text: MONTHS[m] });
      if (fine) {
        const days = new Date(Date.UTC(y, m + 1, 0)).getUTCDate();
        // Days before the window are not drawn; the first of them is where the walk starts.
        const from = firstMonth ? Math.max(2, first.getUTCDate()) : 2;
        for (let d = from; d <= days; d++) {
          const td = Date.UTC(y, m, d);
          if (td > hi) break;
          if (label === "Day" || new Date(td).getUTCDay() === 1) lower.push({ t: td, text: String(d) });
        }
      }
    }
    firstMonth = false;
    m += 1;
    if (m === 12) {
      m = 0;
      y += 1;
    }
  }
  return { upper, lower };
}

/**
 * The header labels that fit side by side: walking left to right, a label is kept when it starts at
 * least `gap` px after the end of the last kept one (a label's width is estimated from its length).
 */
export function thinTicks(ticks: readonly Tick[], x: (t: number) => number, charPx: number, gap = 6): Tick[] {
  const kept: Tick[] = [];
  let end = -Infinity;
  for (const t of ticks) {
    const at = x(t.t);
    if (at < end + gap) continue;
    kept.push(t);
    end = at + labelWidth(t, charPx);
  }
  return kept;
}

/** The estimated width of a label drawn 2 px right of its tick. */
export const labelWidth = (t: Tick, charPx: number) => 2 + t.text.length * charPx;

/** A stretch of a chart in px from its left edge. */
export interface PxSpan {
  from: number;
  to: number;
}

/**
 * The part of a chart to draw for a view `viewWidth` px wide scrolled `scrollX` px in: the view and at
 * least a step (the view's width, 256 px or more) either side, within the chart. It moves a step at a
 * time, so scrolling within a step draws nothing again, and its size does not grow with the chart.
 */
export function drawnSpan(scrollX: number, viewWidth: number, chartWidth: number): PxSpan {
  const view = Math.max(0, Math.ceil(viewWidth));
  const step = Math.max(256, view);
  const k = Math.floor(Math.max(0, scrollX) / step);
  const from = Math.min(Math.max(0, (k - 1) * step), Math.max(0, chartWidth));
  const to = Math.max(from, Math.min(chartWidth, (k + 2) * step + view));
  return { from, to };
}

/** The times a stretch of px covers, for a chart that draws time t at `x0 + (t - start) / DAY_MS * px`. */
export function spanTimes(span: PxSpan, start: number, pxPerDay: number, x0 = 0): TimeRange {
  return { start: start + ((span.from - x0) / pxPerDay) * DAY_MS, end: start + ((span.to - x0) / pxPerDay) * DAY_MS };
}

/**
 * A bar from x0 to x1 (at least `min` px wide) cut to a drawn stretch from 0 to `width`, with a few px
 * to spare either side so that a cut end never shows; null when it lies wholly outside.
 */
export function clipBar(x0: number, x1: number, width: number, min = 2): { x: number; width: number } | null {
  const right = Math.max(x1, x0 + min);
  if (right < -4 || x0 > width + 4) return null;
  const x = Math.max(-4, x0);
  return { x, width: Math.min(width + 4, right) - x };
}

/**
 * Where the upper line's labels stand while the view's left edge is at `viewLeft`: the label of the
 * period the edge lies in stays at the edge until the next label pushes it out, the others stand at
 * their ticks. Answers the x of each label, in the order of `kept`.
 */
export function stickyLabelXs(kept: readonly Tick[], x: (t: number) => number, viewLeft: number, charPx: number, gap = 6): number[] {
  const xs = kept.map((t) => x(t.t));
  let active = -1;
  for (let i = 0; i < xs.length && xs[i] <= viewLeft; i++) active = i;
  if (active >= 0) {
    const next = active + 1 < xs.length ? xs[active + 1] : Infinity;
    xs[active] = Math.max(xs[active], Math.min(viewLeft, next - labelWidth(kept[active], charPx) - gap));
  }
  return xs;
}
