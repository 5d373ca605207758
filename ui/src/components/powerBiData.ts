// What the Power BI control shows of the published data: the publish and unpublish notices and
// whether the selected project is published.
import { formatNumber } from "./format";
import type { PowerBiStatus, PowerBiSyncReply } from "../engine/powerBiTypes";

/** Whether the project is among the published ones. */
export function isPublished(status: PowerBiStatus | null, datasetId: number, projectId: number): boolean {
  return (status?.published ?? []).some((p) => p.datasetId === datasetId && p.projectId === projectId);
}

/** The menu's line about the published data. */
export function publishedSummary(status: PowerBiStatus | null, published: boolean): string {
  const count = status?.published?.length ?? 0;
  const others = published ? count - 1 : count;
  const own = published ? "This project's data is published for Power BI" : "This project's data is not published yet";
  if (others <= 0) return `${own}.`;
  return `${own}; ${formatNumber(others)} other ${others === 1 ? "project is" : "projects are"} published.`;
}

/** The notice after publishing one project. */
export function publishNotice(reply: PowerBiSyncReply): { kind: "success" | "info"; text: string } {
  const rows = Object.values(reply.rows ?? {}).reduce((sum, n) => sum + (typeof n === "number" ? n : 0), 0);
  const tables = Object.keys(reply.rows ?? {}).length;
  const warnings = reply.warnings ?? [];
  let text = `Published for Power BI: ${formatNumber(rows)} rows in ${formatNumber(tables)} tables`;
  if (reply.syncedAt) text += ` (synced ${reply.syncedAt})`;
  text += ".";
  if (warnings.length > 0) text += ` ${warnings.length === 1 ? "Note" : "Notes"}: ${warnings.join("; ")}`;
  return { kind: warnings.length > 0 ? "info" : "success", text };
}

/** The notice after unpublishing one project. */
export function unpublishNotice(status: PowerBiStatus | null): { kind: "success"; text: string } {
  const left = status?.published?.length ?? 0;
  return {
    kind: "success",
    text: `Removed this project's Power BI data. ${formatNumber(left)} ${left === 1 ? "project stays" : "projects stay"} published.`,
  };
}
