// The geometry of the value chart: ranges, scales and grid positions, apart from the drawing.

export interface ChartSeries {
  name: string;
  color: string;
  pts: [number, number][];
  dash?: boolean;
  dots?: boolean;
}
export interface ChartBars {
  color: string;
  pts: [number, number][];
  width: number;
}
export interface ChartMarker {
  x: number;
  label: string;
  color: string;
}

export const CHART_MARGIN = { left: 64, right: 12, top: 12, bottom: 30 };

export interface ChartScale {
  x0: number;
  x1: number;
  y0: number;
  y1: number;
  sx: (x: number) => number;
  sy: (y: number) => number;
  /** The y grid values: round steps from the range's foot to its top. */
  ticks: number[];
}

/** A round step (1, 2, 2.5 or 5 times a power of ten) that cuts `span` into about `parts` parts. */
export function niceStep(span: number, parts = 4): number {
  if (!(span > 0) || !Number.isFinite(span)) return 1;
  const raw = span / parts;
  const power = 10 ** Math.floor(Math.log10(raw));
  for (const m of [1, 2, 2.5, 5, 10]) if (m * power >= raw * (1 - 1e-9)) return m * power;
  return 10 * power;
}

/** The decimals that tell grid values `step` apart (2.5 needs one, 0.25 two). */
export function stepDecimals(step: number): number {
  if (!(step > 0) || !Number.isFinite(step)) return 0;
  for (let d = 0; d < 10; d++) if (Math.abs(Math.round(step * 10 ** d) - step * 10 ** d) < 1e-6) return d;
  return 10;
}

/** Round grid values covering [lo, hi]: the first at or below lo, the last at or above hi. */
export function niceTicks(lo: number, hi: number, parts = 4): number[] {
  const step = niceStep(hi - lo, parts);
  const first = Math.floor(lo / step + 1e-9) * step;
  const out: number[] = [];
  for (let v = first; v < hi + step * (1 - 1e-9); v += step) out.push(Math.abs(v) < step * 1e-9 ? 0 : Number(v.toPrecision(12)));
  if (out.length < 2) out.push(first + step);
  return out;
}

/** Null when there is no x value at all. */
export function chartScale(
  width: number,
  height: number,
  series: ChartSeries[],
  bars: ChartBars[] = [],
  markers: ChartMarker[] = [],
): ChartScale | null {
  const xs: number[] = [];
  const ys: number[] = [];
  for (const s of series) for (const [x, y] of s.pts) if (Number.isFinite(x) && Number.isFinite(y)) (xs.push(x), ys.push(y));
  for (const b of bars) for (const [x, y] of b.pts) if (Number.isFinite(x) && Number.isFinite(y)) (xs.push(x), ys.push(y));
  for (const m of markers) if (Number.isFinite(m.x)) xs.push(m.x);
  if (xs.length === 0) return null;
  let x0 = Math.min(...xs);
  let x1 = Math.max(...xs);
  if (x0 === x1) x1 = x0 + 1;
  const low = Math.min(0, ...ys);
  const high = Math.max(...(ys.length ? ys : [0]));
  const ticks = niceTicks(low, high > low ? high : low + 1);
  const y0 = ticks[0];
  const y1 = ticks[ticks.length - 1];
  const w = width - CHART_MARGIN.left - CHART_MARGIN.right;
  const h = height - CHART_MARGIN.top - CHART_MARGIN.bottom;
  return {
    x0,
    x1,
    y0,
    y1,
    sx: (x) => CHART_MARGIN.left + ((x - x0) / (x1 - x0)) * w,
    sy: (y) => CHART_MARGIN.top + (1 - (y - y0) / (y1 - y0 || 1)) * h,
    ticks,
  };
}

/** The y grid values: round steps over the range. */
export function gridValues(scale: ChartScale): number[] {
  return scale.ticks;
}
