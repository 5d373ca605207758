// The explorer's layout, worked out apart from drawing: the text of each cell, column widths that fit
// their content's usual width, the header labels that fit side by side, the split between the table
// and the chart, and the band of rows kept in the document.
import { formatDate, formatNumber } from "../../components/format";
import { COLUMNS, ROW_HEIGHT } from "./explorerModel";
import type { ColumnKey } from "./explorerModel";

export { clipBar, cutTicks, drawnSpan, labelCut, spanTimes, stickyLabelXs, thinTicks } from "../../shared/timeline";
import type { ViewActivity } from "../../engine/explorerTypes";

/** The whole text of a cell, as drawn and as shown on hover. */
export function cellText(a: ViewActivity, key: ColumnKey): string {
  switch (key) {
    case "code":
      return a.code;
    case "name":
      return a.name;
    case "od":
      return formatNumber(a.originalDurationDays, 1);
    case "rd":
      return formatNumber(a.remainingDurationDays, 1);
    case "start":
      return `${formatDate(a.start)}${a.actualStart ? " A" : ""}`;
    case "finish":
      return `${formatDate(a.finish)}${a.actualFinish ? " A" : ""}`;
    case "tf":
      return a.status === "Completed" ? "" : formatNumber(a.totalFloatDays, 1);
    case "pct":
      return formatNumber(a.percentComplete, 0);
  }
}

export type FixedColumn = Exclude<ColumnKey, "name">;

// Average advance of the table's 12 px font, bold headings a little wider; the padding of a cell.
export const CHAR_PX = 6.8;
const HEADING_CHAR_PX = 7.4;
const CELL_PAD = 12;
const MAX_WIDTH: Record<FixedColumn, number> = { code: 240, od: 110, rd: 110, start: 120, finish: 120, tf: 110, pct: 60 };

/**
 * The width of each column but the name (whose width the user chooses): its heading's width, widened
 * to the 95th percentile of its texts' length over a sample of the activities, up to a cap. A few
 * long texts stay cut; hovering shows them whole.
 */
export function fitColumnWidths(activities: readonly ViewActivity[]): Record<FixedColumn, number> {
  const step = Math.max(1, Math.floor(activities.length / 2000));
  const out = {} as Record<FixedColumn, number>;
  for (const c of COLUMNS) {
    if (c.key === "name") continue;
    const key = c.key;
    const lengths: number[] = [];
    for (let i = 0; i < activities.length; i += step) lengths.push(cellText(activities[i], key).length);
    lengths.sort((x, y) => x - y);
    const usual = lengths.length ? lengths[Math.min(lengths.length - 1, Math.floor(lengths.length * 0.95))] : 0;
    const heading = Math.ceil(c.heading.length * HEADING_CHAR_PX) + CELL_PAD;
    // The code column is indented by the row's depth.
    const content = Math.ceil(usual * CHAR_PX) + CELL_PAD + (key === "code" ? 36 : 0);
    out[key] = Math.min(MAX_WIDTH[key], Math.max(heading, content, key === "code" ? 90 : 0));
  }
  return out;
}

export function columnWidth(key: ColumnKey, widths: Record<FixedColumn, number>, nameWidth: number): number {
  return key === "name" ? nameWidth : widths[key];
}

export function fittedTableWidth(shown: readonly ColumnKey[], widths: Record<FixedColumn, number>, nameWidth: number): number {
  return shown.reduce((w, k) => w + columnWidth(k, widths, nameWidth), 0);
}

/** The table part's width before the user drags the splitter: the whole table, but at most 45 % of the grid. */
export function defaultSplit(gridWidth: number, tableW: number): number {
  return clampSplit(Math.round(gridWidth * 0.45), gridWidth, tableW);
}

/** The splitter's range: the table part keeps 120 px and leaves the chart at least 160 px. */
export function clampSplit(split: number, gridWidth: number, tableW: number): number {
  return Math.round(Math.max(120, Math.min(split, tableW, gridWidth - 160)));
}

export const BAND_ROWS = 8;

/** The band of scrolling a position falls in: the rows are drawn again only when the band changes. */
export const bandOf = (scrollTop: number) => Math.floor(Math.max(0, scrollTop) / (ROW_HEIGHT * BAND_ROWS));

/** The rows kept in the document for a band: one band above the view and two below it. */
export function bandWindow(band: number, height: number, count: number): { first: number; last: number } {
  const first = Math.max(0, (band - 1) * BAND_ROWS);
  const last = Math.min(count, (band + 2) * BAND_ROWS + Math.ceil(height / ROW_HEIGHT));
  return { first, last };
}
