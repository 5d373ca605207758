// The replies of `schedule_view` and `activity_detail` as the schedule explorer reads them.

export interface ViewActivity {
  id: number;
  code: string;
  name: string;
  kind: string;
  status: "NotStarted" | "InProgress" | "Completed" | string;
  critical: boolean;
  wbsId: number | null;
  start: string | null;
  finish: string | null;
  actualStart: string | null;
  actualFinish: string | null;
  baselineStart: string | null;
  baselineFinish: string | null;
  originalDurationDays: number;
  remainingDurationDays: number;
  totalFloatDays: number | null;
  percentComplete: number;
}

export interface ViewWbs {
  id: number;
  parentId: number | null;
  seq: number;
  code: string;
  name: string;
  isProjectNode: boolean;
}

export interface ScheduleViewReply {
  dataDate: string | null;
  baselineSource: string;
  activities: ViewActivity[];
  wbs: ViewWbs[];
}

export interface DetailLink {
  activityId: number;
  code: string;
  name: string;
  kind: string;
  lagDays: number;
  start: string | null;
  finish: string | null;
  totalFloatDays: number | null;
  external: boolean;
}

export interface DetailConstraint {
  p6Code: string;
  date: string | null;
}

export interface ActivityDetailReply {
  activity: {
    id: number;
    code: string;
    name: string;
    kind: string;
    status: string;
    durationType: string | null;
    percentCompleteType: string | null;
    actualStart: string | null;
    actualFinish: string | null;
    earlyStart: string | null;
    earlyFinish: string | null;
    lateStart: string | null;
    lateFinish: string | null;
    plannedStart: string | null;
    plannedFinish: string | null;
    originalDurationHrs: number;
    remainingDurationHrs: number;
    totalFloatHrs: number | null;
    freeFloatHrs: number | null;
    primaryConstraint: DetailConstraint | null;
    secondaryConstraint: DetailConstraint | null;
  };
  wbsPath: string[];
  calendar: string | null;
  predecessors: DetailLink[];
  successors: DetailLink[];
  assignments: {
    resource: string;
    resourceCode: string;
    kind: string | null;
    budgetedUnits: number;
    actualUnits: number;
    remainingUnits: number;
    budgetedCost: number;
  }[];
  codes: [string, string, string][];
  udfs: [string, string][];
}
