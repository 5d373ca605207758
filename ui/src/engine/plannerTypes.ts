// The compression and recovery planners' replies, as the service sends them.
import type { Edit, ScenarioMilestone, ScenarioResult } from "./scenarioTypes";

export interface CompressionAction {
  kind: string;
  code: string;
  name: string;
  detail: string;
  cost: number;
  beforeDays?: number;
  afterDays?: number;
}

export interface CompressionStep {
  n: number;
  kind: string;
  detail: string;
  finish: string | null;
  gainDays: number;
  cost: number;
  cumulativeCost: number;
}

export interface CurvePoint {
  finish?: string | null;
  daysSaved: number;
  directCost: number;
  netCost: number;
  indirectSaving: number;
}

export interface CompressionReply {
  baseFinish: string | null;
  target: string | null;
  achievedFinish: string | null;
  met: boolean;
  daysSaved: number;
  directCost: number;
  netCost: number;
  indirectSaving: number;
  costData: boolean;
  stopReason: string;
  warnings: string[];
  evaluations: number;
  elapsedMs: number;
  edits: Edit[];
  result: ScenarioResult;
  actions: CompressionAction[];
  steps: CompressionStep[];
  curve: CurvePoint[];
}

export interface RecoveryStrategy {
  id: string;
  rank: number;
  name: string;
  description: string;
  finish: string | null;
  daysRecovered: number;
  met: boolean;
  cost: number;
  costKnown: boolean;
  withinBudget: boolean | null;
  changes: number;
  logicChanges: number;
  critical?: number;
  notes: string[];
  milestones: ScenarioMilestone[];
  edits: Edit[];
}

export interface RecoveryReply {
  baseFinish: string | null;
  p6Finish: string | null;
  engineMatchesP6: boolean;
  target: string;
  daysNeeded: number;
  elapsedMs: number;
  strategies: RecoveryStrategy[];
}
