// The progress and forecast reply, as the service sends it.

export interface ProgressPeriod {
  label: string;
  dataDate: string;
  isCurrent: boolean;
  forecastFinish: string | null;
  finishVarianceDays: number | null;
  pv: number;
  ev: number;
  ac: number | null;
  percentComplete: number;
  percentPlanned: number;
  spi: number | null;
  cpi: number | null;
  spiT: number | null;
  esForecast: string | null;
  forecastErrorDays: number | null;
  completed: number;
  inProgress: number;
  activities: number;
  observedProductivityPct: number | null;
}

export interface ProgressReply {
  measure: string;
  baselineLabel: string;
  baselineStart: string | null;
  baselineFinish: string | null;
  bac: number;
  current: ProgressPeriod;
  sv: number;
  cv: number | null;
  eacCpi: number | null;
  eacPlannedRate: number | null;
  etc: number | null;
  vac: number | null;
  tcpi: number | null;
  updates: ProgressPeriod[];
  months: string[];
  baselineCurve: (number | null)[];
  forecastCurve: (number | null)[];
  matched: number;
  unmatchedCurrent: number;
  notes: string[];
}
