// The logic diagram of one view: a Gantt of its activities with the relationships drawn as orthogonal
// links, hand-drawn in SVG, with a fixed label column and four zooms.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { formatDate, formatNumber, parseDate } from "../../components/format";
import {
  HEAD_H,
  ROW_H,
  ZOOMS,
  CODE_MAX,
  barColour,
  cut,
  diagramScale,
  fitName,
  labelLayout,
  linkPoints,
  linkTooltip,
  monthLines,
  orderForDiagram,
} from "./criticalModel";
import type { BarBox, LogicLink, PathActivity } from "./criticalModel";
import { TopLabels } from "./DiagramTopLabels";
import { useTextMeasure } from "../../shared/textMeasure";

interface Props {
  activities: PathActivity[];
  relationships: LogicLink[];
  drivingOnly: boolean;
  root: number | null;
  selected: number | null;
  dataDate: string | null;
  onSelect: (id: number) => void;
}

const float1 = (n: number | null) => (n === null ? "" : formatNumber(n, 1));

const float2 = (n: number | null) => (n === null ? "—" : formatNumber(n, 2));
/** Both floats as a tooltip gives them: a bar's always, a label row's where the column has no room for them. */
const floatsLine = (a: PathActivity) => `TF Norvo ${float2(a.totalFloatDays)}d · TF P6 ${float2(a.p6TotalFloatDays)}d`;
export function LogicDiagram({ activities, relationships, drivingOnly, root, selected, dataDate, onSelect }: Props) {
  const [zoom, setZoom] = useState(2);
  const scroller = useRef<HTMLDivElement>(null);
  // The label column shares the diagram's width, which is measured on resizing.
  const [diagramW, setDiagramW] = useState(1200);
  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const measure = () => setDiagramW(el.clientWidth || 1200);
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const ro = new ResizeObserver(measure);
    ro.observe(el);
    return () => ro.disconnect();
  }, []);
  const labels = useRef<SVGSVGElement>(null);
  const measure = useTextMeasure(labels, 11);
  const rows = useMemo(() => orderForDiagram(activities), [activities]);
  const label = useMemo(() => {
    const shown = rows.filter((a) => a.status !== "Completed");
    return labelLayout(
      diagramW,
      { codes: rows.map((a) => cut(a.code, CODE_MAX)), floats: shown.map((a) => float1(a.totalFloatDays)), p6Floats: shown.map((a) => float1(a.p6TotalFloatDays)) },
      measure,
    );
  }, [rows, diagramW, measure]);
  const scale = useMemo(() => diagramScale(rows, ZOOMS[zoom].pxPerDay, rows.length), [rows, zoom]);
  const lines = useMemo(() => monthLines(scale), [scale]);
  const boxes = useMemo(() => {
    const m = new Map<number, BarBox & { row: number }>();
    rows.forEach((a, row) => {
      const s = parseDate(a.start)?.getTime();
      const f = parseDate(a.finish)?.getTime();
      const x0 = scale.x(s ?? f ?? scale.from);
      const x1 = Math.max(scale.x(f ?? s ?? scale.from), x0);
      m.set(a.id, { x0, x1, y: HEAD_H + row * ROW_H + ROW_H / 2, row });
    });
    return m;
  }, [rows, scale]);
  const links = relationships.filter((l) => (!drivingOnly || l.driving) && boxes.has(l.predecessorId) && boxes.has(l.successorId));
  const codes = useMemo(() => new Map(rows.map((a) => [a.id, a.code])), [rows]);

  // Bring the root (else the first activity) into view: its row in the middle, its start a third in.
  useEffect(() => {
    const el = scroller.current;
    const focus = (root !== null ? boxes.get(root) : undefined) ?? (rows[0] ? boxes.get(rows[0].id) : undefined);
    if (!el || !focus) return;
    el.scrollTop = Math.max(0, focus.y - el.clientHeight / 2);
    el.scrollLeft = Math.max(0, focus.x0 - (el.clientWidth - label.width) / 3);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [boxes, root, rows]);

  const dd = parseDate(dataDate);
  return (
    <div className="logic-diagram">
      <div style={{ display: "flex", justifyContent: "space-between", alignItems: "center", marginBottom: 6 }}>
        <span className="muted diagram-counts">
          {rows.length} activities · {links.length} relationships
        </span>
        <span style={{ display: "flex", gap: 4, alignItems: "center" }}>
          <span className="muted">Zoom</span>
          {ZOOMS.map((z, i) => (
            <button key={z.label} className={`btn small${i === zoom ? " primary" : ""}`} onClick={() => setZoom(i)}>
              {z.label}
            </button>
          ))}
        </span>
      </div>
      <div ref={scroller} className="logic-scroll" style={{ display: "flex", overflow: "auto", maxHeight: 560, border: "1px solid var(--panel-border)" }}>
        <svg ref={labels} className="logic-labels" width={label.width} height={scale.height} style={{ position: "sticky", left: 0, zIndex: 1, background: "var(--panel-bg)", flex: "none" }}>
          <text x={8} y={22} fontSize={11} fontWeight={700} fill="var(--text)">Activity</text>
          {label.tfX !== null && (
            <text x={label.tfX} y={22} fontSize={11} fontWeight={700} fill="var(--text)">
              {label.tfHeading !== "TF Norvo" && <title>TF Norvo</title>}
              {label.tfHeading}
            </text>
          )}
          {label.p6X !== null && (
            <text x={label.p6X} y={22} fontSize={11} fontWeight={700} fill="var(--text)">
              TF P6
            </text>
          )}
          {rows.map((a, i) => {
            const y = HEAD_H + i * ROW_H;
            const done = a.status === "Completed";
            return (
              <g key={a.id} className="diagram-label" data-activity={a.id} style={{ cursor: "pointer" }} onClick={() => onSelect(a.id)}>
                <title>{label.p6X === null ? `${a.code} ${a.name}\n${floatsLine(a)}` : `${a.code} ${a.name}`}</title>
                <rect x={0} y={y} width={label.width} height={ROW_H} fill={a.id === selected ? "var(--accent-bg)" : i % 2 ? "var(--row-alt)" : "transparent"} />
                {a.id === root && <rect x={0} y={y} width={4} height={ROW_H} fill="var(--accent)" />}
                <text x={8} y={y + 15} fontSize={11} fontWeight={700} fill={a.critical ? "var(--bar-critical)" : "var(--text)"}>
                  {cut(a.code, CODE_MAX)}
                </text>
                {label.nameX !== null && (
                  <text x={label.nameX} y={y + 15} fontSize={11} fill="var(--text)">
                    {fitName(a.name, label.nameWidth, measure)}
                  </text>
                )}
                {label.tfX !== null && (
                  <text x={label.tfX} y={y + 15} fontSize={11} fill={a.totalFloatDays !== null && a.totalFloatDays < 0 ? "var(--bad)" : "var(--text)"}>
                    {done ? "" : float1(a.totalFloatDays)}
                  </text>
                )}
                {label.p6X !== null && (
                  <text
                    x={label.p6X}
                    y={y + 15}
                    fontSize={11}
                    className={a.critical !== a.p6Critical ? "p6-disagrees" : undefined}
                    fontWeight={a.critical !== a.p6Critical ? 700 : 400}
                    fill={a.critical !== a.p6Critical ? "var(--warn)" : "var(--text)"}
                  >
                    {done ? "" : float1(a.p6TotalFloatDays)}
                  </text>
                )}
              </g>
            );
          })}
        </svg>
        <svg width={scale.width} height={scale.height} style={{ flex: "none" }}>
          <defs>
            <marker id="arrow-driving" viewBox="0 0 6 6" refX={6} refY={3} markerWidth={6} markerHeight={6} orient="auto">
              <path d="M0,0 L6,3 L0,6 z" fill="var(--bar-critical)" />
            </marker>
            <marker id="arrow-slack" viewBox="0 0 6 6" refX={6} refY={3} markerWidth={6} markerHeight={6} orient="auto">
              <path d="M0,0 L6,3 L0,6 z" fill="var(--muted)" />
            </marker>
          </defs>
          {lines.map((m) => (
            <line key={m.x} x1={m.x} x2={m.x} y1={m.year !== null ? 0 : 16} y2={scale.height} stroke="var(--grid-border)" strokeWidth={m.year !== null ? 2 : 1} />
          ))}
          <TopLabels lines={lines} scroller={scroller} labelWidth={label.width} />
          {dd && (
            <line x1={scale.x(dd.getTime())} x2={scale.x(dd.getTime())} y1={0} y2={scale.height} stroke="var(--bad)" strokeDasharray="4 3" opacity={0.6} />
          )}
          {rows.map((a) => {
            const b = boxes.get(a.id)!;
            const colour = barColour(a);
            const tip = `${a.code} ${a.name}\n${formatDate(a.start, true)} → ${formatDate(a.finish, true)}\n${floatsLine(a)}`;
            const milestone = a.kind === "StartMilestone" || a.kind === "FinishMilestone";
            if (milestone) {
              const cx = a.kind === "StartMilestone" ? b.x0 : b.x1;
              return (
                <path key={a.id} className="diagram-bar" data-activity={a.id} d={`M${cx},${b.y - 7} L${cx + 7},${b.y} L${cx},${b.y + 7} L${cx - 7},${b.y} z`} fill={colour} onClick={() => onSelect(a.id)} style={{ cursor: "pointer" }}>
                  <title>{tip}</title>
                </path>
              );
            }
            return (
              <rect key={a.id} className="diagram-bar" data-activity={a.id} x={b.x0} y={b.y - 5} width={Math.max(2, b.x1 - b.x0)} height={10} fill={colour} onClick={() => onSelect(a.id)} style={{ cursor: "pointer" }}>
                <title>{tip}</title>
              </rect>
            );
          })}
          {links.map((l, i) => {
            const pts = linkPoints(l.kind, boxes.get(l.predecessorId)!, boxes.get(l.successorId)!);
            return (
              <polyline
                key={i}
                className="diagram-link"
                points={pts.map((p) => p.join(",")).join(" ")}
                fill="none"
                stroke={l.driving ? "var(--bar-critical)" : "var(--muted)"}
                strokeWidth={l.driving ? 1.4 : 1}
                strokeDasharray={l.driving ? undefined : "3 3"}
                opacity={l.driving ? 1 : 0.6}
                markerEnd={l.driving ? "url(#arrow-driving)" : "url(#arrow-slack)"}
              >
                <title>{linkTooltip(l, codes.get(l.predecessorId) ?? "", codes.get(l.successorId) ?? "")}</title>
              </polyline>
            );
          })}
        </svg>
      </div>
    </div>
  );
}
