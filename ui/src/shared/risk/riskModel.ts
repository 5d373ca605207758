// The risk register's logic: ratings on the 5 × 5 matrix, the values after the response, the cards, the
// checks before a save, the table's filter and the CSV rows.
import type { CsvCell } from "../../components/csv";
import type { Distribution } from "../simulation/mcModel";

export interface Range3 {
  min: number;
  ml: number;
  max: number;
}

export interface Risk {
  id?: number;
  code?: string;
  title: string;
  description?: string;
  kind: "threat" | "opportunity";
  status: "Open" | "Occurred" | "Closed";
  category: string;
  owner?: string;
  probability: number;
  schedule: Range3;
  cost?: Range3;
  activities: string[];
  dist: Distribution;
  quantify: boolean;
  response: { strategy: string; owner?: string; due?: string; cost?: number | null; actions?: string };
  post: { probability?: number | null; schedule?: Range3 };
  notes?: string;
}

export const RISK_CATEGORIES = [
  "Design / engineering",
  "Permitting",
  "Procurement",
  "Construction",
  "Commissioning",
  "Resources",
  "Weather",
  "Third party",
  "Commercial",
  "Technical",
  "Other",
];
export const RESPONSE_STRATEGIES = ["Avoid", "Mitigate", "Transfer", "Accept", "Exploit", "Enhance", "Share"];

export function newRisk(): Risk {
  return {
    title: "",
    kind: "threat",
    status: "Open",
    category: "Other",
    probability: 30,
    schedule: { min: 0, ml: 0, max: 0 },
    activities: [],
    dist: "triangular",
    quantify: true,
    response: { strategy: "Mitigate" },
    post: {},
  };
}

export function probabilityBand(p: number): number {
  if (p <= 10) return 1;
  if (p <= 30) return 2;
  if (p <= 50) return 3;
  if (p <= 70) return 4;
  return 5;
}

export function impactBand(d: number): number {
  const a = Math.abs(d);
  if (a <= 5) return 1;
  if (a <= 10) return 2;
  if (a <= 20) return 3;
  if (a <= 40) return 4;
  return 5;
}

export function riskRating(score: number): "High" | "Medium" | "Low" {
  if (score >= 15) return "High";
  if (score >= 6) return "Medium";
  return "Low";
}

export function ratingTone(score: number): "bad" | "warn" | "ok" {
  const r = riskRating(score);
  return r === "High" ? "bad" : r === "Medium" ? "warn" : "ok";
}

export function afterResponse(r: Risk): { probability: number; schedule: Range3 } {
  const p = r.post?.probability;
  return { probability: p === null || p === undefined ? r.probability : p, schedule: r.post?.schedule ?? r.schedule };
}

export function riskScore(r: Risk, after = false): number {
  const v = after ? afterResponse(r) : { probability: r.probability, schedule: r.schedule };
  return probabilityBand(v.probability) * impactBand(v.schedule.ml);
}

export const isOpen = (r: Risk) => r.status !== "Closed";
const sign = (r: Risk) => (r.kind === "opportunity" ? -1 : 1);

export function registerCards(risks: Risk[]) {
  const open = risks.filter(isOpen);
  const weighted = (after: boolean) =>
    open.reduce((s, r) => {
      const v = after ? afterResponse(r) : { probability: r.probability, schedule: r.schedule };
      return s + (v.probability / 100) * v.schedule.ml * sign(r);
    }, 0);
  const quantified = open.filter((r) => r.quantify);
  return {
    open: open.length,
    threats: open.filter((r) => r.kind !== "opportunity").length,
    opportunities: open.filter((r) => r.kind === "opportunity").length,
    high: open.filter((r) => riskScore(r) >= 15).length,
    highAfter: open.filter((r) => riskScore(r, true) >= 15).length,
    weighted: weighted(false),
    weightedAfter: weighted(true),
    quantified: quantified.length,
    unlinked: quantified.filter((r) => r.activities.length === 0).length,
  };
}

/** Counts of open risks per matrix cell: [probability band 1..5][impact band 1..5]. */
export function matrixCounts(risks: Risk[], after: boolean): number[][] {
  const cells = Array.from({ length: 6 }, () => Array(6).fill(0) as number[]);
  for (const r of risks.filter(isOpen)) {
    const v = after ? afterResponse(r) : { probability: r.probability, schedule: r.schedule };
    cells[probabilityBand(v.probability)][impactBand(v.schedule.ml)] += 1;
  }
  return cells;
}

export function inCell(r: Risk, cell: { after: boolean; p: number; i: number }): boolean {
  const v = cell.after ? afterResponse(r) : { probability: r.probability, schedule: r.schedule };
  return probabilityBand(v.probability) === cell.p && impactBand(v.schedule.ml) === cell.i;
}

/** The first problem that stops a save, or null. */
export function riskProblem(r: Risk): string | null {
  if (r.title.trim() === "") return "Give the risk a title.";
  if (!(r.schedule.min <= r.schedule.ml && r.schedule.ml <= r.schedule.max)) return "Schedule impact must satisfy min ≤ most likely ≤ max.";
  if (r.quantify && r.activities.length === 0 && r.schedule.max > 0)
    return 'Link the risk to at least one activity so it can be simulated, or untick "Use in Monte Carlo".';
  return null;
}

export type StatusFilter = "active" | "Open" | "Occurred" | "Closed" | "All";

export function filterRisks(risks: Risk[], search: string, status: StatusFilter): Risk[] {
  const text = search.trim().toLowerCase();
  return risks.filter((r) => {
    if (status === "active" && r.status === "Closed") return false;
    if (status !== "active" && status !== "All" && r.status !== status) return false;
    if (!text) return true;
    return [r.code ?? "", r.title, r.owner ?? "", r.category, ...r.activities].join(" ").toLowerCase().includes(text);
  });
}

export function riskCsvRows(risks: Risk[]): CsvCell[][] {
  const header = ["ID", "Title", "Type", "Status", "Category", "Owner", "Probability %", "Min days", "ML days", "Max days", "Score", "Rating",
    "Activities", "Strategy", "Actions", "Action owner", "Due", "Post probability %", "Post ML days", "Post score", "Cost min", "Cost ML",
    "Cost max", "In Monte Carlo", "Description"];
  const rows: CsvCell[][] = [header];
  for (const r of risks) {
    const a = afterResponse(r);
    const score = riskScore(r);
    rows.push([
      r.code ?? "", r.title, r.kind === "opportunity" ? "Opportunity" : "Threat", r.status, r.category, r.owner ?? "",
      r.probability, r.schedule.min, r.schedule.ml, r.schedule.max, score, riskRating(score),
      r.activities.join(" "), r.response?.strategy ?? "", r.response?.actions ?? "", r.response?.owner ?? "", r.response?.due ?? "",
      a.probability, a.schedule.ml, riskScore(r, true), r.cost?.min ?? null, r.cost?.ml ?? null,
      r.cost?.max ?? null, r.quantify ? "yes" : "no", r.description ?? "",
    ]);
  }
  return rows;
}

/** The activities a risk can be linked to: open work, no milestones. */
export function linkableActivities<T extends { status: string; kind?: string }>(activities: T[]): T[] {
  return activities.filter((a) => a.status !== "Completed" && a.kind !== "FinishMilestone" && a.kind !== "StartMilestone");
}

/**
 * Links the typed Activity ID to a risk. An empty input does nothing; when the project's activities are known
 * the ID must be one of them (ignoring case). Gives the new list, or the message to show.
 */
export function linkActivity(
  linked: string[],
  input: string,
  known: { code: string }[] | null,
): { activities?: string[]; message?: string } {
  const text = input.trim();
  if (!text) return {};
  const lower = text.toLowerCase();
  if (known && !known.some((a) => a.code.toLowerCase() === lower)) return { message: `Activity "${text}" is not in this project` };
  return { activities: linked.includes(text) ? linked : [...linked, text] };
}

export type RangeTexts = [string, string, string];

export function rangeTexts(range: Range3 | undefined): RangeTexts {
  return range ? [String(range.min), String(range.ml), String(range.max)] : ["", "", ""];
}

/**
 * The after-response schedule impact from its three inputs: all blank keeps the before-response values (no
 * own impact); a blank part of a partly filled range takes the before-response value of that part.
 */
export function postSchedule(texts: RangeTexts, before: Range3): Range3 | undefined {
  if (texts.every((t) => t.trim() === "")) return undefined;
  const part = (t: string, fallback: number) => (t.trim() === "" || !Number.isFinite(Number(t)) ? fallback : Number(t));
  return { min: part(texts[0], before.min), ml: part(texts[1], before.ml), max: part(texts[2], before.max) };
}

/** The risk as saved from the editor: the after-response impact built from its inputs. */
export function withPostSchedule(r: Risk, texts: RangeTexts): Risk {
  const schedule = postSchedule(texts, r.schedule);
  const post: Risk["post"] = { ...r.post };
  delete post.schedule;
  if (schedule) post.schedule = schedule;
  return { ...r, post };
}
