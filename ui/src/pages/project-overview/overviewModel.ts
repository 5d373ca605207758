// The project overview's reply and the page's texts, tones and geometry, apart from the drawing.
import type { Tone } from "../../components";
import { formatDate, formatNumber, parseDate } from "../../components";
import { timeTicks } from "../../components/axisTicks";
import type { OverviewReply } from "../../engine/overviewTypes";
export type { Noted, OverviewReply } from "../../engine/overviewTypes";

/** "+3 d", "-2 d", "0 d" (never "-0"); "—" when missing. */
export function varianceText(days: number | null | undefined, unit = " d"): string {
  if (days === null || days === undefined || Number.isNaN(days)) return "—";
  const rounded = Math.round(days);
  const shown = rounded === 0 ? 0 : rounded;
  return `${days > 0 && shown > 0 ? "+" : ""}${formatNumber(shown, 0)}${unit}`;
}

export function varianceTone(days: number | null | undefined): Tone | undefined {
  if (days === null || days === undefined || Number.isNaN(days)) return undefined;
  return days > 0.5 ? "bad" : "ok";
}

export function scoreTone(score: number | null | undefined): Tone | undefined {
  if (score === null || score === undefined || Number.isNaN(score)) return undefined;
  if (score >= 80) return "ok";
  if (score >= 60) return "warn";
  return "bad";
}

export function bucketColour(label: string): string {
  if (label === "< 0") return "var(--bad)";
  if (label === "0") return "var(--critical-bar, var(--bad))";
  if (label === "> 44") return "var(--warn)";
  return "var(--accent)";
}

/** The header line under the project's name. */
export function headerLine(project: OverviewReply["project"]): string {
  return `ID ${project.shortName} · P6 object ${project.id} · data date ${formatDate(project.dataDate, true)}`;
}

export function wbsMatches(row: { code: string; name: string }, filter: string): boolean {
  const f = filter.trim().toLowerCase();
  return f === "" || `${row.code} ${row.name}`.toLowerCase().includes(f);
}

/** The data-source card's sub line and tooltip. */
export function dataSourceLines(
  dataset: { sourceKey?: string | null; fileName: string | null; name: string | null; importedAt: string | null },
  detail: string,
  launchedFromP6: boolean,
): { sub: string; tooltip: string } {
  const at = dataset.importedAt ?? "";
  if (dataset.sourceKey) {
    return {
      sub: `Read live (read-only) at ${at.slice(11, 16)}${launchedFromP6 ? " · opened from P6 Tools menu" : ""}`,
      tooltip: `${detail}. Use Refresh in the top bar after changes in P6.`,
    };
  }
  return {
    sub: `${dataset.fileName || dataset.name || "Imported file"} · imported ${at.slice(0, 10)}`,
    tooltip: `${detail}. Re-import after changes in P6, or open the project live from P6 instead.`,
  };
}

// Bar chart geometry: 180 px high, bars scaled to the largest value (at least 1).
export const BAR_HEIGHT = 180;
export function barHeight(value: number, largest: number): number {
  const top = Math.max(1, largest);
  const h = (value / top) * (BAR_HEIGHT - 38);
  return value > 0 ? Math.max(2, h) : 0;
}

// S-curve geometry on a 760 x 220 canvas.
export const CURVE = { width: 760, height: 220, left: 36, right: 12, top: 10, bottom: 24 };
export function curveX(i: number, n: number): number {
  return CURVE.left + (n > 1 ? (i / (n - 1)) * (CURVE.width - CURVE.left - CURVE.right) : 0);
}
export function curveY(pct: number): number {
  return CURVE.top + (1 - pct / 100) * (CURVE.height - CURVE.top - CURVE.bottom);
}
/**
 * The labelled points of a curve of consecutive months: the months on round calendar steps (every month,
 * quarter, half year, year, two, five or ten years…) inside the curve; a curve of a few months labels
 * every month.
 */
export function curveTicks(dates: string[]): { index: number; label: string }[] {
  const first = parseDate(dates[0]);
  const last = parseDate(dates[dates.length - 1]);
  if (!first || !last) return [];
  const ticks = timeTicks(first.getTime(), last.getTime(), 7, true).values.map((t) => new Date(t));
  const monthly = ticks.length > 0 && ticks.every((t) => t.getUTCDate() === 1);
  const months = monthly ? ticks.map((t) => (t.getUTCFullYear() - first.getUTCFullYear()) * 12 + t.getUTCMonth() - first.getUTCMonth()) : dates.map((_, i) => i);
  return months.filter((i) => i >= 0 && i < dates.length).map((index) => ({ index, label: monthLabel(dates[index]) }));
}
/** "Mar-24" from a date text. */
export function monthLabel(date: string): string {
  return formatDate(date).slice(3);
}
/** The marker's point: the first whose date is on or after the marker; none when that is the first point. */
export function markerIndex(dates: string[], marker: string | null | undefined): number | null {
  if (!marker) return null;
  const day = marker.slice(0, 10);
  const i = dates.findIndex((d) => d >= day);
  return i > 0 ? i : null;
}
