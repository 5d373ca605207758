// The compression's time–cost curve: direct cost against days saved, and the cost net of indirect
// savings when there are any, with its lowest point marked.
import { formatNumber } from "../../components";
import { placeLabel, ticksDecimals, ticksWithin } from "../../components/axisTicks";
import { CURVE_HEIGHT, CURVE_MARGIN, CURVE_WIDTH, curveCaption, curveGeometry } from "../../shared/planner/compressionModel";
import type { CurvePoint } from "../../shared/planner/compressionModel";

const CRITICAL = "var(--bad, #dc2626)";
const ACCENT = "var(--accent, #2563eb)";

export function TimeCostCurve({ curve }: { curve: CurvePoint[] }) {
  const g = curveGeometry(curve);
  if (!g) return <p className="muted">No compression steps were taken.</p>;
  const path = (value: (p: CurvePoint) => number) =>
    curve.map((p, i) => `${i === 0 ? "M" : "L"}${g.x(p.daysSaved).toFixed(1)},${g.y(value(p)).toFixed(1)}`).join(" ");
  const right = CURVE_WIDTH - CURVE_MARGIN.right;
  const bottom = CURVE_HEIGHT - CURVE_MARGIN.bottom;
  const xTicks = ticksWithin(0, g.xMax);
  const xDecimals = ticksDecimals(xTicks);
  return (
    <div>
      <svg viewBox={`0 0 ${CURVE_WIDTH} ${CURVE_HEIGHT}`} width="100%" role="img" aria-label="Time–cost curve">
        {g.grid.map((v) => (
          <g key={v}>
            <line x1={CURVE_MARGIN.left} x2={right} y1={g.y(v)} y2={g.y(v)} stroke="var(--border, #e5e7eb)" />
            <text x={CURVE_MARGIN.left - 6} y={g.y(v) + 4} textAnchor="end" fontSize={11} fill="var(--muted)">
              {formatNumber(v, g.decimals)}
            </text>
          </g>
        ))}
        {g.zeroLine && <line x1={CURVE_MARGIN.left} x2={right} y1={g.y(0)} y2={g.y(0)} stroke="var(--text, #111)" strokeWidth={1} />}
        {xTicks.map((d) => {
          const text = formatNumber(d, xDecimals);
          const at = placeLabel(g.x(d), text, 2, CURVE_WIDTH - 2, 11);
          return (
            <text key={d} x={at.x} y={bottom + 18} textAnchor={at.anchor} fontSize={11} fill="var(--muted)">
              {text}
            </text>
          );
        })}
        <path d={path((p) => p.directCost)} fill="none" stroke={CRITICAL} strokeWidth={2} data-testid="direct-line" />
        {curve.map((p, i) => (
          <circle key={i} cx={g.x(p.daysSaved)} cy={g.y(p.directCost)} r={3} fill={CRITICAL} />
        ))}
        {g.netLine && <path d={path((p) => p.netCost)} fill="none" stroke={ACCENT} strokeWidth={2} data-testid="net-line" />}
        {g.lowest && (
          <g>
            <circle cx={g.x(g.lowest.point.daysSaved)} cy={g.y(g.lowest.point.netCost)} r={7} fill="none" stroke={ACCENT} strokeWidth={2} />
            <text
              x={g.x(g.lowest.point.daysSaved) + (g.lowest.labelLeft ? -12 : 12)}
              y={g.y(g.lowest.point.netCost) - 8}
              textAnchor={g.lowest.labelLeft ? "end" : "start"}
              fontSize={11}
              fill={ACCENT}
            >
              {g.lowest.label}
            </text>
          </g>
        )}
      </svg>
      <div className="muted small">{curveCaption(g.netLine)}</div>
    </div>
  );
}
