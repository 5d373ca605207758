// The turnaround simulator's logic: the settings and what they send, the checks before sending, the
// KPI cards, the finish curve, the shift table and the CSV.
import { formatAmount, formatDate, formatNumber, timeValue } from "../../components";
import type { ChartMarker, ChartSeries, CsvCell, Tone } from "../../components";
import { scopeProblem } from "../../shared/scenario/scenarioModel";
import type { ScenarioContext, Scope } from "../../engine/scenarioTypes";
import type { ShiftPattern, ShiftRow, TurnaroundConfigSent, TurnaroundReply, TurnaroundRisk } from "../../engine/turnaroundTypes";
export type { PhaseRow, ShiftPattern, ShiftRow, TurnaroundConfigSent, TurnaroundMilestone, TurnaroundReply, TurnaroundRisk } from "../../engine/turnaroundTypes";

export const SHIFT_PATTERNS: { value: ShiftPattern; label: string }[] = [
  { value: "keep", label: "Keep the schedule’s calendars" },
  { value: "24x7", label: "2 × 12 h shifts, 7 days (round the clock)" },
  { value: "20x7", label: "2 × 10 h shifts, 7 days" },
  { value: "12x7", label: "1 × 12 h day shift, 7 days" },
  { value: "10x6", label: "1 × 10 h shift, 6 days" },
];

export const ITERATION_CHOICES = [500, 1000, 2000, 5000];

/** What the page holds while it is open; number fields are the texts as typed. */
export interface TurnaroundSettings {
  windowStart: string;
  windowEnd: string;
  shift: ShiftPattern;
  scenarioId: number | null;
  productionLossPerHour: string;
  critical: { on: boolean; resourceId: number | null; limitPerDay: string };
  emergent: { on: boolean; scope: Scope; probabilityPct: string; minPct: string; mlPct: string; maxPct: string };
  uncertainty: { on: boolean; pct: [string, string, string] };
  iterations: number;
}

/** The first 16 characters of the data date (minute precision), empty without one. */
export function defaultWindowStart(ctx: ScenarioContext | null): string {
  return (ctx?.dataDate ?? "").slice(0, 16);
}

export function defaultSettings(ctx: ScenarioContext | null): TurnaroundSettings {
  return {
    windowStart: defaultWindowStart(ctx),
    windowEnd: "",
    shift: "24x7",
    scenarioId: null,
    productionLossPerHour: "",
    critical: { on: false, resourceId: null, limitPerDay: "" },
    emergent: { on: true, scope: { kind: "all" }, probabilityPct: "20", minPct: "10", mlPct: "30", maxPct: "80" },
    uncertainty: { on: true, pct: ["-10", "0", "20"] },
    iterations: 1000,
  };
}

/** A window text as a date-time: empty is null, minute precision gains ":00", anything else as it is. */
export function windowDateTime(text: string): string | null {
  if (text === "") return null;
  if (/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}$/.test(text)) return `${text}:00`;
  return text;
}

/** A typed number, or null when the text is empty or not a number. */
export function typedNumber(text: string): number | null {
  const t = text.trim();
  if (t === "") return null;
  const n = Number(t);
  return Number.isFinite(n) ? n : null;
}

export type ConfigOutcome = { config: TurnaroundConfigSent } | { problem: string };

/** The request's settings, or the first problem that stops it being sent. */
export function buildConfig(s: TurnaroundSettings): ConfigOutcome {
  if (s.emergent.on) {
    const problem = scopeProblem(s.emergent.scope);
    if (problem) return { problem: `Emergent work: ${problem}` };
  }
  const limit = typedNumber(s.critical.limitPerDay);
  if (s.critical.on && (s.critical.resourceId === null || limit === null || limit <= 0))
    return { problem: "Critical resource: choose a resource and a limit per day." };
  const sizes = [s.emergent.probabilityPct, s.emergent.minPct, s.emergent.mlPct, s.emergent.maxPct].map(typedNumber);
  if (s.emergent.on && sizes.some((n) => n === null))
    return { problem: "Emergent work: enter a number for the chance and for each size." };
  const spread = s.uncertainty.pct.map(typedNumber);
  if (s.uncertainty.on && spread.some((n) => n === null))
    return { problem: "Duration uncertainty: enter a number for min, ML and max." };
  const simulated = s.emergent.on || s.uncertainty.on;
  const [probabilityPct, minPct, mlPct, maxPct] = sizes as number[];
  return {
    config: {
      windowStart: windowDateTime(s.windowStart),
      windowEnd: windowDateTime(s.windowEnd),
      shift: s.shift,
      scenarioId: s.scenarioId,
      productionLossPerHour: typedNumber(s.productionLossPerHour) ?? 0,
      iterations: simulated ? s.iterations : 0,
      emergent: s.emergent.on ? { scope: s.emergent.scope, probabilityPct, minPct, mlPct, maxPct } : null,
      uncertainty: s.uncertainty.on ? (spread as [number, number, number]) : null,
      criticalResource: s.critical.on ? { resourceId: s.critical.resourceId as number, limitPerDay: limit as number } : null,
    },
  };
}

const present = (n: number | null | undefined): n is number => typeof n === "number" && Number.isFinite(n);

/** "{n} h" with no decimals, "—" when missing. */
export function hoursText(n: number | null | undefined): string {
  return present(n) ? `${formatAmount(n)} h` : "—";
}

export const dateTime = (text: string | null | undefined) => formatDate(text, true);

export interface KpiCard {
  label: string;
  value: string;
  sub: string;
  tone?: Tone;
}

const RISK_FAILED = "Risk simulation failed: ";

/** The warning of a requested simulation that failed, if there is one. */
export function riskFailure(reply: TurnaroundReply): string | null {
  return reply.risked ? null : (reply.warnings.find((w) => w.startsWith(RISK_FAILED)) ?? null);
}

function onTimeTone(pct: number | null | undefined): Tone | undefined {
  if (!present(pct)) return undefined;
  return pct < 50 ? "bad" : pct < 80 ? "warn" : "ok";
}

export function kpiCards(reply: TurnaroundReply): KpiCard[] {
  const risked = reply.risked;
  const over = reply.overrunHours;
  const overText = !present(over) ? "" : over > 0 ? ` · ${formatAmount(over)} h over` : ` · ${formatAmount(-over)} h spare`;
  const failure = riskFailure(reply);
  const hasLoss = present(reply.downtimeCost) && reply.downtimeCost !== 0;
  const expectedLoss = risked ? risked.expectedLoss : reply.overrunCost;
  return [
    {
      label: "Outage window",
      value: hoursText(reply.windowHours),
      sub: reply.windowEnd ? `${dateTime(reply.windowStart)} → ${dateTime(reply.windowEnd)}` : "set a breaker-out time",
    },
    { label: "Current schedule", value: hoursText(reply.currentHours), sub: `finish ${dateTime(reply.currentFinish)}` },
    {
      label: "Plan with this setup",
      value: hoursText(reply.planHours),
      sub: `${reply.shiftLabel}${overText}`,
      tone: present(over) ? (over > 0 ? "bad" : "ok") : undefined,
    },
    {
      label: "P80 with emergent work",
      value: hoursText(risked?.p80Hours),
      sub: risked
        ? `P50 ${hoursText(risked.p50Hours)}${present(risked.onTimePct) ? ` · ${formatNumber(risked.onTimePct, 0)}% on time` : ""}`
        : (failure ?? "risk not simulated"),
      tone: risked ? onTimeTone(risked.onTimePct) : failure ? "bad" : undefined,
    },
    {
      label: "Lost production",
      value: hasLoss ? formatAmount(reply.downtimeCost) : "—",
      sub: hasLoss ? `expected overrun loss ${formatAmount(expectedLoss)} · P80 ${formatAmount(risked?.p80Loss)}` : "enter a value per hour",
    },
  ];
}

/** "{n} iterations · {m} activities may find extra work", with the convergence warning. */
export function curveEyebrow(risked: TurnaroundRisk): string {
  const base = `${formatNumber(risked.iterations, 0)} iterations · ${formatNumber(risked.emergentActivities, 0)} activities may find extra work`;
  return risked.converged ? base : `${base} · not converged — run more iterations`;
}

/** The finish curve: each percentile's date-time against its percent. */
export function finishCurve(risked: TurnaroundRisk): ChartSeries {
  const n = risked.percentiles.length;
  const pts: [number, number][] = [];
  risked.percentiles.forEach((p, i) => {
    const x = timeValue(p);
    if (Number.isFinite(x)) pts.push([x, n > 1 ? (i * 100) / (n - 1) : 100]);
  });
  return { name: "Finish", color: "var(--accent)", pts };
}

export function curveMarkers(reply: TurnaroundReply): ChartMarker[] {
  const markers: ChartMarker[] = [];
  const end = timeValue(reply.windowEnd);
  if (Number.isFinite(end)) markers.push({ x: end, label: "Breaker-out", color: "var(--bad)" });
  const plan = timeValue(reply.planFinish);
  if (Number.isFinite(plan)) markers.push({ x: plan, label: "Plan", color: "var(--muted)" });
  return markers;
}

/** An x label of the curve: the instant's date and time, read back without any zone shift. */
export const curveXLabel = (ms: number) => (Number.isFinite(ms) ? formatDate(new Date(ms).toISOString(), true) : "—");
export const curveYLabel = (y: number) => `${y.toFixed(0)}%`;

export interface ShiftTableRow extends ShiftRow {
  hour: number;
  /** Working count against the largest of the table (at least 1), 0 to 1. */
  share: number;
}

export function shiftTable(shifts: ShiftRow[]): ShiftTableRow[] {
  const most = Math.max(1, ...shifts.map((s) => s.working));
  return shifts.map((s, i) => ({ ...s, hour: i * 12, share: s.working / most }));
}

// A shift's cell shows this many of the milestones finishing in it; the rest are counted ("12 more").
export const SHIFT_MILESTONES_SHOWN = 3;

/** What a shift's "Milestones" cell shows: the first few joined by ", " and how many more there are. */
export function shiftMilestones(milestones: string[], shown = SHIFT_MILESTONES_SHOWN): { text: string; more: number } {
  return { text: milestones.slice(0, shown).join(", "), more: Math.max(0, milestones.length - shown) };
}

export type TurnaroundTab = "shifts" | "phases" | "milestones" | "impact";

export function turnaroundTabs(reply: TurnaroundReply): { id: TurnaroundTab; label: string }[] {
  return [
    { id: "shifts", label: `Shift by shift (${reply.shifts.length})` },
    { id: "phases", label: `Areas / phases (${reply.phases.length})` },
    { id: "milestones", label: `Milestones (${reply.milestones.length})` },
    { id: "impact", label: "Schedule impact" },
  ];
}

export const scenarioName = (reply: TurnaroundReply) => `Turnaround · ${reply.shiftLabel}`;
export const scenarioDescription = (reply: TurnaroundReply) =>
  `Turnaround plan: ${reply.shiftLabel}${reply.levelling ? `; ${reply.levelling}` : ""}`;

export const csvFileName = (shortName: string | null | undefined) => `turnaround-${shortName ?? "project"}.csv`;

export function turnaroundCsvRows(reply: TurnaroundReply): CsvCell[][] {
  const rows: CsvCell[][] = [["Shift start", "Activities working", "Critical", "Finishing", "Milestones"]];
  for (const s of reply.shifts) rows.push([s.start, s.working, s.critical, s.finishing, s.milestones.join(" | ")]);
  rows.push([]);
  rows.push(["Phase (top WBS)", "Start", "Finish", "Hours", "Activities", "Critical"]);
  for (const p of reply.phases) rows.push([p.wbs, p.start, p.finish, p.hours, p.activities, p.critical]);
  return rows;
}
