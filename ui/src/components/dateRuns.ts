// Where the dates of a running text lie, so that a page can keep each date on one line: a browser
// breaks a line after any hyphen, "17-Nov-16" and "2026-12-28" included.

/** A piece of a text: a date ("17-Nov-16", "17-Nov-16 08:00", "2026-12-28 10:11:12") or the text between. */
export interface TextRun {
  text: string;
  date: boolean;
}

const DATE_IN_TEXT = /\d{2}-[A-Z][a-z]{2}-\d{2}(?: \d{2}:\d{2})?|\d{4}-\d{2}-\d{2}(?:[T ]\d{2}:\d{2}(?::\d{2})?)?/g;

/** The text cut into its dates and the pieces between them, in order; an empty text has no runs. */
export function dateRuns(text: string): TextRun[] {
  const runs: TextRun[] = [];
  let at = 0;
  for (const m of text.matchAll(DATE_IN_TEXT)) {
    const start = m.index ?? 0;
    // A date is whole: no digit or letter runs on from either end.
    const before = text[start - 1];
    const after = text[start + m[0].length];
    if ((before && /[\dA-Za-z]/.test(before)) || (after && /[\dA-Za-z]/.test(after))) continue;
    if (start > at) runs.push({ text: text.slice(at, start), date: false });
    runs.push({ text: m[0], date: true });
    at = start + m[0].length;
  }
  if (at < text.length) runs.push({ text: text.slice(at), date: false });
  return runs;
}
