// A simulation job as the service reports it: its state and progress while it runs, and its result.

export interface FinishBin {
  from: string;
  to: string;
  count: number;
  cumulativePct: number;
}

export interface McActivity {
  code: string;
  name: string;
  criticalityPct: number;
  correlation: number | null;
  cruciality: number | null;
  baseDays: number;
  meanDays: number;
  uncertain: boolean;
}

export interface McRisk {
  id: string;
  code: string;
  title: string;
  probabilityPct: number;
  occurredPct: number;
  meanFinishWith: string | null;
  meanFinishWithout: string | null;
  meanImpactDays: number | null;
  expectedDays: number | null;
}

export interface McMilestone {
  code: string;
  name: string;
  deterministic: string | null;
  confidencePct: number | null;
  p10: string;
  p50: string;
  p80: string;
  p90: string;
  mean: string;
}

export interface McResult {
  iterations: number;
  seed: number;
  threads: number;
  elapsedMs: number;
  cancelled: boolean;
  dataDate: string;
  deterministicFinish: string | null;
  deterministicConfidencePct: number;
  p6Finish: string | null;
  target: string | null;
  targetConfidencePct: number | null;
  finish: { meanDays: number; stdevDays: number; percentiles: string[]; mean: string; min: string; max: string };
  histogram: FinishBin[];
  milestones: McMilestone[];
  activities: McActivity[];
  risks: McRisk[];
  convergence: { iteration: number; meanDays: number; p80Days: number }[];
  converged: boolean;
  uncertainActivities: number;
  networkActivities: number;
  warnings: string[];
  cost: unknown;
}

export interface JobProgressInfo {
  jobId?: number;
  done: number;
  total: number;
  elapsedMs: number;
  label: string;
}

export interface JobStatus {
  state: "running" | "done" | "failed";
  progress: JobProgressInfo;
  result?: McResult;
  runId?: number;
  error?: string;
  label?: string;
}
