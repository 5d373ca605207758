// Two bars per activity: A thin and muted above, B thicker below, drawn by hand in SVG under a date axis.
// The label column stays on the left while the chart scrolls sideways, and only the stretch of the
// chart around the view is drawn, so a comparison over centuries draws as fast as one over a year.
// Without rows there is no time range to draw: it says so instead of drawing an axis of no dates.
import { useLayoutEffect, useMemo, useRef, useState } from "react";
import { Panel } from "../../components/Panel";
import { deltaTone, formatDate, parseDate } from "../../components/format";
import {
  GANTT_ROW_HEIGHT,
  GANTT_ZOOMS,
  bBarColour,
  chartWidth,
  comparisonRange,
  drawnBar,
  ganttLabelLayout,
  openingX,
  rowEndText,
  timeX,
  visibleWindow,
} from "./ganttGeometry";
import type { CompareRow } from "../../engine/versionTypes";
import { cutTicks, drawnSpan, headerTicks, labelCut, spanTimes, stickyLabelXs, thinTicks } from "../timeline";
import { DatedText } from "../../components/DatedText";
import { useTextMeasure } from "../textMeasure";
import "./gantt.css";

const AXIS_HEIGHT = 32;
// The label column's font size (gantt.css).
const LABEL_FONT_PX = 12;
const UPPER_CHAR_PX = 6.6;
const LOWER_CHAR_PX = 5.8;
// The rows looked at for where the chart opens: those a first screen shows.
const OPENING_ROWS = 20;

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
  const [scroll, setScroll] = useState({ top: 0, left: 0, height: 520, width: 1000 });
  const scroller = useRef<HTMLDivElement>(null);
  const measureText = useTextMeasure(scroller, LABEL_FONT_PX);
  const range = useMemo(() => comparisonRange(rows), [rows]);
  const labels = useMemo(
    () => ganttLabelLayout(scroll.width, rows.map((r) => r.code), rows.map(rowEndText), measureText),
    [rows, scroll.width, measureText],
  );
  const width = chartWidth(range, zoom);
  const { first, last } = visibleWindow(scroll.top, scroll.height, GANTT_ROW_HEIGHT, rows.length, 5);
  const data = parseDate(dataDate);
  // Only a stretch of the chart around the view is drawn, in px of that stretch.
  const viewW = Math.max(1, scroll.width - labels.width);
  const span = drawnSpan(scroll.left, viewW, width);
  const spanW = Math.max(1, span.to - span.from);
  const at = (t: number) => timeX(t, range, zoom) - span.from;
  const axis = useMemo(() => {
    const all = headerTicks(range, zoom < 1 ? "Quarter" : zoom < 4 ? "Month" : "Week", spanTimes(span, range.start, zoom, 8), zoom);
    const x = (t: number) => timeX(t, range, zoom) - span.from;
    return { x, upper: thinTicks(all.upper, x, UPPER_CHAR_PX), lower: thinTicks(all.lower, x, LOWER_CHAR_PX) };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [range, zoom, span.from, span.to]);
  // The year (or month) at the view's left edge stays in view. A label is drawn whole or not at all:
  // one that the label column or the view's right edge would cut is left out.
  const viewLeft = scroll.left - span.from;
  const viewRight = viewLeft + viewW;
  const upperXs = stickyLabelXs(axis.upper, axis.x, viewLeft, UPPER_CHAR_PX).map((x, i) =>
    x !== null && labelCut(x, axis.upper[i], UPPER_CHAR_PX, viewLeft, viewRight) ? null : x,
  );
  const lowerCut = new Set(cutTicks(axis.lower, axis.x, LOWER_CHAR_PX, viewLeft, viewRight));

  const measure = (el: HTMLDivElement) => setScroll({ top: el.scrollTop, left: el.scrollLeft, height: el.clientHeight, width: el.clientWidth });
  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el || typeof ResizeObserver === "undefined") return;
    const ro = new ResizeObserver(() => measure(el));
    ro.observe(el);
    return () => ro.disconnect();
  }, []);
  // Opens on the data: the earliest bar of the first rows stands a little right of the labels.
  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const x = openingX(rows.slice(0, OPENING_ROWS), range, zoom);
    el.scrollLeft = x === null ? 0 : Math.max(0, x - 40);
    measure(el);
  }, [rows, range, zoom]);

  const height = rows.length * GANTT_ROW_HEIGHT;
  const dataX = data ? at(data.getTime()) : null;
  const stretch = { position: "absolute" as const, left: labels.width + span.from };
  return (
    <Panel
      title="Gantt comparison"
      actions={
        <div className="row gap">
          <span className="legend-item">
            <span className="legend-bar" style={{ height: 4, background: "var(--muted)" }} /> <span>A: <DatedText>{labelA}</DatedText></span>
          </span>
          <span className="legend-item">
            <span className="legend-bar" style={{ height: 8, background: "var(--accent)" }} /> <span>B: <DatedText>{labelB}</DatedText></span>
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
      {rows.length === 0 && <p className="muted pad">No differences in this view.</p>}
      <div
        ref={scroller}
        className="gantt-scroll"
        style={{ maxHeight: 520, overflow: "auto", display: rows.length === 0 ? "none" : undefined }}
        onScroll={(e) => measure(e.currentTarget)}
      >
        <div className="gantt-axis" style={{ width: labels.width + width, height: AXIS_HEIGHT }}>
          <svg width={spanW} height={AXIS_HEIGHT} style={stretch}>
            {axis.upper.map((t, i) => {
              const x = upperXs[i];
              return x === null ? null : (
                <text key={`u${t.t}`} x={x + 2} y={12} fontSize={10} fontWeight={700} fill="var(--header-text)">
                  {t.text}
                </text>
              );
            })}
            {axis.lower.map((t) => (
              <g key={`l${t.t}`}>
                <line x1={axis.x(t.t)} x2={axis.x(t.t)} y1={16} y2={AXIS_HEIGHT} stroke="var(--grid-border)" />
                {!lowerCut.has(t.t) && (
                  <text x={axis.x(t.t) + 2} y={27} fontSize={9} fill="var(--header-text)">
                    {t.text}
                  </text>
                )}
              </g>
            ))}
          </svg>
          <div className="gantt-corner" style={{ width: labels.width, height: AXIS_HEIGHT }} />
        </div>
        <div style={{ position: "relative", height, width: labels.width + width }}>
          {rows.slice(first, last).map((r, k) => {
            const i = first + k;
            const a = drawnBar(r.aStart, r.aFinish, range, zoom, span.from, spanW);
            const b = drawnBar(r.bStart, r.bFinish, range, zoom, span.from, spanW);
            return (
              <div key={`${r.key}-${i}`} className="gantt-row" style={{ top: i * GANTT_ROW_HEIGHT, height: GANTT_ROW_HEIGHT }}>
                <svg width={spanW} height={GANTT_ROW_HEIGHT} style={{ ...stretch, top: 0 }}>
                  {a && <rect className="gantt-bar-a" x={a.x} y={3} width={a.width} height={5} fill="var(--muted)" opacity={0.8} />}
                  {b && (
                    <rect className="gantt-bar-b" x={b.x} y={10} width={b.width} height={10} fill={bBarColour(r)}>
                      <title>{`${r.code}: ${formatDate(r.bStart)} – ${formatDate(r.bFinish)}`}</title>
                    </rect>
                  )}
                </svg>
                <div className="gantt-label" style={{ width: labels.width }}>
                  <b className="gantt-code" title={r.code} style={{ width: labels.codeWidth }}>
                    {r.code}
                  </b>
                  <span className="gantt-name" title={r.name}>
                    {r.name}
                  </span>
                  <span className="gantt-end" style={{ color: deltaTone(r.state === "matched" ? r.finishVarDays : null) }}>{rowEndText(r)}</span>
                </div>
              </div>
            );
          })}
          {dataX !== null && dataX >= 0 && dataX <= spanW && (
            <svg width={spanW} height={height} style={{ ...stretch, top: 0, pointerEvents: "none" }}>
              <line x1={dataX} x2={dataX} y1={0} y2={height} stroke="var(--bad)" strokeDasharray="4 3" opacity={0.5} />
            </svg>
          )}
        </div>
      </div>
    </Panel>
  );
}
