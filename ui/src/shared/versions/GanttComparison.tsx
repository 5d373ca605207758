// Two bars per activity: A thin and muted above, B thicker below, drawn by hand in SVG under a date axis.
import { useMemo, useState } from "react";
import { Panel } from "../../components/Panel";
import { deltaTone, formatDate, formatSigned, parseDate } from "../../components/format";
import {
  GANTT_LABEL_WIDTH,
  GANTT_ROW_HEIGHT,
  GANTT_ZOOMS,
  bBarColour,
  bar,
  chartWidth,
  comparisonRange,
  timeX,
  visibleWindow,
} from "./ganttGeometry";
import type { CompareRow } from "../../engine/versionTypes";
import { headerTicks, thinTicks } from "../timeline";

const AXIS_HEIGHT = 32;

export function GanttComparison({
  rows,
  dataDate,
  labelA,
  labelB,
}: {
  rows: CompareRow[];
  dataDate: string | null;
  labelA: string;
  labelB: string;
}) {
  const [zoom, setZoom] = useState(2);
  const [scroll, setScroll] = useState({ top: 0, height: 520 });
  const range = useMemo(() => comparisonRange(rows), [rows]);
  const width = chartWidth(range, zoom);
  const { first, last } = visibleWindow(scroll.top, scroll.height, GANTT_ROW_HEIGHT, rows.length, 5);
  const data = parseDate(dataDate);
  const axis = useMemo(() => {
    const all = headerTicks(range, zoom < 1 ? "Quarter" : zoom < 4 ? "Month" : "Week");
    const x = (t: number) => timeX(t, range, zoom);
    return { upper: thinTicks(all.upper, x, 6.6), lower: thinTicks(all.lower, x, 5.8) };
  }, [range, zoom]);
  const height = rows.length * GANTT_ROW_HEIGHT;
  return (
    <Panel
      title="Gantt comparison"
      actions={
        <div className="row gap">
          <span className="legend-item">
            <span className="legend-bar" style={{ height: 4, background: "var(--muted)" }} /> A: {labelA}
          </span>
          <span className="legend-item">
            <span className="legend-bar" style={{ height: 8, background: "var(--accent)" }} /> B: {labelB}
          </span>
          {GANTT_ZOOMS.map((z) => (
            <button
              key={z.label}
              type="button"
              className={`btn small${zoom === z.pxPerDay ? " primary" : ""}`}
              onClick={() => setZoom(z.pxPerDay)}
            >
              {z.label}
            </button>
          ))}
        </div>
      }
      padding={0}
    >
      <div
        className="gantt-scroll"
        style={{ maxHeight: 520, overflow: "auto" }}
        onScroll={(e) => setScroll({ top: e.currentTarget.scrollTop, height: e.currentTarget.clientHeight })}
      >
        <div className="gantt-axis" style={{ width: GANTT_LABEL_WIDTH + width, height: AXIS_HEIGHT }}>
          <svg width={width} height={AXIS_HEIGHT} style={{ position: "absolute", left: GANTT_LABEL_WIDTH }}>
            {axis.upper.map((t) => (
              <text key={`u${t.t}`} x={timeX(t.t, range, zoom) + 2} y={12} fontSize={10} fontWeight={700} fill="var(--header-text)">
                {t.text}
              </text>
            ))}
            {axis.lower.map((t) => (
              <g key={`l${t.t}`}>
                <line x1={timeX(t.t, range, zoom)} x2={timeX(t.t, range, zoom)} y1={16} y2={AXIS_HEIGHT} stroke="var(--grid-border)" />
                <text x={timeX(t.t, range, zoom) + 2} y={27} fontSize={9} fill="var(--header-text)">
                  {t.text}
                </text>
              </g>
            ))}
          </svg>
        </div>
        <div style={{ position: "relative", height, width: GANTT_LABEL_WIDTH + width }}>
          {rows.slice(first, last).map((r, k) => {
            const i = first + k;
            const a = bar(r.aStart, r.aFinish, range, zoom);
            const b = bar(r.bStart, r.bFinish, range, zoom);
            const right = r.state === "matched" ? formatSigned(r.finishVarDays) : r.state;
            return (
              <div key={`${r.key}-${i}`} className="gantt-row" style={{ top: i * GANTT_ROW_HEIGHT, height: GANTT_ROW_HEIGHT }}>
                <div className="gantt-label" style={{ width: GANTT_LABEL_WIDTH }}>
                  <b className="gantt-code" title={r.code}>
                    {r.code}
                  </b>
                  <span className="gantt-name" title={r.name}>
                    {r.name}
                  </span>
                  <span style={{ color: deltaTone(r.state === "matched" ? r.finishVarDays : null) }}>{right}</span>
                </div>
                <svg width={width} height={GANTT_ROW_HEIGHT} style={{ position: "absolute", left: GANTT_LABEL_WIDTH }}>
                  {a && <rect x={a.x} y={3} width={a.width} height={5} fill="var(--muted)" opacity={0.8} />}
                  {b && (
                    <rect x={b.x} y={10} width={b.width} height={10} fill={bBarColour(r)}>
                      <title>{`${r.code}: ${formatDate(r.bStart)} – ${formatDate(r.bFinish)}`}</title>
                    </rect>
                  )}
                </svg>
              </div>
            );
          })}
          {data && (
            <svg
              width={width}
              height={height}
              style={{ position: "absolute", left: GANTT_LABEL_WIDTH, top: 0, pointerEvents: "none" }}
            >
              <line
                x1={timeX(data.getTime(), range, zoom)}
                x2={timeX(data.getTime(), range, zoom)}
                y1={0}
                y2={height}
                stroke="var(--bad)"
                strokeDasharray="4 3"
                opacity={0.5}
              />
            </svg>
          )}
        </div>
      </div>
    </Panel>
  );
}
