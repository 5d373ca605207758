// The progress forecast's reply and the page's texts, tones, chart series and CSV, apart from the drawing.
import type { CsvCell, Tone } from "../../components";
import { formatNumber, timeValue } from "../../components";
import type { ProgressPeriod, ProgressReply } from "../../engine/progressTypes";
export type { ProgressPeriod, ProgressReply } from "../../engine/progressTypes";

const missing = (n: number | null | undefined): n is null | undefined => typeof n !== "number" || Number.isNaN(n);

/** Money figures for "cost", else hours with " h". */
export function unitOf(measure: string): string {
  return measure === "cost" ? "" : " h";
}

/** An index with 2 decimals, "—" when missing. */
export function indexText(n: number | null | undefined): string {
  return missing(n) ? "—" : formatNumber(n, 2);
}

export function indexTone(n: number | null | undefined): Tone | undefined {
  if (missing(n)) return undefined;
  if (n >= 0.98) return "ok";
  if (n >= 0.9) return "warn";
  return "bad";
}

/** A signed value with a "+" for positive values; a value that rounds to zero shows as 0. */
export function signedText(n: number | null | undefined, decimals: number): string {
  if (missing(n)) return "—";
  const factor = 10 ** decimals;
  const rounded = Math.round(n * factor) / factor;
  if (rounded === 0) return formatNumber(0, decimals);
  return `${rounded > 0 ? "+" : ""}${formatNumber(n, decimals)}`;
}

export function completeTone(current: ProgressPeriod): Tone {
  return current.percentComplete + 0.5 < current.percentPlanned ? "warn" : "ok";
}

export function spiTone(current: ProgressPeriod): Tone | undefined {
  return indexTone(missing(current.spiT) ? current.spi : current.spiT);
}

export function finishTone(days: number | null | undefined): Tone {
  return !missing(days) && days > 0.5 ? "bad" : "ok";
}

export function accuracyColour(days: number | null | undefined): string | undefined {
  if (missing(days)) return undefined;
  if (days < -0.01) return "var(--bad)";
  if (days > 0.01) return "var(--ok)";
  return undefined;
}

export function productivityText(pct: number | null | undefined): string {
  return missing(pct) || pct === 0 ? "—" : `${formatNumber(pct, 0)}%`;
}

/** The S-curve panel's eyebrow. */
export function curveEyebrow(r: ProgressReply): string {
  const base = `% of ${r.measure === "cost" ? "budget" : "planned hours"} · ${r.matched} activities matched to the baseline`;
  return r.unmatchedCurrent > 0 ? `${base}, ${r.unmatchedCurrent} not in it` : base;
}

export interface CurveSeries {
  baseline: [number, number][];
  forecast: [number, number][];
  earned: [number, number][];
  marker: number;
}

/** The three series over time (milliseconds): the two monthly curves and the earned value of each update. */
export function curveSeries(r: ProgressReply): CurveSeries {
  const monthly = (values: (number | null)[]) =>
    r.months.flatMap((m, i): [number, number][] => {
      const v = values[i];
      const t = timeValue(m);
      return v === null || v === undefined || Number.isNaN(t) ? [] : [[t, v]];
    });
  return {
    baseline: monthly(r.baselineCurve),
    forecast: monthly(r.forecastCurve),
    earned: r.updates.flatMap((u): [number, number][] => {
      const t = timeValue(u.dataDate);
      return Number.isNaN(t) ? [] : [[t, u.percentComplete]];
    }),
    marker: timeValue(r.current.dataDate),
  };
}

export function progressCsvRows(r: ProgressReply): CsvCell[][] {
  const rows: CsvCell[][] = [
    ["Update", "Data date", "Forecast finish", "Finish variance (d)", "PV", "EV", "AC", "% complete", "% planned", "SPI", "CPI", "SPI(t)", "ES forecast", "Forecast vs latest (d)", "Observed productivity %"],
  ];
  for (const u of r.updates) {
    rows.push([u.label, u.dataDate, u.forecastFinish, u.finishVarianceDays, u.pv, u.ev, u.ac, u.percentComplete, u.percentPlanned, u.spi, u.cpi, u.spiT, u.esForecast, u.forecastErrorDays, u.observedProductivityPct]);
  }
  rows.push([]);
  rows.push(["Month", "Baseline cumulative %", "Actual + forecast cumulative %"]);
  r.months.forEach((m, i) => rows.push([m, r.baselineCurve[i], r.forecastCurve[i]]));
  return rows;
}
