// The cost views of a run: the cost S-curve over its histogram, the breakdown by component and the
// joint confidence of finish and cost.
import { Note, ValueChart, deltaTone, formatAmount, formatDate, formatNumber, formatSigned, formatTimeValue } from "../../components";
import { DatedText } from "../../components/DatedText";
import { BREAKDOWN_ROWS, costCurveChart, scatterPoints } from "./costRiskModel";
import type { CostStats } from "./costRiskModel";

export function CostCurve({ c }: { c: CostStats }) {
  const chart = costCurveChart(c);
  return (
    <>
      <div data-testid="cr-curve">
        <ValueChart series={chart.series} bars={chart.bars} markers={chart.markers} xFormat={formatAmount} yFormat={(y) => `${y.toFixed(0)}%`} />
      </div>
      <Note>Cumulative probability of the remaining cost (line) and its distribution (bars).</Note>
    </>
  );
}

export function CostBreakdownTable({ c }: { c: CostStats }) {
  const total = c.mean - c.deterministic;
  return (
    <table className="grid">
      <thead><tr><th>Component</th><th>Deterministic</th><th>Simulated mean</th><th>Difference</th></tr></thead>
      <tbody>
        {BREAKDOWN_ROWS.map(([k, label]) => {
          const d = c.meanBreakdown[k] - c.deterministicBreakdown[k];
          return (
            <tr key={k}><td>{label}</td><td>{formatAmount(c.deterministicBreakdown[k])}</td><td>{formatAmount(c.meanBreakdown[k])}</td><td style={{ color: deltaTone(d) }}>{formatSigned(d, 0)}</td></tr>
          );
        })}
        <tr style={{ fontWeight: 700 }}><td>Total</td><td>{formatAmount(c.deterministic)}</td><td>{formatAmount(c.mean)}</td><td style={{ color: deltaTone(total) }}>{formatSigned(total, 0)}</td></tr>
      </tbody>
    </table>
  );
}

export function JointConfidenceChart({ c, iterations }: { c: CostStats; iterations: number }) {
  const w = 700, h = 240, left = 70, bottom = 20;
  const s = scatterPoints(c, w, h);
  return (
    <>
      <svg viewBox={`0 0 ${w + left + 10} ${h + bottom + 10}`} width="100%" role="img" aria-label="Joint confidence" data-testid="cr-scatter">
        <g transform={`translate(${left},6)`}>
          <rect x={0} y={s.jointY} width={s.jointX} height={h - s.jointY} fill="var(--ok)" opacity={0.08} />
          {s.points.map((p, i) => (
            <circle key={i} cx={p.x} cy={p.y} r={2} fill={p.within ? "var(--ok)" : "var(--accent)"} opacity={0.7} />
          ))}
          <line x1={s.jointX} x2={s.jointX} y1={0} y2={h} stroke="var(--bad)" strokeDasharray="4 3" />
          <line x1={0} x2={w} y1={s.jointY} y2={s.jointY} stroke="var(--bad)" strokeDasharray="4 3" />
          {s.timeTicks.map((t, i) => (
            <text key={`t${i}`} x={(i / 2) * w} y={h + 14} textAnchor={i === 0 ? "start" : i === 2 ? "end" : "middle"} fontSize={10} fill="var(--muted)">
              {formatTimeValue(t)}
            </text>
          ))}
          {s.costTicks.map((v, i) => (
            <text key={`c${i}`} x={-6} y={h - (i / 2) * h + (i === 2 ? 8 : i === 0 ? 0 : 3)} textAnchor="end" fontSize={10} fill="var(--muted)">
              {formatAmount(v)}
            </text>
          ))}
        </g>
      </svg>
      <div><DatedText>{`${formatDate(c.jointDate)} · budget ${formatAmount(c.jointBudget)} · joint confidence ${formatNumber(c.jointConfidencePct, 0)}% (green)`}</DatedText></div>
      <div>{`${iterations} iterations · finish (x) vs cost (y)`}</div>
    </>
  );
}
