// The simulation history page's logic: agreement shares of a validation and the run log's rows.
import type { DatasetRecord } from "../../app/types";
import { formatPct } from "../../components/format";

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

/** The result column: a validation's verdict and early-finish share, a simulation's P80, else empty. */
export function runResultText(run: RunRecord): string {
  const s = run.summary ?? {};
  if (run.runType === "cpm-reconciliation" && typeof s.verdict === "string")
    return `${s.verdict} · EF exact ${formatPct(typeof s.earlyFinishExactPct === "number" ? s.earlyFinishExactPct : null)}`;
  if (run.runType === "monte-carlo" && typeof s.p80 === "string") {
    const label = typeof s.label === "string" ? `${s.label} · ` : "";
    return `${label}P80 ${s.p80.slice(0, 10)} · ${String(s.iterations ?? "")} iterations`;
  }
  return "";
}
