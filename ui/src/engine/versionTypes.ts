// The replies of `versions` and `compare_versions` as the comparison pages read them.

export interface VersionRefLabel {
  ref: string;
  label?: string;
}

export interface NorvoBaselineEntry {
  ref: string;
  finish?: string | null;
  baseline: {
    id: number;
    version: number;
    name: string;
    notes?: string | null;
    approved: boolean;
    origin: string;
    sourceLabel?: string | null;
    createdAt: string;
    createdBy?: string | null;
    dataDate?: string | null;
  };
}

export interface P6BaselineEntry {
  ref: string;
  imported: boolean;
  baseline: {
    projectId: number;
    shortName: string;
    name?: string | null;
    baselineType?: string | null;
    isProjectBaseline: boolean;
    dataDate?: string | null;
    finish?: string | null;
  };
}

export interface ScenarioEntry {
  ref: string;
  kind: string;
  name: string;
  version: number;
  updatedAt: string;
}

export interface OtherEntry {
  ref: string;
  label: string;
  sameProject: boolean;
}

export interface VersionList {
  current: VersionRefLabel;
  currentFinish?: string | null;
  engine?: VersionRefLabel | null;
  baselines: NorvoBaselineEntry[];
  p6Baselines: P6BaselineEntry[];
  scenarios: ScenarioEntry[];
  others: OtherEntry[];
  p6Note?: string | null;
}

export interface CompareSide {
  label: string;
  projectId: number;
  shortName: string;
  dataDate: string | null;
  finish: string | null;
  activities: number;
}

export interface CompareSummary {
  matched: number;
  added: number;
  deleted: number;
  matchedByGuid: number;
  finishLater: number;
  finishEarlier: number;
  durationChanged: number;
  enteredCritical: number;
  leftCritical: number;
  relationshipsAdded: number;
  relationshipsDeleted: number;
  relationshipsModified: number;
  projectFinishVarDays: number | null;
  milestonesSlipped: number;
  aCost: number;
  bCost: number;
  aUnits: number;
  bUnits: number;
  changesByCategory: Record<string, number>;
}

export type RowState = "matched" | "added" | "deleted";

export interface CompareRow {
  key: string;
  code: string;
  name: string;
  wbs: string;
  state: RowState;
  kind: string;
  milestone: boolean;
  aId: number | null;
  bId: number | null;
  aStart: string | null;
  aFinish: string | null;
  bStart: string | null;
  bFinish: string | null;
  startVarDays: number | null;
  finishVarDays: number | null;
  aDurationDays: number | null;
  bDurationDays: number | null;
  durationVarDays: number | null;
  aFloatDays: number | null;
  bFloatDays: number | null;
  aCritical: boolean;
  bCritical: boolean;
  aStatus: string | null;
  bStatus: string | null;
  aCost: number;
  bCost: number;
  aUnits: number;
  bUnits: number;
  changes: number;
}

export type Impact = "high" | "medium" | "low";

export interface CompareChange {
  category: string;
  activityCode: string;
  activityName: string;
  field: string;
  before: string;
  after: string;
  finishImpactDays: number | null;
  criticalInB: boolean;
  impact: Impact;
}

export interface CompareReply {
  a: CompareSide;
  b: CompareSide;
  summary: CompareSummary;
  activities: CompareRow[];
  changes: CompareChange[];
  dataDateB: string | null;
}
