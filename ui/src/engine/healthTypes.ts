// The schedule health check's thresholds and report, as the service sends them.

export interface Thresholds {
  logicPct: number;
  leadsMax: number;
  lagsPct: number;
  fsPct: number;
  hardConstraintsPct: number;
  highFloatDays: number;
  highFloatPct: number;
  highDurationDays: number;
  highDurationPct: number;
  missedPct: number;
  cpliMin: number;
  beiMin: number;
  longLagDays: number;
  criticalPathTestDelayDays: number;
  resourcesScored: boolean;
}

export interface HealthCheck {
  id: string;
  dcma: number | null;
  category: string;
  name: string;
  description: string;
  value: number | null;
  unit: string;
  threshold: string;
  passed: boolean | null;
  flagged: number;
  population: number;
  note: string | null;
  activityIds: number[];
  details: Record<string, string>;
}

export interface FlaggedActivity {
  id: number;
  code: string;
  name: string;
  kind: string;
  status: string;
  wbs: string;
  start: string | null;
  finish: string | null;
  originalDurationDays: number;
  totalFloatDays: number | null;
}

export interface CriticalPathTest {
  activityId: number | null;
  activityCode: string | null;
  delayDays: number;
  finishBefore: string | null;
  finishAfter: string | null;
  slipDays: number | null;
  passed: boolean | null;
  engineVerdict: string;
  engineNote: string | null;
}

export interface HealthReport {
  score: number | null;
  checksPassed: number;
  checksApplicable: number;
  checks: HealthCheck[];
  basis: string;
  thresholds: Thresholds;
  activities: Record<string, FlaggedActivity>;
  criticalPathTest: CriticalPathTest | null;
  dataDate: string | null;
  population: number;
}
