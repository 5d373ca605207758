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
  const y0 = Math.min(0, ...ys);
  const top = Math.max(...(ys.length ? ys : [0])) * 1.05;
  const y1 = top === 0 ? 1 : top;
  const w = width - CHART_MARGIN.left - CHART_MARGIN.right;
  const h = height - CHART_MARGIN.top - CHART_MARGIN.bottom;
  return {
    x0,
    x1,
    y0,
    y1,
    sx: (x) => CHART_MARGIN.left + ((x - x0) / (x1 - x0)) * w,
    sy: (y) => CHART_MARGIN.top + (1 - (y - y0) / (y1 - y0 || 1)) * h,
  };
}

/** Grid values at 0, 25, 50, 75 and 100 % of the y range. */
export function gridValues(scale: ChartScale): number[] {
  return [0, 0.25, 0.5, 0.75, 1].map((f) => scale.y0 + f * (scale.y1 - scale.y0));
}

/** Six x label positions, evenly spaced over the x range. */
export function xLabelValues(scale: ChartScale): number[] {
  return [0, 1, 2, 3, 4, 5].map((i) => scale.x0 + (i / 5) * (scale.x1 - scale.x0));
}
