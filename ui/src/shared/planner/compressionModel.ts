// The schedule compression and recovery plan pages' logic: the shared settings, what each page sends,
// the texts of their results, the time–cost curve's geometry and the CSV exports.
import { counted, daysBetween, formatMoney, formatNumber } from "../../components";
import type { CsvCell } from "../../components";
import { niceTicks, stepDecimals } from "../../components/valueChart";
import { scopeProblem } from "../scenario/scenarioModel";
import type { Scope } from "../../engine/scenarioTypes";
import type { CompressionReply, CurvePoint, RecoveryReply, RecoveryStrategy } from "../../engine/plannerTypes";
export type { CompressionAction, CompressionReply, CompressionStep, CurvePoint, RecoveryReply, RecoveryStrategy } from "../../engine/plannerTypes";

export interface CompressionSettings {
  crash: boolean;
  crashScope: Scope;
  maxCrashPct: number;
  crashPremiumPct: number;
  crashCostPerDay: number;
  fastTrack: boolean;
  maxOverlapPct: number;
  fastTrackCostPerDay: number;
  protected: string[];
  protectedScope: Scope | null;
  indirectCostPerDay: number;
  scenarioId: number | null;
}

export function defaultCompressionSettings(): CompressionSettings {
  return {
    crash: true,
    crashScope: { kind: "all" },
    maxCrashPct: 25,
    crashPremiumPct: 50,
    crashCostPerDay: 0,
    fastTrack: true,
    maxOverlapPct: 30,
    fastTrackCostPerDay: 0,
    protected: [],
    protectedScope: null,
    indirectCostPerDay: 0,
    scenarioId: null,
  };
}

/** A number input's value: an empty or unreadable text is 0. */
export function numberOrZero(text: string): number {
  const n = Number(text.trim());
  return text.trim() === "" || !Number.isFinite(n) ? 0 : n;
}

/** A percent input kept within 0 to 90. */
export function clampPct(text: string): number {
  return Math.min(90, Math.max(0, numberOrZero(text)));
}

/** Appends a protected Activity ID: trimmed, not empty and not listed yet. */
export function addProtected(list: string[], text: string): string[] {
  const code = text.trim();
  return code === "" || list.includes(code) ? list : [...list, code];
}

/** The settings as sent: a protected group whose scope is incomplete goes as null. */
function settingsSent(s: CompressionSettings): Record<string, unknown> {
  return { ...s, protectedScope: s.protectedScope && !scopeProblem(s.protectedScope) ? s.protectedScope : null };
}

export type Goal = { kind: "days"; days: string } | { kind: "date"; date: string };

export function compressionConfig(s: CompressionSettings, goal: Goal): { config: Record<string, unknown> } | { problem: string } {
  if (!s.crash && !s.fastTrack) return { problem: "Allow crashing, fast-tracking or both." };
  const crashScope = s.crash ? scopeProblem(s.crashScope) : null;
  if (crashScope) return { problem: `Crashing: ${crashScope}` };
  if (goal.kind === "date" && !goal.date) return { problem: "Pick a target date." };
  return {
    config: {
      ...settingsSent(s),
      target: goal.kind === "date" ? `${goal.date}T17:00:00` : null,
      daysToSave: goal.kind === "days" ? numberOrZero(goal.days) : null,
    },
  };
}

export interface RecoveryOptions {
  target: string;
  budget: string;
  overtimePremiumPct: number;
  sixDay: boolean;
  tenHour: boolean;
  productivityGain: string;
}

export function defaultRecoveryOptions(): RecoveryOptions {
  return { target: "", budget: "", overtimePremiumPct: 50, sixDay: true, tenHour: true, productivityGain: "0" };
}

/** The context's engine finish less 14 days, as a plain date; empty without a finish. */
export function defaultRecoveryTarget(baseFinish: string | null | undefined): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(baseFinish ?? "");
  if (!m) return "";
  const d = new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]) - 14));
  return d.toISOString().slice(0, 10);
}

export function recoveryConfig(s: CompressionSettings, o: RecoveryOptions): { config: Record<string, unknown> } | { problem: string } {
  if (!o.target) return { problem: "Set the recovery target date." };
  const budget = o.budget.trim() === "" ? null : Number(o.budget.trim());
  return {
    config: {
      ...settingsSent(s),
      target: `${o.target}T17:00:00`,
      budget: budget !== null && Number.isFinite(budget) ? budget : null,
      overtimePremiumPct: o.overtimePremiumPct,
      sixDay: o.sixDay,
      tenHour: o.tenHour,
      productivityGainPct: numberOrZero(o.productivityGain),
    },
  };
}

// --- Texts -------------------------------------------------------------------------------------------

export function compressionSaveName(reply: CompressionReply): string {
  return `Compressed ${formatNumber(reply.daysSaved, 0)} d`;
}

export function compressionSaveDescription(reply: CompressionReply): string {
  return `Schedule Compression: ${counted(reply.actions.length, "change")}, direct cost ${formatNumber(reply.directCost, 0)}`;
}

export function labourCostText(labourRemaining: number | null | undefined, currency: string | null | undefined): string {
  return labourRemaining ? formatMoney(labourRemaining, currency) : "none (crash cost uses the per-day value)";
}

/** "{crashed} crashed · {overlapped} overlapped". */
export function actionCounts(reply: CompressionReply): string {
  const crashed = reply.actions.filter((a) => a.kind === "crash").length;
  const overlapped = reply.actions.filter((a) => a.kind === "fast-track").length;
  return `${crashed} crashed · ${overlapped} overlapped`;
}

/** The "Net of indirect savings" card: its value, sub-line and whether it is good news. */
export function netCostCard(
  reply: CompressionReply,
  indirectCostPerDay: number,
  currency: string | null | undefined,
): { value: string; sub: string; good: boolean } {
  const set = indirectCostPerDay !== 0;
  return {
    value: set ? formatMoney(reply.netCost, currency) : "—",
    sub: set ? `indirect saved ${formatMoney(reply.indirectSaving, currency)}` : "set an indirect cost per day",
    good: set && reply.netCost < 0,
  };
}

export function stopWarning(reply: CompressionReply): string | null {
  return reply.met
    ? null
    : `Stopped: ${reply.stopReason}. Raise the limits, unprotect work, or try the Recovery Plan Generator (calendar strategies).`;
}

export function curveEyebrow(reply: CompressionReply): string {
  return `${counted(reply.steps.length, "step")} · ${counted(reply.evaluations, "network recalculation")} · ${formatNumber(reply.elapsedMs, 0)} ms`;
}

/** The "Target" cell of a plan: met, or short by the days from the target to its finish. */
export function targetCell(plan: RecoveryStrategy, target: string): { text: string; good: boolean } {
  if (plan.met) return { text: "✓ met", good: true };
  return { text: `short ${formatNumber(daysBetween(target, plan.finish), 1)} d`, good: false };
}

export function budgetCell(withinBudget: boolean | null): string {
  return withinBudget === null ? "—" : withinBudget ? "✓" : "over";
}

export function recoveredTone(days: number): "good" | "bad" | undefined {
  return days > 0.01 ? "good" : days < -0.01 ? "bad" : undefined;
}

export function plansMet(reply: RecoveryReply): string {
  return `${reply.strategies.filter((s) => s.met).length} / ${reply.strategies.length}`;
}

export function recommendedSub(reply: RecoveryReply, currency: string | null | undefined): string {
  const first = reply.strategies[0];
  if (!first) return "";
  return `${formatMoney(first.cost, currency)}${first.costKnown ? "" : " (cost not estimated)"}`;
}

export function planSaveName(plan: RecoveryStrategy): string {
  return `Recovery: ${plan.name}`;
}

export function planSaveDescription(plan: RecoveryStrategy): string {
  return `${plan.description}. Recovers ${formatNumber(plan.daysRecovered, 1)} d; cost ${formatNumber(plan.cost, 0)}.`;
}

// --- CSV -----------------------------------------------------------------------------------------------

export function compressionCsv(reply: CompressionReply): CsvCell[][] {
  const rows: CsvCell[][] = [["Type", "Activity / link", "Description", "Change", "Cost"]];
  for (const a of reply.actions) rows.push([a.kind, a.code, a.name, a.detail, a.cost]);
  rows.push([]);
  rows.push(["Step", "Kind", "Detail", "Finish", "Gain days", "Cost", "Cumulative cost"]);
  for (const s of reply.steps) rows.push([s.n, s.kind, s.detail, s.finish, s.gainDays, s.cost, s.cumulativeCost]);
  return rows;
}

const yesNo = (b: boolean) => (b ? "yes" : "no");

export function recoveryCsv(reply: RecoveryReply): CsvCell[][] {
  const rows: CsvCell[][] = [
    ["Rank", "Strategy", "Finish", "Days recovered", "Meets target", "Cost", "Cost estimated", "Within budget", "Changes", "Logic changes", "Notes"],
  ];
  for (const p of reply.strategies)
    rows.push([
      p.rank,
      p.name,
      p.finish,
      p.daysRecovered,
      yesNo(p.met),
      p.cost,
      yesNo(p.costKnown),
      p.withinBudget === null ? "" : yesNo(p.withinBudget),
      p.changes,
      p.logicChanges,
      p.notes.join(" | "),
    ]);
  return rows;
}

// --- The time–cost curve ------------------------------------------------------------------------------

export const CURVE_WIDTH = 760;
export const CURVE_HEIGHT = 230;
export const CURVE_MARGIN = { left: 64, right: 16, top: 14, bottom: 30 };

export interface CurveGeometry {
  x: (days: number) => number;
  y: (amount: number) => number;
  xMax: number;
  yMin: number;
  yMax: number;
  grid: number[];
  /** The decimals of the y labels, enough to tell the grid values apart. */
  decimals: number;
  zeroLine: boolean;
  netLine: boolean;
  lowest: { point: CurvePoint; label: string; labelLeft: boolean } | null;
}

/** The curve's scales and marks; null with fewer than two points ("No compression steps were taken."). */
export function curveGeometry(curve: CurvePoint[]): CurveGeometry | null {
  if (curve.length < 2) return null;
  const xMax = Math.max(1, ...curve.map((p) => p.daysSaved));
  const values = curve.flatMap((p) => [p.directCost, p.netCost]);
  const grid = niceTicks(Math.min(0, ...values), Math.max(1, ...values));
  const yMin = grid[0];
  const yMax = grid[grid.length - 1];
  const decimals = stepDecimals(grid[1] - grid[0]);
  const plotW = CURVE_WIDTH - CURVE_MARGIN.left - CURVE_MARGIN.right;
  const plotH = CURVE_HEIGHT - CURVE_MARGIN.top - CURVE_MARGIN.bottom;
  const x = (d: number) => CURVE_MARGIN.left + (d / xMax) * plotW;
  const y = (v: number) => CURVE_MARGIN.top + (1 - (v - yMin) / (yMax - yMin)) * plotH;
  const netLine = curve.some((p) => p.indirectSaving > 0);
  let lowest: CurveGeometry["lowest"] = null;
  if (netLine) {
    let best = curve[0];
    for (const p of curve) if (p.netCost < best.netCost) best = p;
    if (best.daysSaved > 0)
      lowest = {
        point: best,
        label: `lowest total cost: ${formatNumber(best.daysSaved, 1)} d`,
        labelLeft: x(best.daysSaved) - CURVE_MARGIN.left > 0.7 * plotW,
      };
  }
  return { x, y, xMax, yMin, yMax, grid, decimals, zeroLine: yMin < 0, netLine, lowest };
}

export function curveCaption(netLine: boolean): string {
  return `days saved → (red = direct compression cost${netLine ? ", blue = direct cost minus indirect savings" : ""})`;
}
