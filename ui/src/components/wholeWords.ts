// Where a running text may break: a browser breaks a line after any hyphen (and after a slash), so an
// activity, project, WBS or resource ID ("U2-PIPE-PUMP-0140", "NRV-TA-2024-U2-RV3", "EL.1.2/B") or a
// date would be split across lines. These runs keep each of them whole and let the text break at its
// spaces only.
import { dateRuns } from "./dateRuns";

/** A piece of a text: a date, an ID (a word with a hyphen in it, or one the page knows), or the text between. */
export interface WordRun {
  text: string;
  kind: "date" | "ident" | "plain";
}

// A word with a hyphen between two of its characters: an ID, not a dash standing between words.
const HYPHENATED = /\S+-\S+/g;
// A word of a running text: what lies between spaces, commas, colons, brackets and quotation marks.
const WORD = /[^\s,;:()[\]{}"“”‘’]+/g;
// Only an ID with a place a line could break at needs keeping together.
const BREAKABLE = /[^\p{L}\p{N}]/u;
const NONE: ReadonlySet<string> = new Set();

/** Cuts `text` into the runs `pattern` finds (of `kind`, where `accept` gives the run's text) and the plain pieces between. */
function cut(text: string, pattern: RegExp, accept: (word: string) => string | null, out: WordRun[]) {
  let at = 0;
  for (const m of text.matchAll(pattern)) {
    const word = accept(m[0]);
    if (word === null) continue;
    const start = m.index ?? 0;
    if (start > at) out.push({ text: text.slice(at, start), kind: "plain" });
    out.push({ text: word, kind: "ident" });
    at = start + word.length;
  }
  if (at < text.length) out.push({ text: text.slice(at), kind: "plain" });
}

/** A known ID of a word, a full stop or closing mark after it ending its sentence rather than the ID. */
function knownId(word: string, known: ReadonlySet<string>): string | null {
  while (word.length > 1 && !known.has(word) && /[.!?'’]$/.test(word)) word = word.slice(0, -1);
  return known.has(word) && BREAKABLE.test(word) ? word : null;
}

/**
 * The text cut into its dates, its IDs and the pieces between them, in order: any word with a hyphen
 * is an ID, and so is each word of `known` (the IDs of the project) with a place to break.
 */
export function wholeWordRuns(text: string, known: ReadonlySet<string> = NONE): WordRun[] {
  const runs: WordRun[] = [];
  for (const r of dateRuns(text)) {
    if (r.date) {
      runs.push({ text: r.text, kind: "date" });
      continue;
    }
    const hyphenated: WordRun[] = [];
    cut(r.text, HYPHENATED, (w) => w, hyphenated);
    for (const h of hyphenated) {
      if (h.kind !== "plain" || known.size === 0) runs.push(h);
      else cut(h.text, WORD, (w) => knownId(w, known), runs);
    }
  }
  return runs;
}
