// The delay impact page's own logic: events and the edits they own, exposures and the CSV.
import type { CsvCell } from "../../components/csv";
import { randomId } from "../../shared/scenario/scenarioModel";
import type { DelayEvent, DelayReply, Edit } from "../../engine/scenarioTypes";

/** A new event, "Delay event {n}" with n the number of events after adding, party "Owner". */
export function newDelayEvent(count: number): DelayEvent {
  return { id: randomId(), name: `Delay event ${count + 1}`, party: "Owner", enabled: true, date: null };
}

/** The edits of an event, in list order. */
export const editsOf = (edits: Edit[], eventId: string) => edits.filter((e) => e.event === eventId);

/** Edits whose event is empty or names no event of the list: they run in the combined run only. */
export function orphanEdits(edits: Edit[], events: DelayEvent[]): Edit[] {
  const ids = new Set(events.map((e) => e.id));
  return edits.filter((e) => !e.event || !ids.has(e.event));
}

/** The list with one group of edits replaced, as edited, placed after all other edits. */
export function replaceGroup(edits: Edit[], inGroup: (e: Edit) => boolean, next: Edit[]): Edit[] {
  return [...edits.filter((e) => !inGroup(e)), ...next];
}

/** The edits as sent: an event that is empty or names no event of the list goes as null. */
export function editsToSend(edits: Edit[], events: DelayEvent[]): Edit[] {
  const ids = new Set(events.map((e) => e.id));
  return edits.map((e) => (e.event && ids.has(e.event) ? e : { ...e, event: null }));
}

/** Removes an event and every edit of it. */
export function removeEvent(edits: Edit[], events: DelayEvent[], id: string): { edits: Edit[]; events: DelayEvent[] } {
  return { edits: edits.filter((e) => e.event !== id), events: events.filter((e) => e.id !== id) };
}

/** The cost per day as typed, or none when empty or not a number. */
export function costPerDay(text: string): number | null {
  if (text.trim() === "") return null;
  const n = Number(text);
  return Number.isFinite(n) ? n : null;
}

export function exposure(days: number | null | undefined, cost: number | null): number | null {
  if (cost === null || days === null || days === undefined) return null;
  return Math.max(0, days) * cost;
}

/** The sub-line of "Sum of isolated impacts". */
export function interactionText(interaction: number): string {
  if (Math.abs(interaction) < 0.01) return "events act independently";
  if (interaction < 0) return `${(-interaction).toFixed(1)} d overlap (concurrent delays)`;
  return `${interaction.toFixed(1)} d compounding`;
}

export function delayCsvRows(reply: DelayReply, cost: number | null): CsvCell[][] {
  const rows: CsvCell[][] = [
    [
      "Event",
      "Party",
      "Changes",
      "Delay input (d)",
      "Available float (d)",
      "Isolated impact (d)",
      "Incremental impact (d)",
      "Cumulative (d)",
      "Absorbed by float (d)",
      "Milestones delayed",
      "Exposure",
    ],
  ];
  for (const e of reply.events)
    rows.push([
      e.name,
      e.party,
      e.edits,
      e.inputDays,
      e.availableFloatDays,
      e.isolatedDays,
      e.incrementalDays,
      e.cumulativeDays,
      e.absorbedDays,
      e.milestonesDelayed,
      exposure(e.isolatedDays, cost),
    ]);
  rows.push(["All events combined", "", "", "", "", reply.combinedDays, "", "", "", "", exposure(reply.combinedDays, cost)]);
  rows.push([]);
  rows.push(["Milestone", "Base", "Combined", "Δ combined", ...reply.events.map((e) => e.name)]);
  for (const m of reply.milestones)
    rows.push([`${m.code} ${m.name}`, m.base, m.combined, m.combinedDays, ...reply.events.map((e) => m.byEvent[e.id] ?? 0)]);
  return rows;
}
