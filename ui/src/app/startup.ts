// The pure decisions of the start-up sequence and of launch handling.
import { formatNumber } from "../components/format";
import type { DatasetRecord, ImportReply, LaunchRecord, LiveOpenReply, Notice, Selection, Theme } from "../state/types";

/** An error notice of a text. */
export const errorNotice = (text: string): Notice => ({ kind: "error", text });

export function isSelection(v: unknown): v is Selection {
  if (typeof v !== "object" || v === null) return false;
  const s = v as Record<string, unknown>;
  return typeof s.datasetId === "number" && typeof s.projectId === "number";
}

export function isTheme(v: unknown): v is Theme {
  return v === "p6-light" || v === "p6-dark";
}

export function hasProject(ds: DatasetRecord, projectId: number): boolean {
  return ds.projects.some((p) => p.projectId === projectId);
}

/** The first project of the first dataset that has one: originals first, then any. */
export function defaultSelection(datasets: DatasetRecord[]): Selection | null {
  const withProject = (d: DatasetRecord) => d.projects.length > 0;
  const ds = datasets.find((d) => d.kind === "original" && withProject(d)) ?? datasets.find(withProject);
  return ds ? { datasetId: ds.id, projectId: ds.projects[0].projectId } : null;
}

/** Keeps a stored selection that still names a loaded project, else the default one. */
export function chooseSelection(stored: unknown, datasets: DatasetRecord[]): Selection | null {
  if (isSelection(stored)) {
    const ds = datasets.find((d) => d.id === stored.datasetId);
    if (ds && hasProject(ds, stored.projectId)) return { datasetId: stored.datasetId, projectId: stored.projectId };
  }
  return defaultSelection(datasets);
}

/** The selection after datasets were reloaded for a dataset the service just answered with. */
export function firstProjectOf(datasets: DatasetRecord[], datasetId: number): Selection | null {
  const ds = datasets.find((d) => d.id === datasetId);
  return ds && ds.projects.length > 0 ? { datasetId, projectId: ds.projects[0].projectId } : null;
}

function launchId(text: string | null | undefined): number | null {
  if (text === null || text === undefined || String(text).trim() === "") return null;
  const n = Number(text);
  return Number.isFinite(n) ? n : null;
}

/** The P6 project to open live for a start from P6: the selected one, else the first listed. */
export function launchProjectId(launch: LaunchRecord): number | null {
  const raw = launch.selectedProjectId ?? (launch.projectIds ?? [])[0] ?? null;
  const n = launchId(raw);
  return n !== null && n > 0 ? n : null;
}

/** The loaded project a launch names, by id (and code, when codes were given), else by code. */
export function matchLaunch(launch: LaunchRecord, datasets: DatasetRecord[]): Selection | null {
  const ids = [launch.selectedProjectId, ...(launch.projectIds ?? [])]
    .map(launchId)
    .filter((n): n is number => n !== null);
  const codes = (launch.projectCodes ?? []).map((c) => String(c).toLowerCase());
  const code = (s: string | null) => (s ?? "").toLowerCase();
  for (const ds of datasets) {
    for (const p of ds.projects) {
      if (ids.includes(p.projectId) && (codes.length === 0 || codes.includes(code(p.shortName)))) {
        return { datasetId: ds.id, projectId: p.projectId };
      }
    }
  }
  if (codes.length > 0) {
    for (const ds of datasets) {
      for (const p of ds.projects) {
        if (codes.includes(code(p.shortName))) return { datasetId: ds.id, projectId: p.projectId };
      }
    }
  }
  return null;
}

export function importNotice(reply: ImportReply): string {
  if (reply.duplicate) return "This file was already imported — opened the existing dataset.";
  return (
    `Imported ${formatNumber(reply.activities ?? 0)} activities and ` +
    `${formatNumber(reply.relationships ?? 0)} relationships in ${formatNumber(Math.round(reply.parseMs ?? 0))} ms.`
  );
}

export function liveOpenNotice(reply: LiveOpenReply, from: string): string {
  return (
    `${reply.refreshed ? "Refreshed" : "Loaded"} ${formatNumber(reply.activities ?? 0)} activities ` +
    `from ${from} in ${formatNumber(Math.round(reply.loadMs ?? 0))} ms (read-only).`
  );
}

/** The first dropped path that names a schedule file. */
export function droppedSchedule(paths: string[]): string | null {
  return paths.find((p) => /\.(xer|xml)$/i.test(p)) ?? null;
}
