// The critical path explorer's records and pure logic: views and their titles, the paths-to-find
// entry, the logic diagram's layout (rows, time scale, month lines, orthogonal links) and the CSV.
import type { CsvCell } from "../../components/csv";
import { DAY_MS, formatDate, formatNumber, parseDate } from "../../components/format";
import type { CriticalPathReply, LogicLink, PathActivity, PathTarget, TraceReply } from "../../engine/criticalPathTypes";
import { MONTHS } from "../../shared/timeline";
import { estimateText, fitText } from "../../shared/textMeasure";
import type { MeasureText } from "../../shared/textMeasure";
export type { CriticalPath, CriticalPathReply, LogicLink, PathActivity, PathTarget, TraceReply } from "../../engine/criticalPathTypes";

/** "Paths to find": kept within 1 to 50; an empty or non-numeric entry gives 1. */
export function clampPaths(text: string): number {
  const n = Math.trunc(Number(text));
  if (text.trim() === "" || !Number.isFinite(n)) return 1;
  return Math.min(50, Math.max(1, n));
}

export const TRACE_LIMITS = [50, 150, 400, 1000] as const;

export type View =
  | { kind: "path"; index: number }
  | { kind: "near" }
  | { kind: "trace"; title: string; reply: TraceReply };

export interface ViewContent {
  title: string;
  activities: PathActivity[];
  relationships: LogicLink[];
  root: number | null;
}

function within(links: readonly LogicLink[], ids: Set<number>): LogicLink[] {
  return links.filter((l) => ids.has(l.predecessorId) && ids.has(l.successorId));
}

export function viewContent(reply: CriticalPathReply, view: View): ViewContent {
  if (view.kind === "trace") return { title: view.title, activities: view.reply.activities, relationships: view.reply.relationships, root: view.reply.root };
  if (view.kind === "near") {
    const activities = reply.activities.filter((a) => a.nearCritical);
    return {
      title: `Near-critical activities (float ≤ ${formatNumber(reply.nearCriticalDays, 0)} working days)`,
      activities,
      relationships: within(reply.relationships, new Set(activities.map((a) => a.id))),
      root: null,
    };
  }
  const byId = new Map(reply.activities.map((a) => [a.id, a]));
  const path = reply.paths.find((p) => p.index === view.index);
  const activities = (path?.activityIds ?? []).map((id) => byId.get(id)).filter((a): a is PathActivity => a !== undefined);
  return {
    title: `Path ${view.index}${view.index === 1 ? " — longest path" : ""}`,
    activities,
    relationships: within(reply.relationships, new Set(activities.map((a) => a.id))),
    root: null,
  };
}

export function traceTitle(driving: boolean, direction: "pred" | "succ", code: string, truncated: boolean, max: number): string {
  const what = direction === "pred" ? "predecessors of" : "successors of";
  return `${driving ? "Driving" : "All"} ${what} ${code}${truncated ? ` (first ${max})` : ""}`;
}

// The logic diagram.
export const ROW_H = 22;
export const HEAD_H = 34;
export const LABEL_W = 420;
export const MIN_LABEL_W = 200;
/** The bars keep this much of the diagram's width where the IDs, drawn whole, leave it. */
export const MIN_BARS_PX = 300;
/** An Activity ID longer than this is cut; up to it, it is drawn whole. */
export const CODE_MAX = 18;
const NAME_MAX = 26;
const PAD = 8;
const GAP = 10;
// The name is left out when less room than this is left to it (the row's tooltip holds it).
const MIN_NAME_PX = 40;

// The label texts are 11 px high.
const estimate11 = estimateText(11);

/** The texts of a label column: each row's Activity ID as drawn and its two floats. */
export interface LabelTexts {
  codes: readonly string[];
  floats: readonly string[];
  p6Floats: readonly string[];
}

/** Where the label column's texts stand, and the room the name has. */
export interface LabelLayout {
  width: number;
  /** The name's x, or null when the column is too narrow for it (the row's tooltip holds it). */
  nameX: number | null;
  nameWidth: number;
  /** The floats' x, or null where the column gave them up to keep the bars' room (the row's tooltip holds them). */
  tfX: number | null;
  p6X: number | null;
  /** The engine float's heading: "TF Norvo", or "TF" where only that fits. */
  tfHeading: string;
}

const widest = (texts: readonly string[], bold: boolean, measure: MeasureText, from: number) =>
  texts.reduce((w, s) => Math.max(w, measure(s, bold)), from);

/**
 * The label column of a diagram `diagramWidth` px wide: 420 px where the diagram has room, else 38 %
 * of it but at least 200 px, so that the bars keep most of a small window; wider when its Activity IDs
 * and floats need it, for those are drawn whole. The two floats keep their place on the right and the
 * name takes what is left between them and the IDs, giving way first. Where the IDs and both floats
 * would leave the bars less than 300 px, the P6 float gives way, then the engine float's heading
 * shortens to "TF", then that float gives way too: the IDs are always drawn whole.
 */
export function labelLayout(diagramWidth: number, texts: LabelTexts, measure: MeasureText = estimate11): LabelLayout {
  const codeEnd = PAD + widest(texts.codes, true, measure, measure("Activity", true)) + GAP;
  const values = widest(texts.floats, false, measure, 0);
  const tfW = Math.max(values, measure("TF Norvo", true));
  // A P6 float that disagrees with the engine is bold.
  const p6W = widest(texts.p6Floats, true, measure, measure("TF P6", true));
  const p6Off = Math.max(42, p6W + PAD);
  const share = Math.min(LABEL_W, Math.max(MIN_LABEL_W, diagramWidth * 0.38));
  const room = Math.max(MIN_LABEL_W, diagramWidth - MIN_BARS_PX);
  // The forms of the floats' end of the column, widest first: [its width, floats shown, TF heading].
  const forms: [number, number, string][] = [
    [Math.max(102, p6Off + GAP + tfW), 2, "TF Norvo"],
    [tfW + PAD, 1, "TF Norvo"],
    [Math.max(values, measure("TF", true)) + PAD, 1, "TF"],
  ];
  const [off, floats, tfHeading] = forms.find(([w]) => codeEnd + w <= room) ?? [0, 0, "TF Norvo"];
  const width = Math.ceil(Math.max(share, codeEnd + off));
  const tfX = floats > 0 ? width - off : null;
  const p6X = floats === 2 ? width - p6Off : null;
  const nameX = Math.ceil(width >= LABEL_W ? Math.max(148, codeEnd) : codeEnd);
  const nameWidth = Math.floor((tfX ?? width + GAP - PAD) - GAP - nameX);
  if (nameWidth < MIN_NAME_PX) return { width, nameX: null, nameWidth: 0, tfX, p6X, tfHeading };
  return { width, nameX, nameWidth, tfX, p6X, tfHeading };
}

/**
 * A name as it fits `width` px: over 26 characters it is cut to 25 and "…", and it is cut further,
 * always ending in "…", until it fits.
 */
export function fitName(name: string, width: number, measure: MeasureText = estimate11): string {
  return fitText(cut(name, NAME_MAX), width, measure);
}
export const ZOOMS = [
  { label: "Year", pxPerDay: 0.35 },
  { label: "Quarter", pxPerDay: 1 },
  { label: "Month", pxPerDay: 4 },
  { label: "Week", pxPerDay: 14 },
] as const;

const time = (text: string | null) => parseDate(text)?.getTime() ?? 0;

/** By start, then finish; a missing date counts as 0. */
export function orderForDiagram(activities: readonly PathActivity[]): PathActivity[] {
  return [...activities].sort((a, b) => time(a.start) - time(b.start) || time(a.finish) - time(b.finish));
}

export interface Scale {
  from: number;  // the left end of the drawing, ms
  to: number;
  pxPerDay: number;
  width: number;
  height: number;
  x: (ms: number) => number;
}

/** The time range of a view, 7 days before its earliest start to 14 after its latest finish. */
export function diagramScale(activities: readonly PathActivity[], pxPerDay: number, rows: number, now = Date.now()): Scale {
  let lo = Infinity;
  let hi = -Infinity;
  for (const a of activities) {
    for (const t of [parseDate(a.start), parseDate(a.finish)]) {
      if (!t) continue;
      lo = Math.min(lo, t.getTime());
      hi = Math.max(hi, t.getTime());
    }
  }
  if (!Number.isFinite(lo)) {
    lo = now;
    hi = now + 30 * DAY_MS;
  }
  const from = lo - 7 * DAY_MS;
  const to = hi + 14 * DAY_MS;
  const x = (ms: number) => 10 + ((ms - from) / DAY_MS) * pxPerDay;
  return { from, to, pxPerDay, x, width: Math.max(600, x(to) + 40), height: HEAD_H + ROW_H * rows + 10 };
}


export interface MonthLine {
  x: number;
  label: string;
  /** The year a January's line starts, null for another month. */
  year: number | null;
}

/** Month lines from the first day of the range's first month; quarters only below 1 px per day. */
export function monthLines(scale: Scale): MonthLine[] {
  const start = new Date(scale.from);
  let y = start.getUTCFullYear();
  let m = start.getUTCMonth();
  const lines: MonthLine[] = [];
  for (;;) {
    const ms = Date.UTC(y, m, 1);
    if (ms > scale.to) break;
    if (scale.pxPerDay >= 1 || m % 3 === 0) {
      lines.push({ x: scale.x(ms), label: m === 0 ? `Jan ${y}` : MONTHS[m], year: m === 0 ? y : null });
    }
    m += 1;
    if (m === 12) {
      m = 0;
      y += 1;
    }
  }
  return lines;
}

export interface BarBox {
  x0: number;  // start
  x1: number;  // finish
  y: number;   // row centre
}

/**
 * The orthogonal line of a link: out of the predecessor's start (SS, SF) or finish (FS, FF) 6 px
 * sideways, down or up to 8 px short of the successor row's centre, sideways to 6 px outside the
 * successor's start (FS, SS) or finish (FF, SF), to the centre and into the bar.
 */
export function linkPoints(kind: LogicLink["kind"], pred: BarBox, succ: BarBox): [number, number][] {
  const fromStart = kind === "SS" || kind === "SF";
  const toStart = kind === "FS" || kind === "SS";
  const px = fromStart ? pred.x0 : pred.x1;
  const sx = toStart ? succ.x0 : succ.x1;
  const out = fromStart ? px - 6 : px + 6;
  const into = toStart ? sx - 6 : sx + 6;
  const short = succ.y > pred.y ? succ.y - 8 : succ.y + 8;
  return [
    [px, pred.y],
    [out, pred.y],
    [out, short],
    [into, short],
    [into, succ.y],
    [sx, succ.y],
  ];
}

export function linkTooltip(link: LogicLink, predCode: string, succCode: string): string {
  const lag = link.lagHrs !== 0 ? ` lag ${link.lagHrs.toFixed(1)}h` : "";
  const state = link.driving ? "driving" : `slack ${link.slackHrs.toFixed(1)}h`;
  return `${predCode} → ${succCode} ${link.kind}${lag} · ${state}`;
}

export function barColour(a: PathActivity): string {
  if (a.status === "Completed") return "var(--bar-actual)";
  if (a.critical) return "var(--bar-critical)";
  if (a.nearCritical) return "var(--warn)";
  return "var(--bar-remaining)";
}

export function cut(text: string, max: number): string {
  return text.length > max ? `${text.slice(0, max - 1)}…` : text;
}

/** Targets whose "<code> <name>" holds the search text, at most 300. */
export function matchingTargets(targets: readonly PathTarget[], search: string): PathTarget[] {
  const needle = search.toLowerCase();
  return targets.filter((t) => `${t.code ?? ""} ${t.name}`.toLowerCase().includes(needle)).slice(0, 300);
}

const two = (n: number | null) => (n === null || n === undefined ? "" : { csvNumber: n.toFixed(2) });

export function criticalCsvRows(reply: CriticalPathReply, shortName: string): CsvCell[][] {
  const byId = new Map(reply.activities.map((a) => [a.id, a]));
  const rows: CsvCell[][] = [
    ["Norvo Critical Path Explorer", shortName, `Target: ${reply.target.code ?? ""} ${reply.target.name}`],
    ["Engine validation", reply.engineVerdict],
    [],
    ["Path", "Path float (d)", "Activity ID", "Activity name", "WBS", "Start", "Finish", "Remaining (d)", "TF Norvo (d)", "TF P6 (d)", "Critical (Norvo)", "Critical (P6)"],
  ];
  for (const p of reply.paths) {
    for (const id of p.activityIds) {
      const a = byId.get(id);
      if (!a) continue;
      rows.push([
        p.index,
        two(p.floatDays),
        a.code,
        a.name,
        a.wbs,
        (a.start ?? "").slice(0, 16),
        (a.finish ?? "").slice(0, 16),
        { csvNumber: a.remainingDays.toFixed(1) },
        two(a.totalFloatDays),
        two(a.p6TotalFloatDays),
        a.critical ? "Y" : "N",
        a.p6Critical ? "Y" : "N",
      ]);
    }
  }
  return rows;
}

export function dateRange(start: string | null, finish: string | null): string {
  return `${formatDate(start)} → ${formatDate(finish)}`;
}
