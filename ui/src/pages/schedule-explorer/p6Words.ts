// The words a planner reads for P6's stored codes; a code without words is shown as it comes.

const DURATION_TYPES: Record<string, string> = {
  DT_FixedDUR2: "Fixed Duration and Units/Time",
  DT_FixedDrtn: "Fixed Duration and Units",
  DT_FixedQty: "Fixed Units",
  DT_FixedRate: "Fixed Units/Time",
};

const PERCENT_COMPLETE_TYPES: Record<string, string> = {
  CP_Phys: "Physical",
  CP_Drtn: "Duration",
  CP_Units: "Units",
};

const STATUSES: Record<string, string> = {
  NotStarted: "Not started",
  InProgress: "In progress",
  Completed: "Completed",
};

const KINDS: Record<string, string> = {
  Task: "Task Dependent",
  ResourceDependent: "Resource Dependent",
  LevelOfEffort: "Level of Effort",
  StartMilestone: "Start Milestone",
  FinishMilestone: "Finish Milestone",
  WbsSummary: "WBS Summary",
};

const wordsOf = (table: Record<string, string>) => (code: string | null | undefined): string | null =>
  code === null || code === undefined || code === "" ? null : table[code] ?? code;

export const durationTypeText = wordsOf(DURATION_TYPES);
export const percentCompleteTypeText = wordsOf(PERCENT_COMPLETE_TYPES);
export const statusText = wordsOf(STATUSES);
export const activityKindText = wordsOf(KINDS);
