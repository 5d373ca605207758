// The schedule health page's records and pure logic: thresholds and their defaults, the order of the
// categories, value and card texts, the drill-through rows and the CSV export.
import type { CsvCell } from "../../components/csv";
import { formatDate, formatNumber } from "../../components/format";
import type { CriticalPathTest, FlaggedActivity, HealthCheck, HealthReport, Thresholds } from "../../engine/healthTypes";
export type { CriticalPathTest, FlaggedActivity, HealthCheck, HealthReport, Thresholds } from "../../engine/healthTypes";

export type NumericThreshold = Exclude<keyof Thresholds, "resourcesScored">;

/** The editor's rows in order, with the DCMA defaults that "Reset to DCMA defaults" restores. */
export const THRESHOLD_ROWS: readonly { key: NumericThreshold; label: string; unit: string; value: number }[] = [
  { key: "logicPct", label: "Missing logic", unit: "% max", value: 5 },
  { key: "leadsMax", label: "Leads", unit: "count max", value: 0 },
  { key: "lagsPct", label: "Lags", unit: "% max", value: 5 },
  { key: "fsPct", label: "Finish-to-Start relationships", unit: "% min", value: 90 },
  { key: "longLagDays", label: "Long lag limit", unit: "days", value: 22 },
  { key: "hardConstraintsPct", label: "Hard constraints", unit: "% max", value: 5 },
  { key: "highFloatDays", label: "High float limit", unit: "days", value: 44 },
  { key: "highFloatPct", label: "High float activities", unit: "% max", value: 5 },
  { key: "highDurationDays", label: "High duration limit", unit: "days", value: 44 },
  { key: "highDurationPct", label: "High duration activities", unit: "% max", value: 5 },
  { key: "missedPct", label: "Missed activities", unit: "% max", value: 5 },
  { key: "cpliMin", label: "CPLI", unit: "min", value: 0.95 },
  { key: "beiMin", label: "BEI", unit: "min", value: 0.95 },
  { key: "criticalPathTestDelayDays", label: "Critical path test delay", unit: "days", value: 30 },
];

export function defaultThresholds(): Thresholds {
  const t = { resourcesScored: false } as Thresholds;
  for (const row of THRESHOLD_ROWS) t[row.key] = row.value;
  return t;
}

/** A typed entry taken as a number at once; an emptied field counts as 0. */
export function thresholdEntry(text: string): number {
  const n = Number(text);
  return text.trim() === "" || !Number.isFinite(n) ? 0 : n;
}

export const CATEGORY_ORDER = [
  "Logic",
  "Constraints & float",
  "Durations & dates",
  "Critical path",
  "Progress & performance",
  "Resources",
] as const;

/** The checks grouped by category in the fixed order; categories without checks are left out. */
export function checksByCategory(checks: readonly HealthCheck[]): { category: string; checks: HealthCheck[] }[] {
  const groups = CATEGORY_ORDER.map((category) => ({ category: category as string, checks: checks.filter((c) => c.category === category) }));
  return groups.filter((g) => g.checks.length > 0);
}

/** The check to select after a reply: the first that failed and flagged an activity. */
export function firstFailedCheck(report: HealthReport): string | null {
  return report.checks.find((c) => c.passed === false && c.activityIds.length > 0)?.id ?? null;
}

/** The value column of the checks table. */
export function checkValueText(c: Pick<HealthCheck, "value" | "unit">): string {
  if (c.value === null || c.value === undefined) return "—";
  if (c.unit === "ratio") return formatNumber(c.value, 2);
  if (c.unit === "days") return `${formatNumber(c.value, 1)}d`;
  if (c.unit.startsWith("%")) return `${formatNumber(c.value, 1)}%`;
  return formatNumber(c.value, 1);
}

export function resultText(passed: boolean | null): string {
  return passed === null || passed === undefined ? "n/a" : passed ? "Pass" : "Fail";
}

export type Tone = "ok" | "warn" | "bad" | undefined;

export function scoreTone(score: number | null): Tone {
  if (score === null || score === undefined) return undefined;
  return score >= 80 ? "ok" : score >= 60 ? "warn" : "bad";
}

/** "<passed> / <applicable>" over the checks that have a DCMA number and a result. */
export function dcmaCard(checks: readonly HealthCheck[]): string {
  const applicable = checks.filter((c) => c.dcma !== null && c.passed !== null);
  return `${applicable.filter((c) => c.passed === true).length} / ${applicable.length}`;
}

export function criticalPathTestCard(t: CriticalPathTest | null): { value: string; sub: string; tone: Tone } {
  const value = !t || t.passed === null ? "n/a" : t.passed ? "Pass" : "Fail";
  const sub =
    t && t.activityCode !== null
      ? `${t.activityCode} +${formatNumber(t.delayDays, 0)}d → finish +${formatNumber(t.slipDays, 1)}d`
      : "no incomplete longest-path activity";
  const tone: Tone = !t || t.passed === null ? undefined : t.passed ? "ok" : "bad";
  return { value, sub, tone };
}

/** The line of the critical path test under its drill-through. */
export function criticalPathTestLine(t: CriticalPathTest): string {
  return (
    `Delayed ${t.activityCode ?? "—"} by ${formatNumber(t.delayDays, 0)} days: project finish ` +
    `${formatDate(t.finishBefore, true)} → ${formatDate(t.finishAfter, true)} (${formatNumber(t.slipDays, 1)} days).`
  );
}

export const DRILL_LIMIT = 1500;

/** The check's flagged activities in order, kept when their code, name and WBS contain the filter. */
export function drillRows(report: HealthReport, check: HealthCheck, filter: string): FlaggedActivity[] {
  const needle = filter.trim().toLowerCase();
  const rows: FlaggedActivity[] = [];
  for (const id of check.activityIds) {
    const a = report.activities[String(id)];
    if (!a) continue;
    if (needle !== "" && !`${a.code} ${a.name} ${a.wbs}`.toLowerCase().includes(needle)) continue;
    rows.push(a);
  }
  return rows;
}

export function drillLimitLine(total: number): string {
  return `Showing ${formatNumber(DRILL_LIMIT, 0)} of ${formatNumber(total, 0)} — use the filter, Schedule Explorer or Export CSV for the full list.`;
}

/** The rows of the CSV export, every flagged activity of every check included. */
export function healthCsvRows(report: HealthReport, project: { shortName: string; name: string }): CsvCell[][] {
  const rows: CsvCell[][] = [
    ["Norvo Schedule Health Analyzer"],
    ["Project", project.shortName, project.name],
    ["Data date", report.dataDate ?? ""],
    ["Score", report.score === null ? "" : report.score.toFixed(0), `${report.checksPassed}/${report.checksApplicable} checks passed`],
    [],
    ["DCMA #", "Category", "Check", "Value", "Unit", "Threshold", "Result", "Flagged", "Population", "Note"],
  ];
  for (const c of report.checks)
    rows.push([c.dcma ?? "", c.category, c.name, c.value ?? "", c.unit, c.threshold, resultText(c.passed), c.flagged, c.population, c.note ?? ""]);
  rows.push([]);
  rows.push(["Check", "Activity ID", "Activity name", "WBS", "Status", "Start", "Finish", "Original duration (d)", "Total float (d)", "Reason"]);
  for (const c of report.checks) {
    for (const id of c.activityIds) {
      const a = report.activities[String(id)];
      rows.push([
        c.name,
        a?.code ?? "",
        a?.name ?? "",
        a?.wbs ?? "",
        a?.status ?? "",
        (a?.start ?? "").slice(0, 16),
        (a?.finish ?? "").slice(0, 16),
        a ? { csvNumber: a.originalDurationDays.toFixed(1) } : "",
        a && a.totalFloatDays !== null ? { csvNumber: a.totalFloatDays.toFixed(1) } : "",
        c.details[String(id)] ?? "",
      ]);
    }
  }
  return rows;
}
