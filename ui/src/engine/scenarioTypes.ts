// What-if scenarios as the pages build and read them: edits, delay events, the project context of the
// scenario editor and the result of a scenario run.
import type { CompareReply } from "./versionTypes";

export type ScopeKind = "all" | "critical" | "wbs" | "code" | "activities" | "resource" | "calendar";

export interface Scope {
  kind: ScopeKind;
  wbsId?: number | null;
  codeId?: number | null;
  activities?: string[];
  resourceId?: number | null;
  calendarId?: number | null;
}

export interface LinkSpec {
  activity: string;
  kind: string;
  lagDays: number;
}

export type Period = [number, number];

export type EditOp =
  | { op: "duration"; activity: string; mode: "delta" | "pct" | "set"; value: number }
  | { op: "bulkDuration"; pct: number; scope: Scope }
  | { op: "constraint"; activity: string; kind: string; date: string | null; secondary?: boolean }
  | { op: "addRelationship"; pred: string; succ: string; kind: string; lagDays: number }
  | { op: "modifyRelationship"; pred: string; succ: string; kind?: string; lagDays: number | null }
  | { op: "deleteRelationship"; pred: string; succ: string }
  | { op: "calendar"; activity: string; calendarId: number }
  | { op: "dataDate"; date: string }
  | {
      op: "fragnet";
      code: string;
      name: string;
      durationDays: number;
      calendarId: number | null;
      preds: LinkSpec[];
      succs: LinkSpec[];
    }
  | { op: "calendarWeek"; calendarId: number; week: Period[][]; hoursPerDay?: number | null }
  | {
      op: "calendarExceptions";
      calendarId: number;
      from: string;
      to: string;
      periods: Period[];
      only: "work" | "nonwork" | null;
      label: string | null;
    }
  | { op: "createCalendar"; newCalendarId: number; name: string; fromCalendarId: number }
  | { op: "bulkCalendar"; scope: Scope; calendarId: number };

export type OpName = EditOp["op"];

export type Edit = EditOp & { id: string; enabled: boolean; event: string | null; note?: string | null };

export interface DelayEvent {
  id: string;
  name: string;
  party: string;
  enabled: boolean;
  date: string | null;
  notes?: string | null;
}

export interface WorkingScenario {
  edits: Edit[];
  events: DelayEvent[];
  scenarioId: number | null;
  name: string;
  description: string;
  dirty: boolean;
}

export const emptyScenario: WorkingScenario = {
  edits: [],
  events: [],
  scenarioId: null,
  name: "",
  description: "",
  dirty: false,
};

export interface ContextActivity {
  id: number;
  code: string;
  name: string;
  status: string;
  remainingDays: number | null;
  totalFloatDays: number | null;
  critical: boolean;
  /** "Task", "StartMilestone", "FinishMilestone", "LevelOfEffort", … as the service spells it. */
  kind?: string;
}

export interface ContextCalendar {
  id: number;
  name: string;
  hoursPerDay: number | null;
  activities: number;
  week: Period[][];
  upcomingExceptions: { date: string; periods: Period[] }[];
}

export interface ContextWbs {
  id: number;
  parentId: number | null;
  seq: number;
  code: string;
  name: string;
}

export interface ScenarioContext {
  dataDate: string | null;
  baseFinish: string | null;
  p6Finish: string | null;
  activities: ContextActivity[];
  relationships: { pred: string | null; succ: string | null; kind: string; lagDays: number | null }[];
  calendars: ContextCalendar[];
  wbs: ContextWbs[];
  codeTypes: { id: number; name: string; values: { id: number; value: string; description: string; count: number }[] }[];
  resources: { id: number; code: string; name: string; activities: number }[];
  costs: { currency: string | null; remaining: number | null; labourRemaining: number | null };
}

export interface EditOutcome {
  id: string;
  ok: boolean;
  message: string;
  affected?: string[];
}

export interface ScenarioMilestone {
  code: string;
  name: string;
  base: string | null;
  scenario: string | null;
  deltaDays: number | null;
  baseFloatDays: number | null;
  scenarioFloatDays: number | null;
}

export interface ScenarioResult {
  outcomes: EditOutcome[];
  engineMatchesP6: boolean;
  p6Finish: string | null;
  baseFinish: string | null;
  scenarioFinish: string | null;
  dataDate: string | null;
  finishDeltaDays: number | null;
  baseCritical: number;
  scenarioCritical: number;
  editsApplied: number;
  editsFailed: number;
  elapsedMs: number;
  milestones: ScenarioMilestone[];
  comparison: CompareReply;
  diagnostics: { severity: string; message: string; count: number }[];
  runId?: number;
}

/** A row of `scenario_list`. */
export interface SavedScenarioRow {
  id: number;
  name: string;
  description: string | null;
  kind: string;
  datasetId: number;
  projectId: number;
  baseName: string | null;
  sameBase: boolean;
  version: number;
  updatedAt: string;
  lastSummary: { deltaDays?: number | null; ranAt?: string } | null;
}

/** The reply of `scenario_get`. */
export interface SavedScenario extends SavedScenarioRow {
  payload: { edits?: Edit[]; events?: DelayEvent[] } | null;
  versions: { version: number; savedAt: string; savedBy: string | null; name: string; edits: number }[];
}

export interface ScenarioCompareReply {
  baseFinish: string | null;
  baseCritical: number;
  p6Finish: string | null;
  scenarios: {
    id: number;
    name: string;
    finish: string | null;
    deltaDays: number | null;
    critical: number;
    enteredCritical: number;
    leftCritical: number;
    finishLater: number;
    finishEarlier: number;
    milestonesSlipped: number;
    added: number;
    deleted: number;
    applied: number;
    failed: number;
  }[];
  milestones: { code: string; name: string; base: string | null; scenarios: Record<string, { date: string | null; deltaDays: number | null }> }[];
}

export interface DelayEventRun {
  id: string;
  name: string;
  party: string;
  edits: number;
  failed: string[];
  inputDays: number;
  availableFloatDays: number | null;
  isolatedDays: number | null;
  incrementalDays: number | null;
  cumulativeDays: number | null;
  absorbedDays: number | null;
  milestonesDelayed: number;
  criticalAfter: boolean;
}

export interface DelayReply {
  baseFinish: string | null;
  p6Finish: string | null;
  engineMatchesP6: boolean;
  combinedFinish: string | null;
  combinedDays: number | null;
  sumIsolatedDays: number;
  interactionDays: number;
  byParty: Record<string, number | null>;
  events: DelayEventRun[];
  milestones: { code: string; name: string; base: string | null; combined: string | null; combinedDays: number | null; byEvent: Record<string, number | null> }[];
  combined: ScenarioResult;
  ungroupedEdits: number;
  runs: number;
  elapsedMs: number;
  runId?: number;
}

export const CONSTRAINT_TYPES: readonly (readonly [string, string])[] = [
  ["CS_MSOA", "Start On or After"],
  ["CS_MSOB", "Start On or Before"],
  ["CS_MSO", "Start On"],
  ["CS_MEOA", "Finish On or After"],
  ["CS_MEOB", "Finish On or Before"],
  ["CS_MEO", "Finish On"],
  ["CS_MANDSTART", "Mandatory Start"],
  ["CS_MANDFIN", "Mandatory Finish"],
  ["", "(clear constraint)"],
];

export const DELAY_RESPONSIBILITY = ["Owner", "Contractor", "Third party", "Weather / force majeure", "Other"] as const;

export const EDIT_OP_LABELS: Partial<Record<OpName, string>> = {
  duration: "Change duration",
  bulkDuration: "Productivity / bulk duration %",
  constraint: "Set or clear a constraint",
  addRelationship: "Add relationship",
  modifyRelationship: "Change relationship type / lag",
  deleteRelationship: "Delete relationship",
  calendar: "Change activity calendar",
  fragnet: "Insert delay activity (fragnet)",
  dataDate: "Move data date",
};

export const WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"] as const;
