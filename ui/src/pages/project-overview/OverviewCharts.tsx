// The overview's two charts: the total float distribution of the incomplete activities and the planned
// against forecast S-curve with the data date.
import { useState } from "react";
import { Note, formatDate } from "../../components";
import { placeLabel } from "../../components/axisTicks";
import "../../shared/overview.css";
import { BAR_HEIGHT, CURVE, barHeight, bucketColour, curveTicks, curveX, curveY, markerIndex } from "./overviewModel";
import type { OverviewReply } from "./overviewModel";

export function FloatBars({ buckets }: { buckets: OverviewReply["floatDistribution"] }) {
  const [hover, setHover] = useState<number | null>(null);
  const largest = Math.max(1, ...buckets.map((b) => b.count));
  return (
    <div className="float-bars" style={{ display: "flex", alignItems: "flex-end", gap: 10, height: BAR_HEIGHT }}>
      {buckets.map((b, i) => (
        <div
          key={b.label}
          className="float-bar"
          title={`${b.label}: ${b.count}`}
          onMouseEnter={() => setHover(i)}
          onMouseLeave={() => setHover(null)}
          style={{ flex: 1, display: "flex", flexDirection: "column", alignItems: "center", justifyContent: "flex-end", opacity: hover !== null && hover !== i ? 0.55 : 1 }}
        >
          <span className="bar-value" style={{ opacity: hover !== null && hover !== i ? 0.5 : 1 }}>
            {b.count.toLocaleString()}
          </span>
          <span style={{ display: "block", width: "100%", height: barHeight(b.count, largest), background: bucketColour(b.label), borderRadius: 3 }} />
          <span className="bar-label">{b.label}</span>
        </div>
      ))}
    </div>
  );
}

export function SCurve({ points, dataDate }: { points: OverviewReply["sCurve"]; dataDate: string | null }) {
  const [hover, setHover] = useState<number | null>(null);
  if (points.length < 2) return <Note>Not enough dated activities to draw a curve.</Note>;
  const n = points.length;
  const dates = points.map((p) => p.date);
  const marker = markerIndex(dates, dataDate);
  const ticks = curveTicks(dates);
  const line = (key: "plannedPct" | "forecastPct") =>
    points.map((p, i) => `${i === 0 ? "M" : "L"}${curveX(i, n).toFixed(1)},${curveY(p[key]).toFixed(1)}`).join(" ");
  const step = (CURVE.width - CURVE.left - CURVE.right) / (n - 1);
  return (
    <div className="s-curve">
      <svg viewBox={`0 0 ${CURVE.width} ${CURVE.height}`} width="100%" role="img" aria-label="S-curve">
        {[0, 25, 50, 75, 100].map((v) => (
          <g key={v}>
            <line x1={CURVE.left} x2={CURVE.width - CURVE.right} y1={curveY(v)} y2={curveY(v)} stroke="var(--grid, #ddd)" strokeWidth={0.5} />
            <text x={CURVE.left - 4} y={curveY(v) + 3} textAnchor="end" fontSize={9} fill="var(--muted)">{`${v}%`}</text>
          </g>
        ))}
        {ticks.map((t) => {
          const at = placeLabel(curveX(t.index, n), t.label, 2, CURVE.width - 2, 9);
          return (
            <text key={t.index} x={at.x} y={CURVE.height - 8} textAnchor={at.anchor} fontSize={9} fill="var(--muted)">
              {t.label}
            </text>
          );
        })}
        <path d={line("plannedPct")} fill="none" stroke="var(--baseline-bar, var(--muted))" strokeDasharray="5 4" strokeWidth={1.6} />
        <path d={line("forecastPct")} fill="none" stroke="var(--accent)" strokeWidth={2} />
        {marker !== null && (
          <g className="data-date-marker">
            <line x1={curveX(marker, n)} x2={curveX(marker, n)} y1={CURVE.top} y2={CURVE.height - CURVE.bottom} stroke="var(--bad)" strokeDasharray="4 3" />
            <text x={curveX(marker, n) + 3} y={CURVE.top + 9} fontSize={9} fill="var(--bad)">Data date</text>
          </g>
        )}
        {hover !== null && (
          <line x1={curveX(hover, n)} x2={curveX(hover, n)} y1={CURVE.top} y2={CURVE.height - CURVE.bottom} stroke="var(--muted)" strokeWidth={0.5} />
        )}
        {points.map((p, i) => (
          <rect key={`h${p.date}`} x={curveX(i, n) - step / 2} y={0} width={step} height={CURVE.height} fill="transparent" onMouseEnter={() => setHover(i)} onMouseLeave={() => setHover(null)} />
        ))}
      </svg>
      <div className="chart-legend">
        <span><svg width={18} height={6}><line x1={0} x2={18} y1={3} y2={3} stroke="var(--baseline-bar, var(--muted))" strokeDasharray="4 3" strokeWidth={2} /></svg> Planned (P6 planned dates){hover !== null ? ` ${points[hover].plannedPct.toFixed(1)}%` : ""}</span>{" "}
        <span><svg width={18} height={6}><line x1={0} x2={18} y1={3} y2={3} stroke="var(--accent)" strokeWidth={2} /></svg> Actual + forecast (P6 dates){hover !== null ? ` ${points[hover].forecastPct.toFixed(1)}%` : ""}</span>
        {hover !== null && <span> · <span className="date">{formatDate(points[hover].date)}</span></span>}
      </div>
    </div>
  );
}
