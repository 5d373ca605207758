// The settings page's texts: the choices of its lists, a dataset's size, the program's line and the
// time of the last update check.
import { formatNumber } from "../../components/format";
import type { AppInfo } from "../../engine/appInfoTypes";

export const DATE_FORMATS = ["dd-MMM-yy", "yyyy-MM-dd", "MM/dd/yyyy", "dd/MM/yyyy"] as const;
export const DISTRIBUTIONS = ["triangular", "pert", "normal", "lognormal", "uniform"] as const;

export function datasetSize(bytes: number | null | undefined): string {
  return `${formatNumber((bytes ?? 0) / 1_000_000, 1)} MB`;
}

/** The program, its engine and its data folder; empty until the program has answered. */
export function appInfoLine(info: AppInfo | null): string {
  return info ? `Norvo Project Simulator ${info.version} by Brantel · engine ${info.engineVersion} · data in ${info.dataDir}` : "";
}

/** The last update check in the reader's locale; "never" when there was none, the text as it is when unreadable. */
export function lastCheckText(text: string | null): string {
  if (!text) return "never";
  const t = new Date(text);
  if (Number.isNaN(t.getTime())) return text;
  return t.toLocaleString(undefined, { dateStyle: "medium", timeStyle: "short" });
}
