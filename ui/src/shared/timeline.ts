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

// A quarter narrower than this cannot carry its label ("Q4" and the gap after it).
const MIN_QUARTER_PX = 20;
// A year label ("2024" and the gap after it) needs this much room on the lower line.
const MIN_YEAR_PX = 36;
// The year steps of a header too coarse for quarters.
const YEAR_STEPS = [1, 2, 5, 10, 20, 50, 100, 200, 500, 1000];

/**
 * The header's two lines, for the months that meet `within` (the whole range when not given). Above:
 * the year at every January and at the first month drawn, or in "Day" and "Week" the month and year
 * at every month. Below: quarters, month letters or month names by the scale, and for "Week" each
 * Monday after the first of the month, for "Day" every following day, by its day number.
 * A "Year" header drawn at `pxPerDay` too small for a quarter's label counts years instead: below,
 * every year of a round step wide enough for its label; above, every tenth of those.
 */
export function headerTicks(
  range: TimeRange,
  label: Exclude<Timescale, "Fit">,
  within: TimeRange = range,
  pxPerDay = Infinity,
): { upper: Tick[]; lower: Tick[] } {
  const upper: Tick[] = [];
  const lower: Tick[] = [];
  const lo = Math.max(range.start, within.start);
  const hi = Math.min(range.end, within.end);
  if (!(lo <= hi)) return { upper, lower };
  if (label === "Year" && (365.25 / 4) * pxPerDay < MIN_QUARTER_PX) return yearTicks(lo, hi, pxPerDay);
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

/** The first of January of a year, any year (Date.UTC reads 0 to 99 as 1900 to 1999). */
function yearStart(y: number): number {
  const d = new Date(0);
  d.setUTCFullYear(y, 0, 1);
  return d.getTime();
}

/** The ticks of a header counted in years: round steps below, every tenth step above. */
function yearTicks(lo: number, hi: number, pxPerDay: number): { upper: Tick[]; lower: Tick[] } {
  const step = YEAR_STEPS.find((s) => s * 365.25 * pxPerDay >= MIN_YEAR_PX) ?? YEAR_STEPS[YEAR_STEPS.length - 1];
  const big = step * 10;
  const upper: Tick[] = [];
  const lower: Tick[] = [];
  const first = new Date(lo).getUTCFullYear();
  const last = new Date(hi).getUTCFullYear();
  // The period the window starts in is named too, so that its label can stay at the view's edge.
  for (let y = Math.floor(first / step) * step; y <= last; y += step) {
    lower.push({ t: yearStart(y), text: String(y) });
    const period = Math.floor(y / big) * big;
    if (y === period || upper.length === 0) upper.push({ t: yearStart(period), text: String(period) });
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

/**
 * Whether the label of `tick`, standing at `at` (its text 2 px right of it), lies across an edge of the
 * view from `viewLeft` to `viewRight`: such a label is not drawn, for a label is drawn whole or not at
 * all. One wholly outside the view is not cut (it is not seen). The label is taken from its tick, and
 * 2 px past its estimated end, for a glyph may reach a little beyond its text's place.
 */
export function labelCut(at: number, tick: Tick, charPx: number, viewLeft: number, viewRight: number): boolean {
  const to = at + labelWidth(tick, charPx) + 2;
  return (at < viewLeft && to > viewLeft) || (at < viewRight && to > viewRight);
}

/** The times of the ticks whose labels the view cuts (`labelCut`), in order. */
export function cutTicks(ticks: readonly Tick[], x: (t: number) => number, charPx: number, viewLeft: number, viewRight: number): number[] {
  return ticks.filter((t) => labelCut(x(t.t), t, charPx, viewLeft, viewRight)).map((t) => t.t);
}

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
 * period the edge lies in stays whole at the edge, and a label after it that would run into it is not
 * drawn (null) until its own period reaches the edge, so that no label is drawn cut at the edge nor
 * over another. The others stand at their ticks. Answers the x of each label, in the order of `kept`.
 */
export function stickyLabelXs(kept: readonly Tick[], x: (t: number) => number, viewLeft: number, charPx: number, gap = 6): (number | null)[] {
  const xs: (number | null)[] = kept.map((t) => x(t.t));
  let active = -1;
  for (let i = 0; i < kept.length && x(kept[i].t) <= viewLeft; i++) active = i;
  if (active >= 0) {
    const at = Math.max(x(kept[active].t), viewLeft);
    xs[active] = at;
    const end = at + labelWidth(kept[active], charPx) + gap;
    for (let i = active + 1; i < kept.length && x(kept[i].t) < end; i++) xs[i] = null;
  }
  return xs;
}
