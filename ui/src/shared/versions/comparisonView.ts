// What the schedule comparison and change detective pages show of a comparison: the cards, the rows of
// each tab, the change log's filters, and the two CSV exports.
import { formatDate, formatNumber, formatSigned } from "../../components/format";
import { csvNumber } from "../../components/csv";
import type { CsvCell } from "../../components/csv";
import type { Tone } from "../../components/StatCard";
import type { CompareChange, CompareReply, CompareRow } from "../../engine/versionTypes";

export interface Card {
  label: string;
  value: string;
  sub?: string;
  /** the project or activity IDs the sub line holds, each drawn on one line */
  subIds?: readonly string[];
  tone?: Tone;
}

/** "+3 d", "−2 d" style value of the project finish card. */
export function finishValue(days: number | null): string {
  return `${formatSigned(days, 0)} d`;
}

const finishSub = (r: CompareReply) => `${formatDate(r.a.finish)} → ${formatDate(r.b.finish)}`;

export function comparisonCards(r: CompareReply): Card[] {
  const s = r.summary;
  const v = s.projectFinishVarDays;
  const logic = s.relationshipsAdded + s.relationshipsDeleted + s.relationshipsModified;
  return [
    {
      label: "Project finish",
      value: finishValue(v),
      sub: finishSub(r),
      tone: v !== null && v > 0.5 ? "bad" : v !== null && v < -0.5 ? "ok" : undefined,
    },
    {
      label: "Activities",
      value: formatNumber(s.matched),
      sub: `matched (${formatNumber(s.matchedByGuid)} by GUID) · +${formatNumber(s.added)} added · −${formatNumber(s.deleted)} deleted`,
    },
    {
      label: "Finish later",
      value: formatNumber(s.finishLater),
      sub: `${formatNumber(s.finishEarlier)} earlier · ${formatNumber(s.durationChanged)} duration changes`,
      tone: s.finishLater > 0 ? "bad" : undefined,
    },
    { label: "Milestones slipped", value: formatNumber(s.milestonesSlipped), tone: s.milestonesSlipped > 0 ? "bad" : "ok" },
    {
      label: "Critical path",
      value: `+${s.enteredCritical} / −${s.leftCritical}`,
      sub: "entered / left critical",
      tone: s.enteredCritical > 0 ? "warn" : undefined,
    },
    {
      label: "Logic",
      value: formatNumber(logic),
      sub: `relationship changes (+${s.relationshipsAdded} −${s.relationshipsDeleted} ~${s.relationshipsModified})`,
    },
  ];
}

export type CompareTab = "activities" | "milestones" | "critical" | "resources" | "gantt";

export const COMPARE_TABS: { key: CompareTab; label: string }[] = [
  { key: "activities", label: "Activities" },
  { key: "milestones", label: "Milestones" },
  { key: "critical", label: "Critical path changes" },
  { key: "resources", label: "Resources & cost" },
  { key: "gantt", label: "Gantt comparison" },
];

export type RowOrder = "variance" | "date";

export interface RowFilter {
  tab: CompareTab;
  text: string;
  changedOnly: boolean;
  order: RowOrder;
}

const size = (n: number | null) => Math.abs(n ?? 0);

function changed(r: CompareRow): boolean {
  return (
    r.state !== "matched" || size(r.startVarDays) > 0.001 || size(r.finishVarDays) > 0.001 || size(r.durationVarDays) > 0.001 || r.changes > 0
  );
}

/** The rows a tab shows, filtered and ordered. */
export function comparisonRows(rows: CompareRow[], f: RowFilter): CompareRow[] {
  const text = f.text.trim().toLowerCase();
  let out = rows.filter((r) => text === "" || `${r.code} ${r.name} ${r.wbs}`.toLowerCase().includes(text));
  if (f.tab === "milestones") out = out.filter((r) => r.milestone);
  if (f.tab === "critical")
    out = out.filter((r) => (r.state === "matched" ? r.aCritical !== r.bCritical : r.aCritical || r.bCritical));
  if (f.tab === "resources")
    out = out.filter((r) => Math.abs(r.bUnits - r.aUnits) > 0.005 || Math.abs(r.bCost - r.aCost) > 0.005);
  if (f.changedOnly && (f.tab === "activities" || f.tab === "milestones" || f.tab === "gantt")) out = out.filter(changed);
  if (f.order === "variance") {
    const weight = (r: CompareRow) => (r.finishVarDays === null ? (r.state === "matched" ? 0 : 1_000_000) : Math.abs(r.finishVarDays));
    out = out.map((r, i) => ({ r, i, w: weight(r) })).sort((x, y) => y.w - x.w || x.i - y.i).map((x) => x.r);
  }
  return out;
}

/** The explorer filter of the shown rows that exist in B; null when none does. */
export function explorerSelection(rows: CompareRow[]): { label: string; ids: number[] } | null {
  const ids = rows.map((r) => r.bId).filter((id): id is number => typeof id === "number");
  return ids.length > 0 ? { label: "Comparison selection", ids } : null;
}

const fixed = (n: number | null, decimals: number): CsvCell =>
  n === null || n === undefined ? null : csvNumber(n.toFixed(decimals));
const cut = (text: string | null) => (text ? text.slice(0, 16) : null);
const yn = (b: boolean) => (b ? "Y" : "N");

/** The comparison CSV: every activity of the comparison, not only the shown rows. */
export function comparisonCsv(r: CompareReply): CsvCell[][] {
  const rows: CsvCell[][] = [
    ["Norvo Schedule Comparison"],
    [`A: ${r.a.label}`],
    [`B: ${r.b.label}`],
    [],
    ["Activity ID", "Name", "WBS", "State", "A start", "B start", "Start var (d)", "A finish", "B finish", "Finish var (d)",
      "A dur (d)", "B dur (d)", "Dur var (d)", "A TF (d)", "B TF (d)", "A critical", "B critical", "A cost", "B cost"],
  ];
  for (const a of r.activities) {
    rows.push([
      a.code, a.name, a.wbs, a.state, cut(a.aStart), cut(a.bStart), fixed(a.startVarDays, 2), cut(a.aFinish), cut(a.bFinish),
      fixed(a.finishVarDays, 2), fixed(a.aDurationDays, 1), fixed(a.bDurationDays, 1), fixed(a.durationVarDays, 1),
      fixed(a.aFloatDays, 1), fixed(a.bFloatDays, 1), yn(a.aCritical), yn(a.bCritical), fixed(a.aCost, 2), fixed(a.bCost, 2),
    ]);
  }
  return rows;
}

// Change detective.

export type ImpactFilter = "all" | "medium" | "high";

export interface ChangeFilter {
  category: string | null;
  impact: ImpactFilter;
  text: string;
}

export function changeCards(r: CompareReply): Card[] {
  const by = r.summary.changesByCategory;
  const high = r.changes.filter((c) => c.impact === "high").length;
  const v = r.summary.projectFinishVarDays;
  return [
    { label: "Changes", value: formatNumber(r.changes.length), sub: `${r.a.shortName} → ${r.b.shortName}`, subIds: [r.a.shortName, r.b.shortName] },
    { label: "High impact", value: formatNumber(high), sub: "critical now and finishing later", tone: high > 0 ? "bad" : "ok" },
    { label: "Added / deleted", value: `+${r.summary.added} / −${r.summary.deleted}`, sub: "activities" },
    { label: "Logic changes", value: formatNumber(by["Relationship"] ?? 0), sub: "added, deleted or modified relationships" },
    {
      label: "Duration changes",
      value: formatNumber((by["Duration"] ?? 0) + (by["Remaining duration"] ?? 0)),
      sub: "original + remaining",
    },
    { label: "Project finish", value: finishValue(v), sub: finishSub(r), tone: v !== null && v > 0.5 ? "bad" : undefined },
  ];
}

/** "All (n)" and each category by count, largest first. */
export function categoryChips(r: CompareReply): { category: string | null; label: string }[] {
  const entries = Object.entries(r.summary.changesByCategory).sort((x, y) => y[1] - x[1]);
  return [
    { category: null, label: `All (${formatNumber(r.changes.length)})` },
    ...entries.map(([category, n]) => ({ category, label: `${category} (${formatNumber(n)})` })),
  ];
}

export function filterChanges(changes: CompareChange[], f: ChangeFilter): CompareChange[] {
  const text = f.text.trim().toLowerCase();
  return changes.filter(
    (c) =>
      (f.category === null || c.category === f.category) &&
      (f.impact === "all" || (f.impact === "high" ? c.impact === "high" : c.impact !== "low")) &&
      (text === "" || `${c.activityCode} ${c.activityName} ${c.field} ${c.before} ${c.after}`.toLowerCase().includes(text)),
  );
}

export function changeLogCsv(r: CompareReply): CsvCell[][] {
  const rows: CsvCell[][] = [
    ["Norvo Schedule Change Detective"],
    [`Previous: ${r.a.label}`],
    [`Current: ${r.b.label}`],
    [],
    ["Category", "Activity ID", "Activity name", "Field", "Previous value", "Current value", "Finish movement (d)",
      "Critical in current", "Impact"],
  ];
  for (const c of r.changes)
    rows.push([c.category, c.activityCode, c.activityName, c.field, c.before, c.after, fixed(c.finishImpactDays, 2), yn(c.criticalInB), c.impact]);
  return rows;
}
