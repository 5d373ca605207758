// The productivity command's factors and replies, as the page sends and the service sends them.
import type { Edit, ScenarioResult, Scope } from "./scenarioTypes";

export interface ProductivityFactor {
  id: string;
  label: string;
  enabled: boolean;
  scope: Scope;
  factorPct: number;
}

export interface Observed {
  completed: number;
  factorPct: number;
}

export interface ProductivityGroup {
  id: string;
  label: string;
  factorPct: number;
  activities: number;
  remainingDaysBefore: number;
  remainingDaysAfter: number;
  labourCostBefore: number;
  labourCostAfter: number;
  observed: Observed | null;
}

export interface ProductivityReply {
  groups: ProductivityGroup[];
  labourCostBefore: number;
  labourCostAfter: number;
  costData: boolean;
  edits: Edit[];
  result: ScenarioResult;
  runId?: number;
}

export interface InsightRow {
  group: string;
  label: string;
  scope: Scope;
  observed: Observed;
}
