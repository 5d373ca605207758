// Where a running text may break: a browser breaks a line after any hyphen, so an activity, project,
// WBS or resource ID ("U2-PIPE-PUMP-0140", "NRV-TA-2024-U2-RV3") or a date would be split across lines.
// These runs keep each of them whole and let the text break at its spaces only.
import { dateRuns } from "./dateRuns";

/** A piece of a text: a date, a word with a hyphen in it (an ID), or the text between. */
export interface WordRun {
  text: string;
  kind: "date" | "ident" | "plain";
}

// A word with a hyphen between two of its characters: an ID, not a dash standing between words.
const HYPHENATED = /\S+-\S+/g;

/** The text cut into its dates, its hyphenated words and the pieces between them, in order. */
export function wholeWordRuns(text: string): WordRun[] {
  const runs: WordRun[] = [];
  for (const r of dateRuns(text)) {
    if (r.date) {
      runs.push({ text: r.text, kind: "date" });
      continue;
    }
    let at = 0;
    for (const m of r.text.matchAll(HYPHENATED)) {
      const start = m.index ?? 0;
      if (start > at) runs.push({ text: r.text.slice(at, start), kind: "plain" });
      runs.push({ text: m[0], kind: "ident" });
      at = start + m[0].length;
    }
    if (at < r.text.length) runs.push({ text: r.text.slice(at), kind: "plain" });
  }
  return runs;
}
