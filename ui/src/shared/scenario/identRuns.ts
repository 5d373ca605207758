// Where the IDs of a running text lie, so that a page can keep each on one line: a browser breaks a line
// after a hyphen, so "PP-WELD-A10" could end one line at "PP-" and go on with "WELD-A10".
import type { ScenarioContext } from "../../engine/scenarioTypes";

/** A piece of a text: an ID the page knows or the text between. */
export interface IdentRun {
  text: string;
  ident: boolean;
}

// A word of a running text: what lies between spaces, commas, colons, brackets and quotation marks.
const WORD = /[^\s,;:()[\]{}"“”‘’]+/g;
// Only an ID with a place a line could break at needs keeping together.
const BREAKABLE = /[^\p{L}\p{N}]/u;

/** The text cut into the IDs of `known` (with a place to break) and the pieces between; an empty text has no runs. */
export function identRuns(text: string, known: ReadonlySet<string>): IdentRun[] {
  const runs: IdentRun[] = [];
  let at = 0;
  for (const m of text.matchAll(WORD)) {
    let word = m[0];
    // A full stop or a closing mark after an ID ends its sentence, not the ID.
    while (word.length > 1 && !known.has(word) && /[.!?'’]$/.test(word)) word = word.slice(0, -1);
    if (!known.has(word) || !BREAKABLE.test(word)) continue;
    const start = m.index ?? 0;
    if (start > at) runs.push({ text: text.slice(at, start), ident: false });
    runs.push({ text: word, ident: true });
    at = start + word.length;
  }
  if (at < text.length) runs.push({ text: text.slice(at), ident: false });
  return runs;
}

const idsByContext = new WeakMap<ScenarioContext, ReadonlySet<string>>();

/** The activity, WBS and resource IDs of a project's context, made once per context. */
export function contextIds(context: ScenarioContext): ReadonlySet<string> {
  let ids = idsByContext.get(context);
  if (!ids) {
    ids = new Set([...context.activities.map((a) => a.code), ...context.wbs.map((w) => w.code), ...context.resources.map((r) => r.code)]);
    idsByContext.set(context, ids);
  }
  return ids;
}
