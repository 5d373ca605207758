// The project overview's reply, as the service sends it.

export interface Noted<T> {
  value: T | null;
  note: string | null;
}

export interface OverviewReply {
  project: { id: number; shortName: string; name: string | null; dataDate: string | null; planStart: string | null };
  scheduledActivities: number;
  plannedFinish: Noted<string>;
  forecastFinish: Noted<string>;
  baselineFinish: Noted<string>;
  baselineSource: string;
  scheduleVarianceDays: Noted<number>;
  health: { score: number | null; checksPassed: number; checksApplicable: number };
  totalActivities: number;
  milestones: number;
  loeAndSummary: number;
  completed: number;
  inProgress: number;
  notStarted: number;
  critical: number;
  nearCritical: number;
  nearCriticalThresholdDays: number;
  floatDistribution: { label: string; count: number }[];
  plannedPct: Noted<number>;
  actualPct: Noted<number>;
  sCurve: { date: string; plannedPct: number; forecastPct: number }[];
  upcomingMilestones: {
    id: number;
    code: string;
    name: string;
    critical: boolean;
    date: string | null;
    planned: string | null;
    varianceDays: number | null;
    totalFloatDays: number | null;
  }[];
  riskIndicators: [string, number, string][];
  relationshipCount: number;
  resourceAssignmentCount: number;
  hasCostData: boolean;
  wbsBreakdown: {
    id: number;
    code: string;
    name: string;
    activities: number;
    completed: number;
    inProgress: number;
    critical: number;
    start: string | null;
    finish: string | null;
    percentComplete: number;
  }[];
  importWarnings: string[];
}
