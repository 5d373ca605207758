// A line-and-bar chart of values over x, with markers.
import { CHART_MARGIN, chartScale, gridValues } from "./valueChart";
import { placeLabel, ticksDecimals, ticksWithin, timeTicks } from "./axisTicks";
import type { ChartBars, ChartMarker, ChartSeries } from "./valueChart";
import { formatNumber } from "./format";

export function ValueChart({
  series,
  bars = [],
  markers = [],
  xFormat,
  yFormat,
  xTime,
  width = 780,
  height = 230,
}: {
  series: ChartSeries[];
  bars?: ChartBars[];
  markers?: ChartMarker[];
  xFormat?: (x: number) => string;
  yFormat?: (y: number) => string;
  /** The x values are instants (milliseconds): the labels fall on round calendar steps, whole days for labels of dates only. */
  xTime?: "days" | "hours";
  width?: number;
  height?: number;
}) {
  const scale = chartScale(width, height, series, bars, markers);
  if (!scale) return null;
  const { sx, sy } = scale;
  const bottom = height - CHART_MARGIN.bottom;
  const yTicks = gridValues(scale);
  const xTicks = xTime ? timeTicks(scale.x0, scale.x1, 7, xTime === "days").values : ticksWithin(scale.x0, scale.x1);
  // Without a format of the page's own, values show grouped with the decimals their steps need.
  const xText = xFormat ?? ((x: number) => formatNumber(x, ticksDecimals(xTicks)));
  const yText = yFormat ?? ((y: number) => formatNumber(y, ticksDecimals(yTicks)));
  return (
    <svg className="value-chart" viewBox={`0 0 ${width} ${height}`} width="100%" role="img">
      {yTicks.map((v, i) => (
        <g key={`g${i}`}>
          <line x1={CHART_MARGIN.left} x2={width - CHART_MARGIN.right} y1={sy(v)} y2={sy(v)} stroke="var(--grid, #ddd)" strokeWidth={0.5} />
          <text x={CHART_MARGIN.left - 6} y={sy(v) + 3} textAnchor="end" fontSize={10} fill="var(--muted)">
            {yText(v)}
          </text>
        </g>
      ))}
      {xTicks.map((x, i) => {
        const text = xText(x);
        const at = placeLabel(sx(x), text, 2, width - 2);
        return (
          <text key={`x${i}`} x={at.x} y={height - 10} textAnchor={at.anchor} fontSize={10} fill="var(--muted)">
            {text}
          </text>
        );
      })}
      {bars.map((b, bi) =>
        b.pts.map(([x, y], i) => {
          const w = Math.max(1, sx(x + b.width) - sx(x) - 1);
          return <rect key={`b${bi}-${i}`} x={sx(x)} y={Math.min(sy(y), sy(0))} width={w} height={Math.abs(sy(0) - sy(y))} fill={b.color} opacity={0.45} />;
        }),
      )}
      {series.map((s) => (
        <g key={s.name}>
          <path
            d={s.pts.map(([x, y], i) => `${i === 0 ? "M" : "L"}${sx(x).toFixed(1)},${sy(y).toFixed(1)}`).join(" ")}
            fill="none"
            stroke={s.color}
            strokeWidth={2}
            strokeDasharray={s.dash ? "6 4" : undefined}
          />
          {s.dots && s.pts.map(([x, y], i) => <circle key={i} cx={sx(x)} cy={sy(y)} r={3} fill={s.color} />)}
        </g>
      ))}
      {markers.map((m) => {
        // A marker in the right half has its label on its left, so that one at the range's end is not cut off.
        const left = sx(m.x) > (CHART_MARGIN.left + width - CHART_MARGIN.right) / 2;
        return (
          <g key={`m${m.label}${m.x}`} className="chart-marker">
            <line x1={sx(m.x)} x2={sx(m.x)} y1={CHART_MARGIN.top} y2={bottom} stroke={m.color} strokeDasharray="4 3" />
            <text x={sx(m.x) + (left ? -3 : 3)} y={CHART_MARGIN.top + 10} fontSize={10} fill={m.color} textAnchor={left ? "end" : "start"}>
              {m.label}
            </text>
          </g>
        );
      })}
    </svg>
  );
}
