// The schedule explorer's table and chart, worked out apart from drawing: the stored columns, which
// activities are shown and in what order, the WBS rows, the time range, the timescale and the header.
// Dates are zone-less and taken in UTC throughout.
import { DAY_MS, parseDate } from "../../components/format";
import type { ViewActivity, ViewWbs } from "../../engine/explorerTypes";
import type { TimeRange, Timescale } from "../../shared/timeline";

export { headerTicks } from "../../shared/timeline";
export type { Tick, TimeRange, Timescale } from "../../shared/timeline";

export const ROW_HEIGHT = 24;

export type ColumnKey = "code" | "name" | "od" | "rd" | "start" | "finish" | "tf" | "pct";

export const COLUMNS: { key: ColumnKey; heading: string; width: number }[] = [
  { key: "code", heading: "Activity ID", width: 150 },
  { key: "name", heading: "Activity Name", width: 270 },
  { key: "od", heading: "Orig Dur", width: 58 },
  { key: "rd", heading: "Rem Dur", width: 58 },
  { key: "start", heading: "Start", width: 78 },
  { key: "finish", heading: "Finish", width: 78 },
  { key: "tf", heading: "Total Float", width: 64 },
  { key: "pct", heading: "%", width: 44 },
];

export const COLUMNS_KEY = "norvo.explorer.columns";
export const NAME_WIDTH_KEY = "norvo.explorer.nameWidth";
const ALL_KEYS = COLUMNS.map((c) => c.key);

/** The shown columns in table order, with the Activity ID always first. */
export function normaliseColumns(keys: readonly string[]): ColumnKey[] {
  const known = ALL_KEYS.filter((k) => keys.includes(k));
  return known.includes("code") ? known : ["code", ...known];
}

/** The stored column list: a non-empty array with unknown keys removed, else every column. */
export function readColumns(stored: string | null): ColumnKey[] {
  try {
    const v: unknown = stored === null ? null : JSON.parse(stored);
    if (Array.isArray(v) && v.length > 0) return normaliseColumns(v.filter((k): k is string => typeof k === "string"));
  } catch {
    // unreadable: every column
  }
  return [...ALL_KEYS];
}

export function readNameWidth(stored: string | null): number {
  const n = stored === null ? NaN : Number(stored);
  return Number.isFinite(n) && n !== 0 ? n : 270;
}

/** The columns after ticking or unticking one; the Activity ID stays. */
export function toggleColumn(shown: readonly ColumnKey[], key: ColumnKey, on: boolean): ColumnKey[] {
  if (key === "code") return normaliseColumns(shown);
  return normaliseColumns(on ? [...shown, key] : shown.filter((k) => k !== key));
}

export const isMilestone = (a: ViewActivity) => a.kind === "StartMilestone" || a.kind === "FinishMilestone";

export interface ActivityFilter {
  ids: readonly number[] | null;
  search: string;
  status: string;
  criticalOnly: boolean;
  milestonesOnly: boolean;
}

const timeOf = (text: string | null) => parseDate(text)?.getTime() ?? 0;

/** The shown activities, by start (none counts as time 0), then by Activity ID in the locale's order. */
export function shownActivities(activities: readonly ViewActivity[], f: ActivityFilter): ViewActivity[] {
  const search = f.search.trim().toLowerCase();
  const ids = f.ids ? new Set(f.ids) : null;
  return activities
    .filter(
      (a) =>
        (!ids || ids.has(a.id)) &&
        (search === "" || a.code.toLowerCase().includes(search) || a.name.toLowerCase().includes(search)) &&
        (f.status === "all" || a.status === f.status) &&
        (!f.criticalOnly || a.critical) &&
        (!f.milestonesOnly || isMilestone(a)),
    )
    .map((a) => ({ a, t: timeOf(a.start) }))
    .sort((x, y) => x.t - y.t || x.a.code.localeCompare(y.a.code))
    .map((x) => x.a);
}

export type ExplorerRow =
  | {
      kind: "wbs";
      id: number;
      depth: number;
      code: string;
      name: string;
      start: number | null;
      finish: number | null;
      count: number;
      isProjectNode: boolean;
    }
  | { kind: "activity"; activity: ViewActivity; depth: number };

interface Node {
  wbs: ViewWbs;
  children: Node[];
  activities: ViewActivity[];
  count: number;
  start: number | null;
  finish: number | null;
}

/** The rows of the chart: WBS rows and their activities, or every shown activity at depth 0. */
export function buildRows(
  shown: readonly ViewActivity[],
  wbs: readonly ViewWbs[],
  group: boolean,
  collapsed: ReadonlySet<number>,
): ExplorerRow[] {
  if (!group) return shown.map((activity) => ({ kind: "activity", activity, depth: 0 }));
  const nodes = new Map<number, Node>();
  for (const w of wbs) nodes.set(w.id, { wbs: w, children: [], activities: [], count: 0, start: null, finish: null });
  const roots: Node[] = [];
  for (const n of nodes.values()) {
    const parent = n.wbs.parentId !== null ? nodes.get(n.wbs.parentId) : undefined;
    if (parent && parent !== n) parent.children.push(n);
    else roots.push(n);
  }
  const order = (x: Node, y: Node) => x.wbs.seq - y.wbs.seq || x.wbs.code.localeCompare(y.wbs.code);
  const outside: ViewActivity[] = [];
  for (const a of shown) {
    const n = a.wbsId !== null ? nodes.get(a.wbsId) : undefined;
    if (n) n.activities.push(a);
    else outside.push(a);
  }
  // Bottom-up counts and dates; a cycle of parents is walked once.
  const done = new Set<Node>();
  const total = (n: Node): void => {
    if (done.has(n)) return;
    done.add(n);
    n.children.sort(order);
    n.count = n.activities.length;
    for (const a of n.activities) {
      const s = parseDate(a.start)?.getTime();
      const f = parseDate(a.finish)?.getTime();
      if (s !== undefined) n.start = n.start === null ? s : Math.min(n.start, s);
      if (f !== undefined) n.finish = n.finish === null ? f : Math.max(n.finish, f);
    }
    for (const c of n.children) {
      total(c);
      n.count += c.count;
      if (c.start !== null) n.start = n.start === null ? c.start : Math.min(n.start, c.start);
      if (c.finish !== null) n.finish = n.finish === null ? c.finish : Math.max(n.finish, c.finish);
    }
  };
  roots.sort(order);
  roots.forEach(total);
  const rows: ExplorerRow[] = [];
  const seen = new Set<Node>();
  const walk = (n: Node, depth: number) => {
    if (n.count === 0 || seen.has(n)) return;
    seen.add(n);
    const w = n.wbs;
    rows.push({ kind: "wbs", id: w.id, depth, code: w.code, name: w.name, start: n.start, finish: n.finish, count: n.count, isProjectNode: w.isProjectNode });
    if (collapsed.has(w.id)) return;
    for (const activity of n.activities) rows.push({ kind: "activity", activity, depth: depth + 1 });
    for (const c of n.children) walk(c, depth + 1);
  };
  roots.forEach((r) => walk(r, 0));
  for (const activity of outside) rows.push({ kind: "activity", activity, depth: 0 });
  return rows;
}

/** The number of activity rows (activities inside collapsed nodes are not shown). */
export const activityRowCount = (rows: readonly ExplorerRow[]) => rows.filter((r) => r.kind === "activity").length;

/** From 14 days before the earliest date of every activity to 30 days after the latest. */
export function chartRange(activities: readonly ViewActivity[], withBaseline: boolean, now = Date.now()): TimeRange {
  let lo = Infinity;
  let hi = -Infinity;
  const take = (text: string | null) => {
    const d = parseDate(text);
    if (!d) return;
    lo = Math.min(lo, d.getTime());
    hi = Math.max(hi, d.getTime());
  };
  for (const a of activities) {
    take(a.start);
    take(a.finish);
    if (withBaseline) {
      take(a.baselineStart);
      take(a.baselineFinish);
    }
  }
  if (lo === Infinity) {
    lo = now;
    hi = now + 30 * DAY_MS;
  }
  return { start: lo - 14 * DAY_MS, end: hi + 30 * DAY_MS };
}

export const TIMESCALES: Timescale[] = ["Fit", "Day", "Week", "Month", "Quarter", "Year"];
const FIXED: Record<Exclude<Timescale, "Fit">, number> = { Day: 22, Week: 5, Month: 1.6, Quarter: 0.6, Year: 0.22 };

/** Pixels per day of a timescale, and the scale its header is labelled by. */
export function pixelsPerDay(
  scale: Timescale,
  visibleWidth: number,
  tableW: number,
  range: TimeRange,
): { px: number; label: Exclude<Timescale, "Fit"> } {
  if (scale !== "Fit") return { px: FIXED[scale], label: scale };
  const days = Math.max(1, (range.end - range.start) / DAY_MS);
  const px = Math.max(0.03, (visibleWidth - tableW - 24) / days);
  const label = px < 0.4 ? "Year" : px < 1.1 ? "Quarter" : px < 4 ? "Month" : px < 14 ? "Week" : "Day";
  return { px, label };
}

export const xOf = (t: number, range: TimeRange, px: number) => ((t - range.start) / DAY_MS) * px;
export const chartWidthOf = (range: TimeRange, px: number) => Math.max(400, xOf(range.end, range, px));

/** The actual bar's span: from the actual start to the earlier of the progress point and the finish. */
export function actualSpan(a: ViewActivity, dataDate: string | null): { from: number; to: number } | null {
  const start = parseDate(a.actualStart)?.getTime();
  if (start === undefined) return null;
  const finish = parseDate(a.finish)?.getTime();
  let progress: number | undefined;
  if (a.status === "Completed") progress = finish;
  else if (a.status === "InProgress") progress = parseDate(dataDate)?.getTime();
  if (progress === undefined) return null;
  const to = finish !== undefined ? Math.min(progress, finish) : progress;
  return to > start ? { from: start, to } : null;
}

/** Every WBS that is not a project node, for "Collapse all". */
export const collapsibleIds = (wbs: readonly ViewWbs[]) => new Set(wbs.filter((w) => !w.isProjectNode).map((w) => w.id));

/** The scroll position that puts a row a third of the way down, or null when it is already well in view. */
export function scrollForRow(index: number, scrollTop: number, height: number): number | null {
  const top = index * ROW_HEIGHT;
  if (top >= scrollTop && top + ROW_HEIGHT <= scrollTop + height - 2 * ROW_HEIGHT) return null;
  return Math.max(0, top - height / 3);
}
