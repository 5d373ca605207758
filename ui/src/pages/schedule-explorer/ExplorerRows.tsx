// One row of the explorer's table and one of its chart, each drawn again only when its own values
// change: when the rows in the document move with scrolling, only the rows that come in are drawn.
import { memo } from "react";
import type { ReactNode } from "react";
import { formatDate, parseDate } from "../../components/format";
import { ROW_HEIGHT, actualSpan, isMilestone, xOf } from "./explorerModel";
import type { ColumnKey, ExplorerRow, TimeRange } from "./explorerModel";
import { cellText, clipBar, columnWidth } from "./explorerLayout";
import type { FixedColumn } from "./explorerLayout";
import type { ViewActivity } from "../../engine/explorerTypes";
import "./explorer.css";

function cell(a: ViewActivity, key: ColumnKey, criticalColour: boolean, depth: number, nameHidden: boolean): ReactNode {
  const text = cellText(a, key);
  switch (key) {
    case "code":
      return (
        <span
          style={{ paddingLeft: 6 + 6 * Math.min(depth, 6), color: criticalColour && a.critical ? "var(--critical-bar)" : undefined }}
          title={nameHidden ? `${a.code} ${a.name}` : a.code}
        >
          {text}
        </span>
      );
    case "name":
      return (
        <span title={a.name}>
          {isMilestone(a) && <span className="diamond">◆ </span>}
          {text}
        </span>
      );
    case "tf":
      return (
        <span title={text} style={{ color: (a.totalFloatDays ?? 0) < 0 && text !== "" ? "var(--bad)" : undefined }}>
          {text}
        </span>
      );
    default:
      return <span title={text}>{text}</span>;
  }
}

export const TableRow = memo(function TableRow({
  row,
  index,
  tableW,
  columns,
  widths,
  nameWidth,
  selected,
  collapsed,
  criticalColour,
  onSelect,
  onToggle,
}: {
  row: ExplorerRow;
  index: number;
  tableW: number;
  columns: readonly ColumnKey[];
  widths: Record<FixedColumn, number>;
  nameWidth: number;
  selected: boolean;
  collapsed: boolean;
  criticalColour: boolean;
  onSelect: (id: number) => void;
  onToggle: (id: number) => void;
}) {
  const top = index * ROW_HEIGHT;
  if (row.kind === "wbs") {
    const text = `${row.code} · ${row.name}`;
    return (
      <div className={`ex-row ex-wbs${row.isProjectNode ? " ex-project" : ""}`} style={{ top, width: tableW }} onClick={() => onToggle(row.id)}>
        <span className="ex-wbs-name" style={{ paddingLeft: 6 + 12 * Math.min(row.depth, 10) }} title={text}>
          {collapsed ? "▸" : "▾"} {text}
        </span>
        <span className="ex-count">{row.count}</span>
      </div>
    );
  }
  const a = row.activity;
  const nameHidden = !columns.includes("name");
  return (
    <div className={`ex-row ex-activity${selected ? " selected" : ""}`} style={{ top, width: tableW }} onClick={() => onSelect(a.id)}>
      {columns.map((key) => (
        <span key={key} className={`ex-cell ex-${key}`} style={{ width: columnWidth(key, widths, nameWidth) }}>
          {cell(a, key, criticalColour, row.depth, nameHidden)}
        </span>
      ))}
    </div>
  );
});

export const BarRow = memo(function BarRow({
  row,
  index,
  range,
  px,
  from,
  width: drawn,
  baseline,
  criticalColour,
  selected,
  dataDate,
  onSelect,
}: {
  row: ExplorerRow;
  index: number;
  range: TimeRange;
  px: number;
  /** The drawn stretch of the chart: its left edge in px of the chart, and its width. */
  from: number;
  width: number;
  baseline: boolean;
  criticalColour: boolean;
  selected: boolean;
  dataDate: string | null;
  onSelect: (id: number) => void;
}) {
  const y = index * ROW_HEIGHT;
  const at = (t: number) => xOf(t, range, px) - from;
  const span = (t0: number, t1: number) => clipBar(at(t0), at(t1), drawn);
  if (row.kind === "wbs") {
    if (row.start === null || row.finish === null) return null;
    const b = span(row.start, row.finish);
    return b && <rect x={b.x} y={y + 9} width={b.width} height={6} fill="var(--wbs-bar)" />;
  }
  const a = row.activity;
  const s = parseDate(a.start)?.getTime();
  const f = parseDate(a.finish)?.getTime();
  const bs = parseDate(a.baselineStart)?.getTime();
  const bf = parseDate(a.baselineFinish)?.getTime();
  const colour = criticalColour && a.critical ? "var(--critical-bar)" : "var(--remaining-bar)";
  const actual = actualSpan(a, dataDate);
  const milestoneAt = a.kind === "StartMilestone" ? s : f;
  const tip = `${a.code}: ${formatDate(a.start)} – ${formatDate(a.finish)}`;
  const base = baseline && bs !== undefined && bf !== undefined ? span(bs, bf) : null;
  const main = !isMilestone(a) && s !== undefined && f !== undefined ? span(s, f) : null;
  const done = !isMilestone(a) && actual ? span(actual.from, actual.to) : null;
  const diamond = isMilestone(a) && milestoneAt !== undefined ? at(milestoneAt) : null;
  return (
    <g className="ex-bar-row" onClick={() => onSelect(a.id)}>
      <rect x={0} y={y} width={drawn} height={ROW_HEIGHT} fill={selected ? "var(--accent-bg)" : "transparent"} />
      {base && (
        <rect x={base.x} y={y + 19} width={base.width} height={4} fill="var(--baseline-bar)">
          <title>{`Baseline ${formatDate(a.baselineStart)} – ${formatDate(a.baselineFinish)}`}</title>
        </rect>
      )}
      {main && (
        <rect className="ex-bar" x={main.x} y={y + 6} width={main.width} height={10} fill={colour}>
          <title>{tip}</title>
        </rect>
      )}
      {done && <rect x={done.x} y={y + 6} width={done.width} height={10} fill="var(--actual-bar)" />}
      {diamond !== null && diamond > -8 && diamond < drawn + 8 && (
        <path className="ex-bar" d={`M ${diamond} ${y + 6} l 6 6 l -6 6 l -6 -6 z`} fill={a.status === "Completed" ? "var(--actual-bar)" : colour}>
          <title>{tip}</title>
        </path>
      )}
    </g>
  );
});
