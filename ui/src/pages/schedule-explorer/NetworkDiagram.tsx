// The activity with its first 12 predecessors on the left and first 12 successors on the right.
import { formatDate, formatDays } from "../../components/format";
import type { ActivityDetailReply, DetailLink } from "../../engine/explorerTypes";

const WIDTH = 900;
const BOX_W = 230;
const BOX_H = 24;
const GAP = 30;
const SHOWN = 12;

const cut = (text: string, n: number) => (text.length > n ? text.slice(0, n) : text);

export function networkHeight(predecessors: number, successors: number): number {
  const longest = Math.max(1, Math.min(SHOWN, Math.max(predecessors, successors)));
  return Math.max(120, GAP * longest + 20);
}

/** The top of box i of a column of n boxes, the column centred in the height. */
export function boxTop(i: number, n: number, height: number): number {
  const column = n * GAP - (GAP - BOX_H);
  return (height - column) / 2 + i * GAP;
}

export function neighbourLine(link: DetailLink): string {
  const lag = link.lagDays !== 0 ? ` ${formatDays(link.lagDays)}` : "";
  return cut(`${link.kind}${lag} · TF ${formatDays(link.totalFloatDays)}`, 42);
}

export function NetworkDiagram({ detail, onSelect }: { detail: ActivityDetailReply; onSelect: (id: number) => void }) {
  const preds = detail.predecessors.slice(0, SHOWN);
  const succs = detail.successors.slice(0, SHOWN);
  const height = networkHeight(preds.length, succs.length);
  const midX = (WIDTH - BOX_W) / 2;
  const midY = boxTop(0, 1, height);
  const a = detail.activity;
  const box = (link: DetailLink, x: number, y: number, key: string) => (
    <g
      key={key}
      className={link.external ? "net-box external" : "net-box"}
      style={{ cursor: link.external ? "default" : "pointer" }}
      onClick={() => !link.external && onSelect(link.activityId)}
    >
      <rect
        x={x}
        y={y}
        width={BOX_W}
        height={BOX_H}
        rx={3}
        fill="var(--panel-bg, #fff)"
        stroke={(link.totalFloatDays ?? 1) <= 0 ? "var(--critical-bar, var(--bad))" : "var(--grid-border)"}
      />
      <text x={x + 4} y={y + 10} fontSize={9}>
        {cut(`${link.code} ${link.name}`, 34)}
      </text>
      <text x={x + 4} y={y + 20} fontSize={8} fill="var(--muted)">
        {neighbourLine(link)}
      </text>
    </g>
  );
  return (
    <div>
      <svg viewBox={`0 0 ${WIDTH} ${height}`} width="100%" height={height} role="img" aria-label="Network">
        {preds.map((_, i) => {
          const y = boxTop(i, preds.length, height) + BOX_H / 2;
          return <path key={`lp${i}`} d={`M ${BOX_W} ${y} C ${midX - 40} ${y}, ${BOX_W + 40} ${midY + BOX_H / 2}, ${midX} ${midY + BOX_H / 2}`} fill="none" stroke="var(--muted)" />;
        })}
        {succs.map((_, i) => {
          const y = boxTop(i, succs.length, height) + BOX_H / 2;
          const x2 = WIDTH - BOX_W;
          return <path key={`ls${i}`} d={`M ${midX + BOX_W} ${midY + BOX_H / 2} C ${x2 - 40} ${midY + BOX_H / 2}, ${midX + BOX_W + 40} ${y}, ${x2} ${y}`} fill="none" stroke="var(--muted)" />;
        })}
        {preds.map((l, i) => box(l, 0, boxTop(i, preds.length, height), `p${i}`))}
        {succs.map((l, i) => box(l, WIDTH - BOX_W, boxTop(i, succs.length, height), `s${i}`))}
        <g className="net-box focus">
          <rect x={midX} y={midY} width={BOX_W} height={BOX_H} rx={3} fill="var(--accent)" opacity={0.15} stroke="var(--accent)" />
          <text x={midX + 4} y={midY + 10} fontSize={9} fontWeight={700}>
            {cut(`${a.code} ${a.name}`, 34)}
          </text>
          <text x={midX + 4} y={midY + 20} fontSize={8}>
            {`${formatDate(a.earlyStart ?? a.actualStart)} → ${formatDate(a.earlyFinish ?? a.actualFinish)}`}
          </text>
        </g>
      </svg>
      {(detail.predecessors.length > SHOWN || detail.successors.length > SHOWN) && (
        <p className="muted small">showing first 12 predecessors / successors</p>
      )}
    </div>
  );
}
