// The finish S-curve through the 101 percentile dates over the finish histogram, with date markers.
import { counted, formatDate } from "../../components";
import { placeLabel, timeTicks } from "../../components/axisTicks";
import { RUN_COLOURS, chartRange, curvePoints, histogramBars, markerX } from "./mcModel";
import type { McResult } from "./mcModel";

export interface ChartMarker {
  label: string;
  date: string | null;
  colour: string;
}

export function FinishDistributionChart({ results, markers, width = 760, height = 260 }: { results: McResult[]; markers: ChartMarker[]; width?: number; height?: number }) {
  const range = chartRange(results, markers.map((m) => m.date));
  if (!range || results.length === 0) return null;
  const left = 44;
  const bottom = 24;
  const w = width - left - 8;
  const h = height - bottom - 8;
  const ticks = timeTicks(range.from, range.to, 6, true).values;
  return (
    <svg className="mc-chart" viewBox={`0 0 ${width} ${height}`} width="100%" role="img" aria-label="Finish date distribution">
      <g transform={`translate(${left},8)`}>
        {[0, 20, 40, 60, 80, 100].map((p) => (
          <g key={p}>
            <line x1={0} x2={w} y1={h - (p / 100) * h} y2={h - (p / 100) * h} stroke="var(--border)" strokeWidth={0.5} />
            <text x={-6} y={h - (p / 100) * h + 4} textAnchor="end" fontSize={10} fill="var(--muted)">{`${p}%`}</text>
          </g>
        ))}
        {histogramBars(results[0], range, w, h).map((b, i) => (
          <rect key={i} x={b.x} y={b.y} width={b.w} height={b.h} fill="var(--accent)" opacity={0.18}>
            <title>{counted(b.count, "iteration")}</title>
          </rect>
        ))}
        {results.map((r, i) => (
          <polyline key={i} points={curvePoints(r, range, w, h)} fill="none" stroke={RUN_COLOURS[i % RUN_COLOURS.length]} strokeWidth={2} />
        ))}
        {markers.map((m) => {
          const x = markerX(m.date, range, w);
          if (x === null) return null;
          return (
            <g key={m.label}>
              <line x1={x} x2={x} y1={0} y2={h} stroke={m.colour} strokeDasharray="4 3" />
              <text x={x + 3} y={12} fontSize={10} fill={m.colour}>{m.label}</text>
            </g>
          );
        })}
        {ticks.map((t) => {
          const text = formatDate(new Date(t).toISOString().slice(0, 16));
          const at = placeLabel(((t - range.from) / (range.to - range.from || 1)) * w, text, 2 - left, w + 6);
          return (
            <text key={t} x={at.x} y={h + 16} textAnchor={at.anchor} fontSize={10} fill="var(--muted)">
              {text}
            </text>
          );
        })}
      </g>
    </svg>
  );
}
