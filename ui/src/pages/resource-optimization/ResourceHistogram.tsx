// The weekly demand of one resource against its capacity, and after levelling when there is a result.
import { Panel, formatDate, formatNumber } from "../../components";
import { placeLabel, ticksDecimals } from "../../components/axisTicks";
import { DatedText } from "../../components/DatedText";
import { histogram, histogramGrid, histogramTicks } from "./resourceModel";
import type { ResourceProfile } from "./resourceModel";

function Histogram({ resource, after, periods }: { resource: ResourceProfile; after: ResourceProfile | null; periods: string[] }) {
  const h = histogram(resource, after);
  const W = 720, H = 220, L = 56, B = 28;
  const n = Math.max(1, periods.length);
  const grid = histogramGrid(h.max);
  const top = grid[grid.length - 1];
  const decimals = ticksDecimals(grid);
  const sx = (x: number) => L + (x / n) * (W - L - 8);
  const sy = (y: number) => H - B - (y / top) * (H - B - 10);
  const line = (pts: [number, number][]) => pts.map(([x, y], i) => `${i ? "L" : "M"}${sx(x).toFixed(1)},${sy(y).toFixed(1)}`).join(" ");
  return (
    <div>
      <svg viewBox={`0 0 ${W} ${H}`} width="100%" role="img" aria-label="Resource histogram">
        {grid.map((v) => (
          <g key={v}>
            <line x1={L} x2={W - 8} y1={sy(v)} y2={sy(v)} stroke="var(--border)" />
            <text x={L - 6} y={sy(v) + 4} textAnchor="end" fontSize="11" fill="var(--muted)">
              {formatNumber(v, decimals)}
            </text>
          </g>
        ))}
        {h.bars.map((b) => (
          <rect key={b.x} x={sx(b.x) + 1} width={Math.max(1, sx(b.x + 1) - sx(b.x) - 2)} y={sy(b.height)} height={sy(0) - sy(b.height)} fill="var(--accent)">
            <title>{`${formatDate(periods[b.x])}: ${formatNumber(b.value, 1)}`}</title>
          </rect>
        ))}
        {h.capacity && <path d={line(h.capacity)} fill="none" stroke="var(--bad)" strokeDasharray="5 4" strokeWidth="2" />}
        {h.after && <path d={line(h.after)} fill="none" stroke="var(--ok)" strokeWidth="2" />}
        {histogramTicks(periods).map((t) => {
          const text = formatDate(t.date);
          const at = placeLabel(sx(t.x), text, 2, W - 2, 11);
          return (
            <text key={t.date} x={at.x} y={H - 8} textAnchor={at.anchor} fontSize="11" fill="var(--muted)">
              {text}
            </text>
          );
        })}
      </svg>
      <div className="muted small">
        ■ Demand per week (units){h.capacity ? " · - - Capacity per week" : ""}
        {h.after ? " · — Demand after levelling" : ""}
      </div>
    </div>
  );
}

/** The panel of the resource chosen in the table: its peak and over-allocation, then its histogram. */
export function ResourceHistogramPanel({ resource, after, periods }: { resource: ResourceProfile; after: ResourceProfile | null; periods: string[] }) {
  return (
    <Panel
      title={
        <>
          <span className="ident">{resource.code}</span> — {resource.name}
        </>
      }
      eyebrow={<DatedText>{`peak ${formatNumber(resource.peakPerDay, 1)} / day on ${formatDate(resource.peakDate)} · ${resource.overloadedDays} over-allocated days · excess ${formatNumber(resource.excessUnits, 0)} units`}</DatedText>}
    >
      <Histogram resource={resource} after={after} periods={periods} />
    </Panel>
  );
}
