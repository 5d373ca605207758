// The baseline manager's own logic: texts of the rows and cards and the arguments of its commands.
import { DAY_MS, parseDate } from "../../components/format";
import type { NorvoBaselineEntry, OtherEntry } from "../../engine/versionTypes";

export function sourceText(origin: string): string {
  if (origin === "p6-baseline") return "P6 baseline";
  if (origin === "dataset") return "Registered file";
  return "Norvo snapshot";
}

/** The current finish minus the baseline's finish in whole days; none when a date is missing. */
export function currentVsBaselineDays(current: string | null | undefined, baseline: string | null | undefined): number | null {
  const a = parseDate(current ?? null);
  const b = parseDate(baseline ?? null);
  if (!a || !b) return null;
  return (a.getTime() - b.getTime()) / DAY_MS;
}

/**
 * A stored time ("2026-12-28 10:11:12") as its date and its time, each drawn whole, so that a narrow
 * column breaks it at the space between them only.
 */
export function storedTimeParts(text: string | null | undefined): string[] {
  return text ? text.split(" ").filter((p) => p !== "") : [];
}

export function approvedSub(baselines: NorvoBaselineEntry[]): string {
  const approved = baselines.find((b) => b.baseline.approved);
  return approved ? `approved: ${approved.baseline.name}` : "none approved";
}

export function starNotice(entry: NorvoBaselineEntry): string {
  return entry.baseline.approved ? "Approval removed." : `${entry.baseline.name} is now the approved baseline.`;
}

export function deleteQuestion(name: string): string {
  return `Delete baseline "${name}"? This removes Norvo's copy only; P6 is not changed.`;
}

/** The dataset and project of a "ds:{dataset}:{project}" reference, or none. */
export function registerSource(ref: string): { sourceDatasetId: number; sourceProjectId: number } | null {
  const parts = ref.split(":");
  if (parts.length !== 3 || parts[0] !== "ds") return null;
  const d = Number(parts[1]);
  const p = Number(parts[2]);
  return Number.isInteger(d) && Number.isInteger(p) ? { sourceDatasetId: d, sourceProjectId: p } : null;
}

/** What the P6 baselines panel says when it lists none: the service's reason, else that P6 holds none. */
export function p6EmptyText(note: string | null | undefined): string {
  return note ?? "This project has no baselines in P6.";
}

export function otherLabel(o: OtherEntry): string {
  return `${o.sameProject ? "" : "(other project) "}${o.label}`;
}

/** The arguments of "Edit": none when the name prompt was cancelled; no notes when that prompt was. */
export function editArgs(id: number, name: string | null, notes: string | null): Record<string, unknown> | null {
  if (name === null) return null;
  return notes === null ? { id, name } : { id, name, notes };
}
