// The levelling command's settings and reply, and the resource loading reply.
import type { Edit, ScenarioResult } from "./scenarioTypes";

export interface ResourceProfile {
  id: number;
  code: string;
  name: string;
  kind: string;
  activities: number;
  remainingUnits: number;
  p6LimitPerDay: number | null;
  limitPerDay: number | null;
  peakPerDay: number;
  peakDate: string | null;
  overloadedDays: number;
  excessUnits: number;
  demand: (number | null)[];
  capacity: (number | null)[];
}

export interface ResourceLoading {
  dataDate: string;
  finish: string | null;
  periods: string[];
  resources: ResourceProfile[];
}

export interface LevellingDelay {
  code: string;
  name: string;
  resource: string;
  from: string | null;
  to: string;
  delayDays: number;
  floatBeforeDays: number | null;
}

export interface LevellingReply {
  before: ResourceLoading;
  after: ResourceLoading;
  delays: LevellingDelay[];
  /** the first over-allocated resource-days no move could resolve, as messages (at most 50) */
  unresolved: string[];
  /** every such resource-day, listed or not */
  unresolvedCount: number;
  iterations: number;
  elapsedMs: number;
  edits: Edit[];
  result: ScenarioResult;
  warnings: string[];
  runId: number;
}

export interface LevelConfigSent {
  limits: Record<string, number>;
  resources?: number[];
  withinFloat?: boolean;
  protected?: string[];
  scenarioId?: number;
}
