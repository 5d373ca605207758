// The simulation history page's logic: agreement shares of a validation and the run log's rows.
import type { DatasetRecord } from "../../state/types";
import { formatAmount } from "../../components/amounts";
import { formatDate, formatNumber, formatPct, formatSigned } from "../../components/format";
import { counted } from "../../components/words";

export interface RunRecord {
  id: number;
  runType: string;
  createdAt: string;
  user: string | null;
  datasetId: number;
  projectId: number;
  engineVersion: string;
  elapsedMs: number | null;
  summary: Record<string, unknown> | null;
}

export interface MatchCounts {
  compared: number;
  exact: number;
  within1h: number;
  within1d: number;
}

export interface Reconciliation {
  verdict: string;
  activitiesCompared: number;
  norvoProjectFinish: string | null;
  p6ProjectFinish: string | null;
  earlyStart: MatchCounts;
  earlyFinish: MatchCounts;
  totalFloat: MatchCounts;
  criticalAgreement: MatchCounts;
  staleP6Activities: number;
  criteria: [string, boolean][];
  worst: { code: string; name: string; field: string; p6: string | null; norvo: string | null; p6Value: number | null; norvoValue: number | null; diffHrs: number }[];
}

export interface ReconcileReply {
  runId: number;
  elapsedMs: number;
  diagnostics: { severity: string; message: string; count: number; code: string }[];
  reconciliation: Reconciliation;
}

/** 100 × count / compared; 100 when nothing was compared. */
export function agreementShare(c: MatchCounts, key: keyof Omit<MatchCounts, "compared"> = "exact"): number {
  return c.compared === 0 ? 100 : (100 * c[key]) / c.compared;
}

export function verdictTone(verdict: string): "ok" | "warn" | "bad" {
  if (verdict === "pass") return "ok";
  if (verdict === "inconclusive") return "warn";
  return "bad";
}

/** "{project short name} ({dataset name})" when both are loaded, else "{datasetId}/{projectId}". */
export function runProjectText(run: RunRecord, datasets: DatasetRecord[]): string {
  const d = datasets.find((x) => x.id === run.datasetId);
  const p = d?.projects.find((x) => x.projectId === run.projectId);
  if (d && p) return `${p.shortName ?? p.projectId} (${d.name ?? d.fileName ?? d.id})`;
  return `${run.datasetId}/${run.projectId}`;
}

const num = (v: unknown): number | null => (typeof v === "number" && Number.isFinite(v) ? v : null);
const text = (v: unknown): string | null => (typeof v === "string" && v !== "" ? v : null);
const finishPart = (s: Record<string, unknown>, key = "finish") => (text(s[key]) ? `finish ${formatDate(text(s[key]))}` : null);
const deltaPart = (s: Record<string, unknown>) => (num(s.deltaDays) !== null ? `${formatSigned(num(s.deltaDays), 1)} d` : null);
const joined = (parts: (string | null | false)[]) => parts.filter((p): p is string => typeof p === "string" && p !== "").join(" · ");

/** The summary a planner or turnaround run records, in words; empty when it recorded none. */
function plannerResultText(runType: string, s: Record<string, unknown>): string {
  switch (runType) {
    case "compression":
      return joined([
        typeof s.met === "boolean" && (s.met ? "target met" : "target not met"),
        num(s.daysSaved) !== null && `${formatNumber(num(s.daysSaved), 1)} d saved`,
        finishPart(s),
        num(s.directCost) !== null && `direct cost ${formatAmount(num(s.directCost))}`,
        num(s.steps) !== null && counted(num(s.steps), "step", "steps", formatNumber(num(s.steps))),
      ]);
    case "levelling":
      return joined([
        finishPart(s),
        deltaPart(s),
        num(s.delayed) !== null && `${formatNumber(num(s.delayed))} delayed`,
        (num(s.unresolved) ?? 0) > 0 && `${formatNumber(num(s.unresolved))} unresolved`,
      ]);
    case "recovery":
      return joined([
        num(s.strategies) !== null && `${formatNumber(num(s.met) ?? 0)} of ${formatNumber(num(s.strategies))} plans meet ${formatDate(text(s.target))}`,
        text(s.best) && `best: ${text(s.best)}`,
        finishPart(s, "bestFinish"),
        num(s.bestCost) !== null && `cost ${formatAmount(num(s.bestCost))}`,
      ]);
    case "turnaround":
      return joined([
        text(s.planFinish) && `plan finish ${formatDate(text(s.planFinish), true)}`,
        num(s.planHours) !== null && `${formatNumber(num(s.planHours), 1)} h`,
        text(s.p80) && `P80 ${formatDate(text(s.p80), true)}`,
        num(s.onTimePct) !== null && `on time ${formatPct(num(s.onTimePct))}`,
        text(s.shift),
      ]);
    case "productivity":
      return joined([
        finishPart(s),
        deltaPart(s),
        num(s.labourCostBefore) !== null && num(s.labourCostAfter) !== null &&
          `labour ${formatAmount(num(s.labourCostBefore))} → ${formatAmount(num(s.labourCostAfter))}`,
      ]);
    default:
      return "";
  }
}

/** The result column: a validation's verdict and early-finish share, a simulation's P80, a planner's summary, else empty. */
export function runResultText(run: RunRecord): string {
  const s = run.summary ?? {};
  if (run.runType === "cpm-reconciliation" && typeof s.verdict === "string")
    return `${s.verdict} · EF exact ${formatPct(typeof s.earlyFinishExactPct === "number" ? s.earlyFinishExactPct : null)}`;
  if (run.runType === "monte-carlo" && typeof s.p80 === "string") {
    const label = typeof s.label === "string" ? `${s.label} · ` : "";
    const iterations = typeof s.iterations === "number" ? ` · ${counted(s.iterations, "iteration")}` : "";
    return `${label}P80 ${formatDate(s.p80)}${iterations}`;
  }
  return plannerResultText(run.runType, s);
}
