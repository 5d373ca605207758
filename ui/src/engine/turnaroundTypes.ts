// The turnaround command's settings and reply.
import type { Edit, ScenarioResult, Scope } from "./scenarioTypes";

export type ShiftPattern = "keep" | "24x7" | "20x7" | "12x7" | "10x6";

export interface TurnaroundConfigSent {
  windowStart: string | null;
  windowEnd: string | null;
  shift: ShiftPattern;
  scenarioId: number | null;
  productionLossPerHour: number;
  iterations: number;
  emergent: { scope: Scope; probabilityPct: number; minPct: number; mlPct: number; maxPct: number } | null;
  uncertainty: [number, number, number] | null;
  criticalResource: { resourceId: number; limitPerDay: number } | null;
}

export interface TurnaroundRisk {
  iterations: number;
  p10: string;
  p50: string;
  p80: string;
  p90: string;
  p50Hours: number;
  p80Hours: number;
  onTimePct: number | null;
  expectedOverrunHours: number;
  expectedLoss: number;
  p80Loss: number;
  percentiles: string[];
  emergentActivities: number;
  converged: boolean;
}

export interface ShiftRow {
  start: string;
  working: number;
  critical: number;
  finishing: number;
  milestones: string[];
}

export interface PhaseRow {
  wbs: string;
  start: string | null;
  finish: string | null;
  hours: number;
  activities: number;
  critical: number;
}

export interface TurnaroundMilestone {
  code: string;
  name: string;
  date: string | null;
  hoursFromStart: number | null;
  p80: string | null;
}

export interface TurnaroundReply {
  windowStart: string;
  windowEnd: string | null;
  windowHours: number | null;
  currentFinish: string | null;
  currentHours: number;
  planFinish: string | null;
  planHours: number;
  overrunHours: number | null;
  downtimeCost: number;
  overrunCost: number;
  shiftLabel: string;
  levelling: string | null;
  risked: TurnaroundRisk | null;
  shifts: ShiftRow[];
  phases: PhaseRow[];
  milestones: TurnaroundMilestone[];
  edits: Edit[];
  result: ScenarioResult;
  warnings: string[];
  elapsedMs: number;
  runId: number;
}
