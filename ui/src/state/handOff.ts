// What one page hands to another (an activity, a filter for the schedule explorer, a version to compare),
// carried in the search part of the page's address so that links, reloads and the back button keep it:
// "#/schedule-explorer?activity=4711". Other search parameters (a page's own, such as "scenario") are
// left as they are.
import type { ModuleId } from "../catalogue/modules";

/** A filter handed to the schedule explorer; its fields are the explorer's. */
export type ExplorerFilter = Record<string, unknown>;

export interface HandOff {
  /** activity handed from one page to another */
  selectedActivityId: number | null;
  /** filter handed to the schedule explorer by other pages */
  explorerFilter: ExplorerFilter | null;
  /** version reference handed to the comparison pages */
  compareRef: string | null;
}

/** The search parameter of each hand-off member. */
export const HAND_OFF_PARAMS: Readonly<Record<keyof HandOff, string>> = {
  selectedActivityId: "activity",
  explorerFilter: "filter",
  compareRef: "compare",
};

const KEYS = Object.keys(HAND_OFF_PARAMS) as (keyof HandOff)[];

function paramsOf(search: string | URLSearchParams): URLSearchParams {
  return new URLSearchParams(search);
}

function activityOf(text: string | null): number | null {
  if (text === null || !/^\d{1,15}$/.test(text)) return null;
  return Number(text);
}

function filterOf(text: string | null): ExplorerFilter | null {
  if (text === null || text === "") return null;
  try {
    const v: unknown = JSON.parse(text);
    return typeof v === "object" && v !== null && !Array.isArray(v) ? (v as ExplorerFilter) : null;
  } catch {
    return null;
  }
}

/** The hand-off of an address's search part; a value that cannot be read counts as absent. */
export function readHandOff(search: string | URLSearchParams): HandOff {
  const p = paramsOf(search);
  const compare = p.get(HAND_OFF_PARAMS.compareRef);
  return {
    selectedActivityId: activityOf(p.get(HAND_OFF_PARAMS.selectedActivityId)),
    explorerFilter: filterOf(p.get(HAND_OFF_PARAMS.explorerFilter)),
    compareRef: compare === null || compare === "" ? null : compare,
  };
}

function textOf<K extends keyof HandOff>(key: K, value: HandOff[K]): string | null {
  if (value === null || value === undefined) return null;
  if (key === "explorerFilter") return JSON.stringify(value);
  return String(value);
}

/**
 * The search part (with its "?", or empty) after setting the given members; a member given as null is
 * removed, members not given are kept.
 */
export function withHandOff(search: string | URLSearchParams, part: Partial<HandOff>): string {
  const p = paramsOf(search);
  for (const key of KEYS) {
    if (!(key in part)) continue;
    const text = textOf(key, part[key] ?? null);
    if (text === null) p.delete(HAND_OFF_PARAMS[key]);
    else p.set(HAND_OFF_PARAMS[key], text);
  }
  const out = p.toString();
  return out === "" ? "" : `?${out}`;
}

/** The search part without any hand-off member (what a change of project leaves). */
export function withoutHandOff(search: string | URLSearchParams): string {
  return withHandOff(search, { selectedActivityId: null, explorerFilter: null, compareRef: null });
}

/**
 * The search part (with its "?", or empty) holding only the hand-off of an address: what a link to
 * another module carries, so that a hand-off lasts until the project changes. A page's own parameters
 * stay behind.
 */
export function handOffSearch(search: string | URLSearchParams): string {
  return withHandOff("", readHandOff(search));
}

/** True when the search part holds a hand-off member. */
export function hasHandOff(search: string | URLSearchParams): boolean {
  const p = paramsOf(search);
  return KEYS.some((k) => p.has(HAND_OFF_PARAMS[k]));
}

/** What a link to a module's page is built from, besides the module. */
export interface ModuleLinkParts {
  /** the address the link is followed from: its hand-off is carried (default: none) */
  from?: string | URLSearchParams;
  /** hand-off members to set (null removes one); members not given are carried */
  handOff?: Partial<HandOff>;
  /** the target page's own search parameters (such as "scenario") */
  params?: Readonly<Record<string, string | number>>;
}

/**
 * The route of a module's page for links and `navigate`: the hand-off of the address it is followed from,
 * with the given members changed, then the page's own parameters. Every in-app link to a module is built
 * here, so that a hand-off lasts until the project changes.
 */
export function moduleLink(moduleId: ModuleId, parts: ModuleLinkParts = {}): string {
  const p = new URLSearchParams(withHandOff(handOffSearch(parts.from ?? ""), parts.handOff ?? {}));
  for (const [name, value] of Object.entries(parts.params ?? {})) p.set(name, String(value));
  const out = p.toString();
  return `/${moduleId}${out === "" ? "" : `?${out}`}`;
}

/** The route of a module's page with a hand-off and nothing carried. */
export function handOffPath(moduleId: ModuleId, part: Partial<HandOff> = {}): string {
  return moduleLink(moduleId, { handOff: part });
}
