// The critical path and trace replies, as the service sends them.

export interface PathTarget {
  activityId: number | null;
  code: string | null;
  name: string;
  date: string | null;
}

export interface CriticalPath {
  index: number;
  floatDays: number;
  activityIds: number[];
  start: string | null;
  finish: string | null;
}

export interface PathActivity {
  id: number;
  code: string;
  name: string;
  wbs: string;
  kind: string;
  status: string;
  start: string | null;
  finish: string | null;
  lateStart: string | null;
  lateFinish: string | null;
  remainingDays: number;
  totalFloatDays: number | null;
  p6TotalFloatDays: number | null;
  floatToTargetDays: number | null;
  path: number | null;
  critical: boolean;
  p6Critical: boolean;
  nearCritical: boolean;
}

export interface LogicLink {
  predecessorId: number;
  successorId: number;
  kind: "FS" | "SS" | "FF" | "SF";
  lagHrs: number;
  slackHrs: number;
  driving: boolean;
}

export interface CriticalPathReply {
  target: PathTarget;
  engineVerdict: string;
  engineNote: string | null;
  norvoFinish: string | null;
  p6Finish: string | null;
  dataDate: string | null;
  nearCriticalDays: number;
  paths: CriticalPath[];
  activities: PathActivity[];
  relationships: LogicLink[];
  criticalCount: number;
  nearCriticalCount: number;
  incompleteCount: number;
  agreement: { both: number; norvoOnly: number; p6Only: number; neither: number };
  targets: PathTarget[];
  truncated: boolean;
}

export interface TraceReply {
  root: number;
  activities: PathActivity[];
  relationships: LogicLink[];
  truncated: boolean;
}
